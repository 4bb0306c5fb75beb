// Pictures of the land plots tab in view mode over a project database, under a real X server:
//   xvfb-run -a -s "-screen 0 1366x768x24" plots_screenshot DATABASE.mds /tmp/plots
// writes /tmp/plots.png (the tab), /tmp/plots-card.png (the card of the current plot) and
// /tmp/plots-columns.png (the column chooser) and /tmp/plots-date.png (an impossible export date
// typed in edit mode, refused). A DATABASE that does not exist is made from the
// template with the plots of the tax fixture (TaxFixtureData.h). The database is opened as the
// administrator would see it after the login.
#include "ScreenshotProgram.h"
#include "TaxFixtureData.h"

#include "common/dialogs/formTableView.h"
#include "common/grid/VantDBGrid.h"
#include "common/grid/VantInplaceEdit.h"
#include "land/formParcelCard.h"
#include "land/formParcels.h"

#include <QDir>
#include <QLineEdit>
#include <QFileInfo>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 3) return 2;
    const QString database = QString::fromLocal8Bit(argv[1]);
    QString prefix = QString::fromLocal8Bit(argv[2]);
    if (prefix.endsWith(QLatin1String(".png"))) prefix.chop(4);
    if (!QFileInfo::exists(database) &&
        !MakeScreenshotDatabase(QDir(QStringLiteral(LAND_PROGRAM_DIR)).filePath(QStringLiteral("Base.mdb")), database,
                                QString::fromUtf8(kTaxFixtureSql)))
        return 1;
    SetUpLandApplication(app);
    if (!CreateLandProgram(QStringLiteral(LAND_PROGRAM_DIR))) return 1;
    ShowScreenshotWindow(WndMain);
    QTimer::singleShot(300, [&] {
        OpenScreenshotDatabase(database);
        WndMain->PageControl->setCurrentWidget(WndMain->tsParcels);
        frmParcels->tbEdit->setChecked(false);
        frmParcels->tbEditClick();
        frmParcels->Grid->SetLeftCol(22); // the costs, rates and tax potentials in sight
    });
    QTimer::singleShot(2500, [&] {
        GrabScreen(prefix + QStringLiteral(".png"));
        frmParcels->Grid->SetLeftCol(1);
        frmParcels->tbCardClick(); // modal: the next steps run inside it
    });
    QTimer::singleShot(3500, [&] {
        GrabScreen(prefix + QStringLiteral("-card.png"));
        frmParcelCard->reject();
    });
    QTimer::singleShot(4000, [&] { frmParcels->tbGridViewClick(); });
    QTimer::singleShot(5000, [&] {
        GrabScreen(prefix + QStringLiteral("-columns.png"));
        frmTableView->reject();
    });
    QTimer::singleShot(5500, [&] {
        frmParcels->tbEdit->setChecked(true);
        frmParcels->tbEditClick();
        TVantDBGrid* grid = frmParcels->Grid;
        for (int col = 0; col < grid->GetColCount(); ++col)
            if (grid->Column(col).Field.FieldName == QLatin1String("DateSaveXML")) grid->SetCol(col);
        grid->ShowEditor();
        grid->Editor()->LineEdit()->setText(QStringLiteral("31.02.2023"));
        grid->Editor()->SetModified(true);
        QTimer::singleShot(1000, [&] {
            GrabScreen(prefix + QStringLiteral("-date.png"));
            if (QWidget* box = QApplication::activeModalWidget()) box->close();
        });
        grid->UpdateData(); // the refusal is modal: the step above runs inside it
    });
    QTimer::singleShot(8000, [&] { QApplication::exit(0); });
    const int code = app.exec();
    DestroyLandProgram();
    return code;
}
