#pragma once

// The land program started once for a test's cases over a project made through it as the
// administrator "a" without a password, filled with `fill`'s rows and opened again.

#include "common/dialogs/frameMO.h"
#include "common/kladr/frameKLADR.h"
#include "land/StartUp.h"
#include "land/WndMain.h"
#include "land/formRates.h"
#include "land/frameCategory.h"

#include "tests/ui/ProgramRun.h"

#include <QComboBox>

inline void StartLandProgram(ProgramRun& run, const QString& projectName,
                             const std::function<void(db::Connection&)>& fill) {
    STEP(MakeProgramFolder(run, QStringLiteral(LAND_TEMPLATE_DB), QStringLiteral(KLADR_SAMPLE_DB)));
    SetUpLandApplication(*qApp);
    ScriptProgramSurroundings(run);
    QVERIFY(CreateLandProgram(run.ProgramFolder()));
    STEP(OpenFilledProject(run, WndMain, projectName, {QStringLiteral("a"), QString()}, fill));
}

inline void EndLandProgram(ProgramRun& run) {
    DestroyLandProgram();
    EndProgramRun(run);
}

// The shown rates tab on the rates of category 3 of municipality `id`, as its category, address
// and municipality are chosen.
inline void ChooseRatesOfCategory3(int id) {
    frmRates->frmCategory->SetCategoryID(3);
    frmRates->frmKLADR->SetKLADR(QStringLiteral("7600000000000"));
    frmRates->AddressChanged(QStringLiteral("7600000000000"));
    frmRates->frmMO->cbList->setCurrentIndex(frmRates->frmMO->cbList->findData(id));
    frmRates->ReloadData(false);
}

// The town's (municipality 1's).
inline void ChooseTownRatesOfCategory3() {
    ChooseRatesOfCategory3(1);
}
