#include "bench/BuildingProgram.h"

#include "building/DataMode.h"
#include "building/WindowMain.h"
#include "common/kladr/formTreeKLADR.h"
#include "common/ui/ProgramSettings.h"
#include "common/ui/formProgress.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

namespace bench {

bool StartBuildingProgram(const QString& path, const QDir& folder, const std::function<void()>& createTabs) {
    SetProgramSettingsFile(folder.filePath(QStringLiteral("settings.ini")));
    dm = new Tdm;
    WndMain = new TWndMain;
    frmTreeKLADR = new TfrmTreeKLADR(WndMain);
    frmProgress = new TfrmProgress(WndMain, TfrmProgress::ButtonCaption::Stop);
    createTabs();
    if (!dm->OpenDatabase(path, true)) return false;
    // As after the login: the splash and login timer never fires while a benchmark lets the
    // events run.
    WndMain->Timer->stop();
    QObject::disconnect(WndMain->Timer, nullptr, WndMain, nullptr);
    WndMain->WindowEnabled = true;
    RestrictedMode = false;
    WndMain->resize(1400, 900);
    WndMain->show();
    QApplication::processEvents();
    return true;
}

} // namespace bench
