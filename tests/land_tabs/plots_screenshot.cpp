// A picture of the land plots tab in view mode over a project database, under a real X server:
//   xvfb-run -a -s "-screen 0 1280x800x24" plots_screenshot DATABASE.mds /tmp/plots.png
// The database is opened as the administrator would see it after the login.
#include "ScreenshotProgram.h"

#include "common/grid/VantDBGrid.h"
#include "land/formParcels.h"

#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 3) return 2;
    SetUpLandApplication(app);
    if (!CreateLandProgram(QStringLiteral(LAND_PROGRAM_DIR))) return 1;
    WndMain->EndProgramHandler = [] {};
    WndMain->showMaximized();
    QTimer::singleShot(300, [&] {
        OpenScreenshotDatabase(QString::fromLocal8Bit(argv[1]));
        WndMain->PageControl->setCurrentWidget(WndMain->tsParcels);
        frmParcels->tbEdit->setChecked(false);
        frmParcels->tbEditClick();
        frmParcels->Grid->SetLeftCol(22); // the costs, rates and tax potentials in sight
    });
    QTimer::singleShot(2500, [&] {
        GrabScreen(QString::fromLocal8Bit(argv[2]));
        QApplication::exit(0);
    });
    const int code = app.exec();
    DestroyLandProgram();
    return code;
}
