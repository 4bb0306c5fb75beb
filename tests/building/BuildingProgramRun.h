#pragma once

// The building program started once for a test's cases over a project made through it as the
// administrator "admin" with the password "secret", filled with `fill`'s rows and opened again.

#include "building/StartUp.h"
#include "building/WindowMain.h"
#include "building/formRates.h"
#include "common/dialogs/frameMO.h"

#include "tests/ui/ProgramRun.h"

#include <QComboBox>

inline void StartBuildingProgram(ProgramRun& run, const QString& projectName,
                                 const std::function<void(db::Connection&)>& fill) {
    STEP(MakeProgramFolder(run, QStringLiteral(BUILDING_TEMPLATE_DB), QStringLiteral(KLADR_SAMPLE_DB)));
    SetUpBuildingApplication(*qApp);
    ScriptProgramSurroundings(run);
    QVERIFY(CreateBuildingProgram(run.ProgramFolder()));
    STEP(OpenFilledProject(run, WndMain, projectName, {QStringLiteral("admin"), QStringLiteral("secret")}, fill));
}

inline void EndBuildingProgram(ProgramRun& run) {
    DestroyBuildingProgram();
    EndProgramRun(run);
}

// Chooses municipality `id` in the rates tab's list as a user does, and lets the window follow.
inline void SelectMunicipality(int id) {
    QComboBox* list = frmRates->frmMO->cbList;
    list->setCurrentIndex(list->findData(id));
    Q_EMIT list->activated(list->currentIndex());
    WndMain->IdleUpdate();
}
