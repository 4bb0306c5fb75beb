// Pictures of the municipalities, settlements and tax rates tabs in browse mode over the tax
// fixture (TaxFixtureData.h), and of the chart of the rates, under a real X server:
//   xvfb-run -a -s "-screen 0 1366x768x24" tax_screenshot /tmp/tax.mds /tmp/tax
// writes /tmp/tax-mos.png, /tmp/tax-posels.png, /tmp/tax-rates.png, /tmp/tax-rates-chart.png,
// /tmp/tax-rates-pie.png, /tmp/tax-mos-chart.png, /tmp/tax-mos-min-chart.png, the rates tab in
// edit mode after the column chooser showed every column, a rate cell entered
// (/tmp/tax-rates-edit.png), the settings sheet's maximum rates likewise
// (/tmp/tax-maxrates-edit.png), then the settlements tab filled to its bottom with its names
// hidden through the column chooser in browse mode (/tmp/tax-posels-chosen.png), in edit mode
// (/tmp/tax-posels-edit.png) and with the last settlement's municipality list open
// (/tmp/tax-posels-list.png);
// the database file is made anew from the template. The database is shown as the administrator sees it after the login.
#include "ScreenshotProgram.h"
#include "TaxFixtureData.h"

#include "common/db/Connection.h"
#include "common/dialogs/formSplash.h"
#include "land/DataMode.h"
#include "land/StartUp.h"
#include "land/WndMain.h"
#include "common/dialogs/formTableView.h"
#include "common/grid/VantDBGrid.h"
#include "common/grid/VantInplaceEdit.h"
#include "land/formMaxRates.h"
#include "land/formMOs.h"
#include "land/formPosels.h"
#include "land/formRates.h"
#include "common/dialogs/formGraph.h"
#include "common/dialogs/frameMO.h"
#include "land/frameCategory.h"

#include <QComboBox>
#include <QListWidget>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QPushButton>
#include <QToolButton>

namespace {

// The villages and towns of the classifier's sample not yet settlements of the fixture, in the
// district's municipality.
constexpr const char* kMoreSettlementsSql =
    "INSERT INTO Posels (MOsID, KLADR) VALUES (2, '7600100000300'), (2, '7600200100000'),"
    " (2, '7600200100100'), (2, '7600200000200'), (2, '7600400100000'), (2, '7600400000100'),"
    " (2, '7600400000200'), (2, '7601300100000'), (2, '7601300200000'), (2, '7601300200100'),"
    " (2, '7601300200200'), (2, '7601300200300'), (2, '7601300300000'), (2, '7601300000100'),"
    " (2, '7601300000200'), (2, '7601300000300'), (2, '7601400100000'), (2, '7601400100100'),"
    " (2, '7601400000200'), (2, '7601400000300'), (2, '7601500100000'), (2, '7601500200000'),"
    " (2, '7601500000100'), (2, '7601500000200'), (2, '7601600100000'), (2, '7601600000100'),"
    " (2, '7601600000200'), (2, '7601600000300'), (2, '7601700100000'), (2, '7601700100100'),"
    " (2, '7601700000100'), (2, '7601700000200'), (2, '7601700000300');";

const QStringList kHiddenSettlementNames{QStringLiteral("Наименование населенного пункта"),
                                         QStringLiteral("КЛАДР населенного пункта"),
                                         QStringLiteral("Наименование муниципального образования")};

void showInBrowseMode(TTaxTab* tab, QWidget* sheet) {
    WndMain->PageControl->setCurrentWidget(sheet);
    tab->tbEdit->setChecked(false);
    tab->tbEditClick();
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 3) return 2;
    const QString database = QString::fromLocal8Bit(argv[1]);
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    if (!MakeScreenshotDatabase(QDir(QStringLiteral(LAND_PROGRAM_DIR)).filePath(QStringLiteral("Base.mdb")), database,
                                QString::fromUtf8(kTaxFixtureSql)))
        return 1;

