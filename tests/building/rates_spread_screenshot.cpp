// Opens a project of the sample region with the rates of AddSampleRegionRates as its
// administrator, chooses municipality A on the rates tab, spreads its rates onto the objects of
// every municipality through the tab's own buttons and saves the tab in browse mode
// (PREFIX-rates-spread.png).
//   xvfb-run -a -s "-screen 0 1366x768x24" rates_spread_screenshot /tmp/stavora
#include "RatesFixture.h"

#include "building/DataMode.h"
#include "building/StartUp.h"
#include "building/WindowMain.h"
#include "building/formFillObjectsRates.h"
#include "building/formRates.h"
#include "common/dialogs/frameMO.h"

#include "tests/ui/ScreenshotWindow.h"

#include <QComboBox>
#include <QFile>
#include <QRadioButton>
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
    int a = 0;
    {
        db::Connection project(path);
        project.execute(QStringLiteral("UPDATE ProjectData SET KLADR = '7600000000000'"));
        a = AddSampleRegionRates(project);
    }
    ShowScreenshotWindow(WndMain);
    QTimer::singleShot(200, [&] {
        OpenScreenshotDatabase(WndMain, dm, path);
        QTabWidget* pages = WndMain->PageControl;
        for (int i = 0; i < pages->count(); ++i)
            if (pages->widget(i)->isAncestorOf(frmRates)) pages->setCurrentIndex(i);
        QComboBox* list = frmRates->frmMO->cbList;
        list->setCurrentIndex(list->findData(a));
        Q_EMIT list->activated(list->currentIndex());
        WndMain->IdleUpdate();
    });
    QTimer::singleShot(800, [&] {
        QTimer::singleShot(300, [] {
            frmFillObjectsRates->rbFillAllMO->click();
            frmFillObjectsRates->accept();
        });
        frmRates->tbFillObjects->click();
        frmRates->tbEdit->click(); // browse mode: the sums of the spread rates
    });
    QTimer::singleShot(2500, [&] {
        GrabScreen(prefix + QStringLiteral("-rates-spread.png"));
        QApplication::exit(0);
    });
    const int code = app.exec();
    DestroyBuildingProgram();
    return code;
}
