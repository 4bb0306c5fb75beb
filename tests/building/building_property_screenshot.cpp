// Opens a project of the sample region as its administrator and saves pictures of the settings
// tab with the properties page (PREFIX-property.png), the login dialog (PREFIX-login.png), the
// about box (PREFIX-about.png), the group picker over the window (PREFIX-groups.png) and the
// maximum rates in edit mode with a rate cell entered (PREFIX-maxrates-edit.png).
//   xvfb-run -a -s "-screen 0 1366x768x24" building_property_screenshot /tmp/stavora
#include "building/DataMode.h"
#include "building/StartUp.h"
#include "building/WindowMain.h"
#include "building/formMaxRates.h"
#include "building/formProperty.h"
#include "building/formVRI.h"
#include "common/db/Connection.h"
#include "common/dialogs/formABOUT.h"
#include "common/dialogs/formLogin.h"
#include "common/grid/VantDBGrid.h"

#include "tests/ui/ScreenshotWindow.h"

#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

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
        project.execute(QStringLiteral("UPDATE ProjectData SET KLADR = ?"),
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
        frmLogin->edUser->setText(QStringLiteral("chief"));
        frmLogin->show();
    });
    QTimer::singleShot(2000, [&] {
        frmLogin->grab().save(prefix + QStringLiteral("-login.png"));
        frmLogin->hide();
        AboutBox->show();
    });
    QTimer::singleShot(2500, [&] {
        AboutBox->grab().save(prefix + QStringLiteral("-about.png"));
        AboutBox->hide();
        frmVRI->show();
    });
    QTimer::singleShot(3000, [&] {
        GrabScreen(prefix + QStringLiteral("-groups.png"));
        frmVRI->hide();
        frmMaxRates->tbEdit->setChecked(true);
        frmMaxRates->tbEditClick();
        frmMaxRates->Grid->SetCol(3); // from the current rate into the planned one, as Tab goes
    });
    QTimer::singleShot(3500, [&] {
        GrabScreen(prefix + QStringLiteral("-maxrates-edit.png"));
        WndMain->close();
    });
    const int code = app.exec();
    DestroyBuildingProgram();
    return code;
}
