// Pictures of the objects tab under a real X server, on the objects of the tab tests' fixture:
// the tab in browse mode with the computed columns (PREFIX-objects.png), the object card
// (PREFIX-card.png), the find dialog beside the tab (PREFIX-find.png) and the column chooser
// (PREFIX-columns.png). With "wide" after the prefix, the one picture PREFIX-wide.png instead:
// the first object's cost too wide for its column, the hint of its cost shown.
//   xvfb-run -a -s "-screen 0 1366x768x24" objects_screenshot /tmp/objects [wide]
#include "BuildingTabFixture.h"

#include "building/DataMode.h"
#include "building/StartUp.h"
#include "building/WindowMain.h"
#include "building/formBuildings.h"
#include "common/dialogs/formFind.h"
#include "common/dialogs/formTableView.h"
#include "common/grid/VantDBGrid.h"

#include "tests/fixtures/GridTyping.h"
#include "tests/ui/ScreenshotWindow.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("objects");
    SetUpBuildingApplication(app);
    if (!CreateBuildingProgram(QStringLiteral(BUILDING_PROGRAM_DIR))) return 1;
    QTemporaryDir dir;
    const QString path = CopyBuildingTemplate(dir);
    db::Connection(path).exec(QString::fromUtf8(kBuildingTabFixtureSql));
    const auto shoot = [&](const QString& suffix) { GrabScreen(prefix + suffix); };
    if (argc > 2 && qstrcmp(argv[2], "wide") == 0) {
        db::Connection(path).exec(
            QStringLiteral("UPDATE Buildings SET Cost = 987654321098765 WHERE ID = 1"));
        ShowScreenshotWindow(WndMain);
        QTimer::singleShot(300, [&] {
            OpenScreenshotDatabase(WndMain, dm, path);
            WndMain->PageControl->setCurrentWidget(WndMain->tsBuildings);
            frmBuildings->tbEdit->setChecked(false);
            frmBuildings->tbEditClick();
            frmBuildings->Grid->SetLeftCol(33); // the costs, rates and tax potentials in sight
        });
        QTimer::singleShot(1500, [&] {
            TVantDBGrid* grid = frmBuildings->Grid;
            QTableView* view = grid->View();
            const QModelIndex cost = grid->Model()->index(0, GridColumnOf(grid, "Cost"));
            const QPoint at = view->visualRect(cost).center();
            QHelpEvent hint(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
            QApplication::sendEvent(view->viewport(), &hint);
        });
        QTimer::singleShot(2500, [&] {
            shoot(QStringLiteral("-wide.png"));
            QApplication::exit(0);
        });
        const int code = app.exec();
        DestroyBuildingProgram();
        return code;
    }
    ShowScreenshotWindow(WndMain);
    QTimer::singleShot(300, [&] {
        OpenScreenshotDatabase(WndMain, dm, path);
        WndMain->PageControl->setCurrentWidget(WndMain->tsBuildings);
        frmBuildings->tbEdit->setChecked(false);
        frmBuildings->tbEditClick();
        frmBuildings->Grid->SetLeftCol(33); // the costs, rates and tax potentials in sight
    });
    QTimer::singleShot(2000, [&] {
        shoot(QStringLiteral("-objects.png"));
        frmBuildingCard->show();
    });
    QTimer::singleShot(3000, [&] {
        shoot(QStringLiteral("-card.png"));
        frmBuildingCard->hide();
        frmBuildings->tbFindClick();
    });
    QTimer::singleShot(4000, [&] {
        shoot(QStringLiteral("-find.png"));
        frmFind->hide();
    });
    QTimer::singleShot(4500, [&] { frmBuildings->tbGridViewClick(); }); // modal: the next step runs inside it
    QTimer::singleShot(5500, [&] {
        shoot(QStringLiteral("-columns.png"));
        frmTableView->reject();
    });
    QTimer::singleShot(6000, [&] { QApplication::exit(0); });
    const int code = app.exec();
    DestroyBuildingProgram();
    return code;
}
