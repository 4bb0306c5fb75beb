// Opens a project of the sample region with the rates and objects of AddSampleRegionRates from the
// recent list, logs in through the login dialog as its restricted user and saves the
// municipalities tab as that user finds it (PREFIX-restricted-mos.png).
//   xvfb-run -a -s "-screen 0 1366x768x24" restricted_screenshot /tmp/stavora
#include "RatesFixture.h"

#include "building/DataMode.h"
#include "building/StartUp.h"
#include "building/WindowMain.h"
#include "building/formMOs.h"
#include "common/dialogs/formLogin.h"

#include "tests/ui/ScreenshotWindow.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("stavora");
    QTemporaryDir data;
    SetProgramSettingsFile(data.filePath(QStringLiteral("settings.ini")));
    SetUpBuildingApplication(app);
    if (!CreateBuildingProgram(QStringLiteral(BUILDING_PROGRAM_DIR))) return 1;

    const QString path = data.filePath(QStringLiteral("Ярославская.oks"));
    QFile::copy(QStringLiteral(BUILDING_PROGRAM_DIR) + QStringLiteral("/Base.mdb"), path);
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    {
        db::Connection project(path);
        project.execute(QStringLiteral("UPDATE ProjectData SET KLADR = '7600000000000', sUser = 'clerk', "
                                       "sUserPass = 'pw'"));
        AddSampleRegionRates(project);
    }
    ShowScreenshotWindow(WndMain);
    // The login dialog, whenever it shows, is answered with the restricted user's pair.
    QTimer login;
    QObject::connect(&login, &QTimer::timeout, [] {
        if (!frmLogin->isVisible()) return;
        frmLogin->edUser->setText(QStringLiteral("clerk"));
        frmLogin->edPassword->setText(QStringLiteral("pw"));
        frmLogin->bbOk->click();
    });
    login.start(50);
    QTimer::singleShot(500, [&] {
        WndMain->RecentFiles.prepend(path);
        WndMain->RecentItemClick(0);
    });
    QTimer::singleShot(4000, [&] {
        QTabWidget* pages = WndMain->PageControl;
        for (int i = 0; i < pages->count(); ++i)
            if (pages->widget(i)->isAncestorOf(frmMOs)) pages->setCurrentIndex(i);
        WndMain->IdleUpdate();
    });
    QTimer::singleShot(5000, [&] {
        GrabScreen(prefix + QStringLiteral("-restricted-mos.png"));
        QApplication::exit(RestrictedMode() ? 0 : 2);
    });
    const int code = app.exec();
    DestroyBuildingProgram();
    return code;
}
