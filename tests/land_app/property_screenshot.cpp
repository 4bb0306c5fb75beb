// Opens a project of the sample region as its administrator and saves a picture of the settings
// tab with the properties page (PREFIX-property.png).
//   xvfb-run -a -s "-screen 0 1366x768x24" property_screenshot /tmp/pratina
#include "common/db/Connection.h"
#include "land/DataMode.h"
#include "land/StartUp.h"
#include "land/WndMain.h"
#include "land/formProperty.h"

#include "tests/ui/ScreenshotWindow.h"

#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("pratina");
    QTemporaryDir data;
    SetProgramSettingsFile(data.filePath(QStringLiteral("settings.ini")));
    SetUpLandApplication(app);
    if (!CreateLandProgram(QStringLiteral(LAND_PROGRAM_DIR))) return 1;

    const QString path = data.filePath(QStringLiteral("Ярославская.mds"));
    QFile::copy(QStringLiteral(LAND_PROGRAM_DIR) + QStringLiteral("/Base.mdb"), path);
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    {
        db::Connection project(path);
        project.execute(QStringLiteral("UPDATE ProjectData SET KLADR = ?, Category = 3"),
                        {QStringLiteral("7600100000100")});
    }
    ShowScreenshotWindow(WndMain);
    QTimer::singleShot(200, [&] {
        OpenScreenshotDatabase(WndMain, dm, path);
        WndMain->PageControl->setCurrentIndex(0);
        frmProperty->FormShow();
    });
    QTimer::singleShot(1500, [&] {
        GrabScreen(prefix + QStringLiteral("-property.png"));
        WndMain->close();
    });
    const int code = app.exec();
    DestroyLandProgram();
    return code;
}
