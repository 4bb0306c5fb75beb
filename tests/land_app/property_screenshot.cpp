// Opens a project of the sample region as its administrator and saves a picture of the settings
// tab with the properties page (PREFIX-property.png).
//   xvfb-run -a -s "-screen 0 1366x768x24" property_screenshot /tmp/pratina
#include "common/db/Connection.h"
#include "common/dialogs/formSplash.h"
#include "land/DataMode.h"
#include "land/StartUp.h"
#include "land/WndMain.h"
#include "land/formProperty.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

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
    // An X server without a window manager maximizes nothing: the window takes the screen.
    WndMain->setGeometry(QApplication::primaryScreen()->availableGeometry());
    WndMain->show();
    QTimer::singleShot(200, [&] {
        dm->OpenDatabase(path, true);
        WndMain->LoadTabs();
        // The picture shows the administrator's page; no login dialog stands in front.
        WndMain->Timer->stop();
        CloseSplash();
        RestrictedMode = false;
        WndMain->WindowEnabled = true;
        WndMain->PageControl->setCurrentIndex(0);
        frmProperty->FormShow();
    });
    QTimer::singleShot(1500, [&] {
        QApplication::primaryScreen()->grabWindow(0).save(prefix + QStringLiteral("-property.png"));
        WndMain->close();
    });
    const int code = app.exec();
    DestroyLandProgram();
    return code;
}