    SetUpLandApplication(app);
    if (!CreateLandProgram(QStringLiteral(LAND_PROGRAM_DIR))) return 1;
    WndMain->EndProgramHandler = [] {};
    ShowScreenshotWindow(WndMain);
    QTimer::singleShot(300, [&] {
        OpenScreenshotDatabase(database);
        showInBrowseMode(frmMOs, WndMain->tsMOs);
    });
    QTimer::singleShot(2000, [&] {
        GrabScreen(prefix + QStringLiteral("-mos.png"));
        showInBrowseMode(frmPosels, WndMain->tsPosels);
    });
    QTimer::singleShot(3500, [&] {
        GrabScreen(prefix + QStringLiteral("-posels.png"));
        // The town's use kinds of category 3.
        frmRates->frmCategory->SetCategoryID(3);
        frmRates->frmMO->cbList->setCurrentIndex(frmRates->frmMO->cbList->findData(1));
        showInBrowseMode(frmRates, WndMain->tsRates);
    });
    QTimer::singleShot(5000, [&] {
        GrabScreen(prefix + QStringLiteral("-rates.png"));
        frmGraph->DataSet = dm->adsRates;
        frmGraph->show();
        frmGraph->cbParam->setCurrentIndex(0);
        frmGraph->cbParamSelect();
    });
    QTimer::singleShot(6500, [&] {
        frmGraph->grab().save(prefix + QStringLiteral("-rates-chart.png"));
        // The current shares as a pie, their labels as the grid writes them.
        frmGraph->cbParam->setCurrentIndex(1);
        frmGraph->cbParamSelect();
    });
    QTimer::singleShot(8000, [&] {
        GrabScreen(prefix + QStringLiteral("-rates-pie.png"));
        frmGraph->hide();
        frmGraph->DataSet = dm->adsMOs;
        frmGraph->show();
    });
    QTimer::singleShot(9500, [&] {
        frmGraph->grab().save(prefix + QStringLiteral("-mos-chart.png"));
        // The least specific costs, their marks as the grid writes them.
        frmGraph->cbParam->setCurrentIndex(4);
        frmGraph->cbParamSelect();
    });
    QTimer::singleShot(11000, [&] {
        GrabScreen(prefix + QStringLiteral("-mos-min-chart.png"));
        frmGraph->hide();
        WndMain->PageControl->setCurrentWidget(WndMain->tsRates);
        QTimer::singleShot(0, frmTableView, [] {
            frmTableView->btSelectAll->click();
            frmTableView->accept();
        });
        frmRates->tbGridViewClick();
        frmRates->tbEdit->setChecked(true);
        frmRates->tbEditClick();
        frmRates->Grid->SetCol(3); // from the current rate into the planned one, as Tab goes
    });
    QTimer::singleShot(12500, [&] {
        GrabScreen(prefix + QStringLiteral("-rates-edit.png"));
        WndMain->PageControl->setCurrentWidget(WndMain->tsProperty);
        frmMaxRates->tbEdit->setChecked(true);
        frmMaxRates->tbEditClick();
        frmMaxRates->Grid->SetCol(3);
    });
    QTimer::singleShot(14000, [&] {
        GrabScreen(prefix + QStringLiteral("-maxrates-edit.png"));
        // Settlements of every village of the classifier's districts fill the window, so that the
        // last one stands at the bottom of the screen; the names hidden through the chooser.
        dm->adsPosels->connection()->exec(QString::fromUtf8(kMoreSettlementsSql));
        showInBrowseMode(frmPosels, WndMain->tsPosels);
        QTimer::singleShot(0, frmTableView, [] {
            for (int i = 0; i < frmTableView->clbColumns->count(); ++i) {
                QListWidgetItem* item = frmTableView->clbColumns->item(i);
                if (kHiddenSettlementNames.contains(item->text())) item->setCheckState(Qt::Unchecked);
            }
            frmTableView->btOk->click();
        });
        frmPosels->tbGridViewClick();
    });
    QTimer::singleShot(15500, [&] {
        GrabScreen(prefix + QStringLiteral("-posels-chosen.png"));
        frmPosels->tbEdit->setChecked(true);
        frmPosels->tbEditClick();
    });
    QTimer::singleShot(17000, [&] {
        GrabScreen(prefix + QStringLiteral("-posels-edit.png"));
        // The last settlement's municipality list, opened where the screen leaves room for it.
        TVantDBGrid* grid = frmPosels->Grid;
        grid->GetDataSource()->last();
        for (int col = 0; col < grid->GetColCount(); ++col)
            if (grid->Column(col).Field.FieldName == QLatin1String("Name")) grid->SetCol(col);
        grid->ShowEditor();
        if (grid->EditorVisible()) grid->Editor()->DropDown();
    });
    QTimer::singleShot(18500, [&] {
        GrabScreen(prefix + QStringLiteral("-posels-list.png"));
        QApplication::exit(0);
    });
    const int code = app.exec();
    DestroyLandProgram();
    return code;
}
