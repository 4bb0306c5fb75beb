#include "building/StartUp.h"

#include "building/DataMode.h"
#include "building/WindowMain.h"
#include "common/dialogs/formABOUT.h"
#include "common/ui/ApplicationSetUp.h"
#include "common/ui/ErrorMessage.h"

#include <QApplication>

#include <exception>

void SetUpBuildingApplication(QApplication& app) {
    SetUpApplication(app, QStringLiteral("Stavora"), BuildingProgramTitle, QStringLiteral(STAVORA_VERSION));
}

bool CreateBuildingProgram(const QString& programFolder) {
    Q_UNUSED(programFolder);
    dm = new Tdm(qApp);
    WndMain = new TWndMain;
    AboutBox = new TAboutBox(BuildingProgramTitle, QStringLiteral(STAVORA_VERSION), WndMain);
    return true;
}

void DestroyBuildingProgram() {
    delete WndMain; // its dialogs go with it
    WndMain = nullptr;
    AboutBox = nullptr;
    delete dm;
    dm = nullptr;
}

int RunBuildingProgram(QApplication& app) {
    try {
        SetUpBuildingApplication(app);
        if (CreateBuildingProgram(QCoreApplication::applicationDirPath())) {
            WndMain->showMaximized();
            app.exec();
        }
    } catch (...) {
        ShowError(std::current_exception());
    }
    DestroyBuildingProgram();
    return 0;
}
