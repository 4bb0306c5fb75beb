// Pictures of the indicators tab in the building program's main window under a real X server, on
// the indicators of DictionaryFixture.h: the tab (PREFIX-dictionary.png) and the export dialog
// its XML command opens (PREFIX-dictionary-export.png).
//   xvfb-run -a -s "-screen 0 1366x768x24" dictionary_screenshot /tmp/stavora
#include "BuildingFixture.h"
#include "DictionaryFixture.h"

#include "building/DataMode.h"
#include "building/StartUp.h"
#include "building/WindowMain.h"
#include "building/formDictionary.h"
#include "common/exchange/formSaveXML.h"
#include "common/ui/ProgramSettings.h"

#include "tests/ui/ScreenshotWindow.h"

#include <QApplication>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <iterator>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("stavora");
    SetUpBuildingApplication(app);
    QTemporaryDir dir;
    SetProgramSettingsFile(dir.filePath(QStringLiteral("settings.ini")));
    if (!CreateBuildingProgram(QStringLiteral(BUILDING_PROGRAM_DIR))) return 1;
    const QString path = CopyBuildingTemplate(dir);
    db::Connection(path).exec(QString::fromUtf8(kDictionaryProjectSql));
    InsertIndicators(path, {std::begin(kIndicators), std::end(kIndicators)});
    const auto shoot = [&](const QString& suffix) { GrabScreen(prefix + suffix); };
    ShowScreenshotWindow(WndMain);
    QTimer::singleShot(300, [&] {
        OpenScreenshotDatabase(WndMain, dm, path);
        WndMain->PageControl->setCurrentWidget(WndMain->tsDictionary);
    });
    QTimer::singleShot(2000, [&] {
        shoot(QStringLiteral("-dictionary.png"));
        // The dialog is modal: the picture and the end come from inside its loop.
        QTimer::singleShot(1000, [&] {
            shoot(QStringLiteral("-dictionary-export.png"));
            frmSaveXML->reject();
            QApplication::exit(0);
        });
        frmDictionary->tbSaveXML->click();
    });
    const int code = app.exec();
    DestroyBuildingProgram();
    return code;
}
