// The tax rates tab over the fixture of TaxFixture.h: rows and footer against the figures worked
// out by hand, the same total tax potential as the other tabs, edit mode, rate filling and the
// restricted mode.
#include "tests/fixtures/AdministratorSession.h"
#include "TaxFixture.h"

#include "common/db/Statement.h"
#include "common/dialogs/formFillRates.h"
#include "common/dialogs/formTableView.h"
#include "common/dialogs/frameMO.h"
#include "common/grid/VantDBGrid.h"
#include "common/kladr/frameKLADR.h"
#include "land/Function.h"
#include "land/formMaxRates.h"
#include "land/formRates.h"
#include "tests/fixtures/GridTyping.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

namespace {

// The order here is the order of the cells in the expected texts below. A row has three leading
// cells (number, rate, planned rate) and then these 13, a footer has the 13 alone, so adding or
// moving a column shifts the strings in the data tables.
const char* const kRatesColumns[] = {"Sbor",     "NewSbor",      "Dolya",    "NewDolya",    "ChangeRub",
                                     "ChangeRaz", "VRIsArea",    "MinSCCost", "MinNewSCCost", "AVSCCost",
                                     "AVNewSCCost", "MaxSCCost", "MaxNewSCCost"};

// What the rates tab is narrowed to: a municipality (-1 none), a category, an address.
struct RatesChoice {
    int mo = -1;
    int category = 3;
    QString kladr = QStringLiteral("7600000000000");
    // Sets NoEdZem and NoObosUch together; the two are not tested apart.
    bool excludeNames = false;
};

// Loads the tab for one choice. The address goes in before the municipality because AddressChanged
// refills the municipality list, and ReloadData comes last so that it reads the settled filters. A
// municipality the list does not hold is not reported: findData then gives -1, which leaves
// nothing selected, the same state as choosing none.
void choose(const RatesChoice& c) {
    NoEdZem = NoObosUch = c.excludeNames;
    frmRates->frmCategory->SetCategoryID(c.category);
    frmRates->frmKLADR->SetKLADR(c.kladr);
    frmRates->AddressChanged(c.kladr);
    frmRates->frmMO->cbList->setCurrentIndex(frmRates->frmMO->cbList->findData(c.mo));
    frmRates->ReloadData(false);
}

// The rows with a sum: a use kind without plots shows nothing but its number and rates.
QStringList rowsWithSums(const QStringList& rows) {
    QStringList kept;
    for (const QString& row : rows) {
        const QStringList cells = row.split(u'|');
        // split keeps empty cells, so positions stay fixed and the first three can be skipped by
        // number. A row with nothing but an area is kept too, as use kind 16 needs. Each row must
        // have at least three cells.
        if (std::any_of(cells.begin() + 3, cells.end(), [](const QString& c) { return !c.isEmpty(); })) kept << row;
    }
    return kept;
}

// The rate rows of use kinds 15 and 17 as "municipality:use kind=rate/planned rate".
QStringList storedRates(const LandTabFixture& f) {
    // A connection of its own reads the database file, not what the tab's dataset holds in memory.
    // IDs 15 and 17 are the use kinds the grid numbers 3 and 5.
    db::Connection c(f.path);
    db::Statement st(c, QStringLiteral("SELECT MOsID, VRIsID, Rate, NewRate FROM Rates WHERE VRIsID IN (15, 17)"
                                       " ORDER BY MOsID, VRIsID"));
    QStringList rows;
    while (st.step())
        rows << QStringLiteral("%1:%2=%3/%4")
                    .arg(st.columnInt(0))
                    .arg(st.columnInt(1))
                    .arg(st.columnDouble(2))
                    .arg(st.columnDouble(3));
    // Doubles are written without trailing zeros, so a rate of 1.50 and a planned rate of 2.00
    // give "1:15=1.5/2".
    return rows;
}

} // namespace

// The macro specialises a Qt template, so it stands at global scope, outside the unnamed namespace
// and ahead of the addColumn and QFETCH calls that use the type.
Q_DECLARE_METATYPE(RatesChoice)
Q_DECLARE_METATYPE(CellEntry)

class TestRates : public QObject {
    Q_OBJECT

    TaxFixture f;

private Q_SLOTS:
    // Qt Test runs this before each data row too, not just once per test function, so no row sees
    // the rates another one wrote. Tests of the editor leave browse mode themselves.
    void init() {
        f.start();
        setBrowseMode(frmRates, true);
    }
    // Runs after a failed check as well, which is why the global exclusion flags and the account
    // are put back here and not at the end of the tests that change them.
    void cleanup() {
        frmTableView = nullptr; // went with the main window
        f.stop();
        NoEdZem = NoObosUch = false;
        SettleProgramAccount(ProjectAccount::Administrator);
    }

    // The texts are as displayed: decimal commas, and an empty cell where there is nothing to
    // show. A plain case is use kind 5 of the town: 2000 m2 at 50 make 100000, of which 1 % is
    // 1000; at the planned 60 and 1,5 % it is 1800, a change of 800 or 1,80 times.
    void useKindsShowTheirSumsSharesAndTotals_data() {
        QTest::addColumn<RatesChoice>("choice");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("footer");
        // Shares are taken from the footer's sums: 2700 / 3700 is 72,97 and 5000 / 6800 is 73,53.
        // The footer's average cost is weighted by area, 380000 / 4500 = 84,44, and not the mean
        // of 112 and 50.
        QTest::newRow("town, category 3")
            << RatesChoice{1}
            << QStringList{"3|1,50|2,00|2700|5000|72,97|73,53|2300|1,85|2500,00|80,00|100,00|112,00|140,00|200,00|200,00",
                           "5|1,00|1,50|1000|1800|27,03|26,47|800|1,80|2000,00|50,00|60,00|50,00|60,00|50,00|60,00"}
            << "3700|6800|||3100|1,84|4500,00|50,00|60,00|84,44|104,44|200,00|200,00";
        // Use kind 5 stays at 600, so its difference is an empty cell while its ratio is still
        // written as 1,00.
        QTest::newRow("district municipality, a kind without change")
            << RatesChoice{2}
            << QStringList{"3|0,50|1,00|500|2000|45,45|76,92|1500|4,00|4000,00|25,00|50,00|25,00|50,00|25,00|50,00",
                           "5|1,50|1,50|600|600|54,55|23,08||1,00|1700,00|40,00|40,00|48,24|52,35|60,00|70,00"}
            << "1100|2600|||1500|2,36|5700,00|25,00|40,00|31,93|50,70|60,00|70,00";
        // Use kind 5 loses its sums, shares and changes but keeps 1700 m2 and its costs. The
        // footer's area and average therefore match the case above, while use kind 3 now holds 100
        // % and the total ratio becomes 2000 / 500 = 4,00.
        QTest::newRow("excluded names pay nothing but keep their area")
            << RatesChoice{2, 3, QStringLiteral("7600000000000"), true}
            << QStringList{"3|0,50|1,00|500|2000|100,00|100,00|1500|4,00|4000,00|25,00|50,00|25,00|50,00|25,00|50,00",
                           "5|1,50|1,50|||||||1700,00|40,00|40,00|48,24|52,35|60,00|70,00"}
            << "500|2000|||1500|4,00|5700,00|25,00|40,00|31,93|50,70|60,00|70,00";
        QTest::newRow("category 1")
            << RatesChoice{2, 1}
            << QStringList{"1|0,30|0,60|100|300|100,00|100,00|200|3,00|10000,00|3,33|5,00|3,33|5,00|3,33|5,00"}
            << "100|300|||200|3,00|10000,00|3,33|5,00|3,33|5,00|3,33|5,00";
        // Without a municipality each plot counts at its own municipality's rates.
        QTest::newRow("district 002 without a municipality")
            << RatesChoice{-1, 3, QStringLiteral("7600200000000")}
            << QStringList{"3|||1700|4000|73,91|86,96|2300|2,35|5000,00|25,00|50,00|36,00|60,00|80,00|100,00",
                           "5|||600|600|26,09|13,04||1,00|1700,00|40,00|40,00|48,24|52,35|60,00|70,00"}
            << "2300|4600|||2300|2,00|6700,00|25,00|40,00|39,10|58,06|80,00|100,00";
        // The rate cells are empty because no single municipality stands behind a row. Use kind 3
        // is the sum of municipalities 1 and 2 above: 2700 + 500 = 3200 and 2500 + 4000 = 6500 m2.
        // In the district case, the 1000 m2 beyond municipality 2's 4000 pay the town's rates:
        // 80000 at 1,5 % is 1200, and 500 + 1200 = 1700.
        QTest::newRow("the whole region without a municipality: the municipalities tab's totals")
            << RatesChoice{-1, 3}
            << QStringList{"3|||3200|7000|66,67|74,47|3800|2,19|6500,00|25,00|50,00|58,46|84,62|200,00|200,00",
                           "5|||1600|2400|33,33|25,53|800|1,50|3700,00|40,00|40,00|49,19|56,49|60,00|70,00"}
            << "4800|9400|||4600|1,96|10200,00|25,00|40,00|55,10|74,41|200,00|200,00";
    }

    void useKindsShowTheirSumsSharesAndTotals() {
        QFETCH(RatesChoice, choice);
        QFETCH(QStringList, rows);
        QFETCH(QString, footer);
        choose(choice);
        // Rows are read from the dataset and the footer from the grid, so both the loaded data and
        // the totals drawn under it are checked.
        QCOMPARE(rowsWithSums(rowTexts(*dm->adsRates, {"VRIsNo", "Rate", "NewRate"}, kRatesColumns)), rows);
        QCOMPARE(footerTexts(frmRates->Grid, kRatesColumns), footer);
        QCOMPARE(frmRates->Grid->Footer.Cell(0, 0)->Text, QStringLiteral("Итого"));
        // The shares of the use kinds add up to 100.
        double shares = 0;
        // Adds the field values, not the two-decimal texts, which is what allows a tolerance of
        // 1e-9. A use kind without a share has a null value and counts as 0.
        for (int row = 0; row < dm->adsRates->recordCount(); ++row)
            shares += dm->adsRates->fieldValueAt(row, dm->adsRates->fieldByName("Dolya")->index()).toDouble();
        QVERIFY(qAbs(shares - 100) < 1e-9);
    }

    // Land of segment 16 shows its area on its own row, and no specific cost there or in the
    // totals: Город with plot 10 (5000 m2) keeps the minimum, average and maximum of its priced
    // plots, 50 / 60, 84,44 / 104,44 (380000 / 4500, 470000 / 4500) and 200 / 200.
    void landWithoutSpecificCostLeavesTheSpecificCostsAlone() {
        // The plot has to be added before choose(), which does the loading.
        f.addStreetPlot();
        choose(RatesChoice{1});
        QCOMPARE(rowsWithSums(rowTexts(*dm->adsRates, {"VRIsNo", "Rate", "NewRate"}, kRatesColumns)),
                 (QStringList{"3|1,50|2,00|2700|5000|72,97|73,53|2300|1,85|2500,00|80,00|100,00|112,00|140,00|200,00|200,00",
                              "5|1,00|1,50|1000|1800|27,03|26,47|800|1,80|2000,00|50,00|60,00|50,00|60,00|50,00|60,00",
                              "16|1,50|2,00|||||||5000,00||||||"}));
        // Only the area moves, from 4500 to 9500. Had the plot entered the average, 380000 / 9500
        // would have pulled 84,44 down to 40,00.
        QCOMPARE(footerTexts(frmRates->Grid, kRatesColumns),
                 QStringLiteral("3700|6800|||3100|1,84|9500,00|50,00|60,00|84,44|104,44|200,00|200,00"));
    }

    // The shares' pies label each slice with the text of its cell in the grid.
    void theSharesPiesWriteWhatTheGridShows() {
        choose(RatesChoice{1});
        // The dataset is assigned before FormShow, which stands in for opening the graph window.
        // Series 11 is held against the current shares and series 12 against the planned ones,
        // with the point number used as the grid row.
        frmGraph->DataSet = dm->adsRates;
        frmGraph->FormShow();
        QCOMPARE(frmGraph->PointCount(11), 2);
        for (int point = 0; point < 2; ++point) {
            QCOMPARE(frmGraph->PointText(11, point), gridText(frmRates->Grid, point, QStringLiteral("Dolya")));
            QCOMPARE(frmGraph->PointText(12, point), gridText(frmRates->Grid, point, QStringLiteral("NewDolya")));
        }
        // A literal as well, since the comparisons above would also pass if both sides were empty.
        QCOMPARE(frmGraph->PointText(11, 0), QStringLiteral("72,97"));
    }

    // A plot of segment 16 counts at a cost of 1 here as on the plots tab.
    void theRegionAddsUpToThePlotsTab() {
        f.addStreetPlot();
        double sbor = 0;
        double newSbor = 0;
        // The tab shows one category at a time, so the region's total is gathered over two loads:
        // 100 + 4800 = 4900 now and 300 + 9400 = 9700 planned. The street plot adds nothing to
        // either.
        for (int category : {1, 3}) {
            choose(RatesChoice{-1, category});
            sbor += dm->RatesTotalSbor;
            newSbor += dm->RatesTotalNewSbor;
        }
        QCOMPARE(sbor, 4900.0);
        QCOMPARE(newSbor, 9700.0);
        // The plots tab writes 1E-6 for a plot that pays nothing.
        QCOMPARE(qRound64(plotsLevySum("PSbor")), qint64(sbor));
        QCOMPARE(qRound64(plotsLevySum("PNewSbor")), qint64(newSbor));
    }

    void listsSegmentsOfTheCategoryOnly() {
        choose(RatesChoice{-1, 3, QStringLiteral("7600200000000")});
        QCOMPARE(dm->adsRates->recordCount(), 17); // segments 1 to 17, not the category's 0
        // A municipality: only the use kinds it has rates for, with or without plots.
        choose(RatesChoice{1, 1});
        // Compared without rowsWithSums, which would drop this row: it has its two rates and 13
        // empty cells.
        QCOMPARE(rowTexts(*dm->adsRates, {"VRIsNo", "Rate", "NewRate"}, kRatesColumns),
                 QStringList{"1|0,30|0,30|||||||||||||"});
    }

    void noCategoryOrNoAddressShowsNothing_data() {
        QTest::addColumn<RatesChoice>("choice");
        QTest::newRow("a municipality without a category") << RatesChoice{1, -1};
        // The address is a null string here, and the category is valid, so it is the missing place
        // alone that empties the tab.
        QTest::newRow("neither municipality nor address") << RatesChoice{-1, 3, QString()};
    }

    void noCategoryOrNoAddressShowsNothing() {
        QFETCH(RatesChoice, choice);
        choose(choice);
        QCOMPARE(dm->adsRates->recordCount(), 0);
        // The buttons' state is worked out in IdleUpdate, so the tests call it directly before
        // looking at them.
        frmRates->IdleUpdate();
        QVERIFY(!frmRates->tbEdit->isEnabled());
        QVERIFY(!frmRates->tbGraph->isEnabled());
    }

    // Calls AddressChanged without choose(), as the list is refilled by the address alone and no
    // reload is needed. The city's code lists one municipality, a locality inside it none.
    void aCityListsNoMunicipality() {
        frmRates->AddressChanged(QStringLiteral("7600100000000"));
        QCOMPARE(frmRates->frmMO->cbList->count(), 1);
        frmRates->AddressChanged(QStringLiteral("7600100000100")); // a locality
        QCOMPARE(frmRates->frmMO->cbList->count(), 0);
        // With an empty list the chooser answers -1, the value RatesChoice uses for no
        // municipality.
        QCOMPARE(frmRates->frmMO->GetMOID(), -1);
    }

    void editModeEditsTheRatesOnly() {
        choose(RatesChoice{1});
        setBrowseMode(frmRates, false);
        const char* const levy[] = {"Sbor"};
        // One sum column is enough to show that the editor's rows carry no sums. The rows are the
        // same two use kinds that browse mode lists for the town.
        QCOMPARE(rowTexts(*dm->adsRates, {"VRIsNo", "Rate", "NewRate"}, levy),
                 (QStringList{"3|1,50|2,00|", "5|1,00|1,50|"}));
        // Columns 1 to 3 stay and those from 4 on are hidden; column 0 is left out of the check.
        for (int col = 1; col < frmRates->Grid->GetColCount(); ++col)
            QCOMPARE(frmRates->Grid->Column(col).Field.GetVisible(), col <= 3);
        QCOMPARE(frmRates->Grid->Footer.Cell(0, 0)->Text, QString());
        frmRates->IdleUpdate();
        QVERIFY(frmRates->tbEdit->isEnabled());
        QVERIFY(frmRates->tbFill->isEnabled());

        db::TDataSet& rates = *dm->adsRates;
        rates.first();
        rates.edit();
        rates.fieldByName("NewRate")->setValue(1.75);
        // The new value reaches the Rates table only with this post. The first row is use kind 3,
        // stored under VRIsID 15.
        QVERIFY(PostGridEdit(frmRates->Grid));
        QCOMPARE(f.scalar("SELECT NewRate FROM Rates WHERE MOsID = 1 AND VRIsID = 15").toDouble(), 1.75);
        // The municipalities tab computes from the same rates, so a posted change must mark it for
        // reloading.
        QVERIFY(frmMOs->NeedsReload);

        // An address without a municipality shows sums the user cannot edit.
        choose(RatesChoice{-1, 3});
        // The tab was left in edit mode above, so it is the missing municipality that disables the
        // button and makes both the column and the dataset read-only.
        frmRates->IdleUpdate();
        QVERIFY(!frmRates->tbEdit->isEnabled());
        QVERIFY(frmRates->Grid->Column(2).Field.GetReadOnly());
        QVERIFY(dm->adsRates->readOnly());
    }

    // Going into a rate cell offers its whole text, so what is typed replaces the rate; a rate
    // takes no more decimals than the project shows (two), so that what is stored is what shows.
    void typingIntoARateCellReplacesIt_data() {
        QTest::addColumn<bool>("maxRates"); // the settings sheet's maximum rates, else the rates tab
        QTest::addColumn<CellEntry>("how");
        // Two grids by three ways into the cell give six rows. The names are built in a QByteArray
        // because two C strings cannot be joined with a plus sign.
        for (bool maxRates : {false, true}) {
            const char* grid = maxRates ? "maximum rates, " : "rates tab, ";
            QTest::newRow(QByteArray(grid).append("click").constData()) << maxRates << CellEntry::Click;
            QTest::newRow(QByteArray(grid).append("Tab").constData()) << maxRates << CellEntry::Tab;
            QTest::newRow(QByteArray(grid).append("Down").constData()) << maxRates << CellEntry::Down;
        }
    }
    void typingIntoARateCellReplacesIt() {
        QFETCH(bool, maxRates);
        QFETCH(CellEntry, how);
        TVantDBGrid* grid = maxRates ? frmMaxRates->Grid : frmRates->Grid;
        db::TDataSet& ds = maxRates ? *dm->adsMaxRates : *dm->adsRates;
        if (maxRates) {
            // setChecked does not emit clicked, so the handler has to be called by hand after it.
            frmMaxRates->tbEdit->setChecked(true);
            frmMaxRates->tbEditClick();
        } else {
            choose(RatesChoice{1});
            setBrowseMode(frmRates, false);
        }
        QVERIFY(ShowGridPage(grid));
        ds.first();
        ds.moveBy(1);
        // The text and the key are taken before typing: the text is what the cell must offer on
        // entry, the key finds the stored row afterwards. The maximum rates are looked up in VRIs
        // by ID, the tab's rates in Rates by rowid.
        const QString rate = ds.fieldByName("Rate")->displayText();
        const QVariant key = ds.fieldByName(maxRates ? "ID" : "RowID")->value();
        const GridTyping typing = EnterGridCellAndType(grid, "Rate", how, QStringLiteral("2,125"));
        QCOMPARE(typing.before, rate);
        // The digit is dropped as it is typed and nothing is rounded: 2,125 leaves 2,12, not 2,13.
        QCOMPARE(typing.after, QStringLiteral("2,12")); // the third decimal refused
        QVERIFY(PostGridEdit(grid));
        const QString stored = maxRates ? QStringLiteral("SELECT Rate FROM VRIs WHERE ID = ?")
                                        : QStringLiteral("SELECT Rate FROM Rates WHERE rowid = ?");
        // Read back through a separate connection, so the figure comes from the database and not
        // from the grid's dataset.
        QCOMPARE(db::Connection(f.path).scalar(stored, {key}).toDouble(), 2.12);
        QCOMPARE(ds.fieldByName("Rate")->displayText(), QStringLiteral("2,12"));
    }

    // Edit mode shows the rates only, whatever the column chooser showed in browse mode, and no
    // total of the sums it does not list; browse mode brings the chosen columns back with the
    // totals of the rows listed.
    void editModeHidesWhatTheChooserShowed() {
        choose(RatesChoice{1});
        frmTableView = new TfrmTableView(WndMain);
        // Queued before the click below, because the chooser is a dialog that holds up
        // tbGridViewClick until it is closed. The timer fires inside the dialog's event loop,
        // ticks every column and accepts.
        QTimer::singleShot(0, frmTableView, [] {
            frmTableView->btSelectAll->click();
            frmTableView->accept();
        });
        frmRates->tbGridViewClick();
        TVantDBGrid* grid = frmRates->Grid;
        const int area = GridColumnOf(grid, "VRIsArea");
        QVERIFY(grid->GetColWidth(area) > 0);
        // The town's area over both use kinds, 2500 + 2000.
        QCOMPARE(grid->Footer.Cell(area, 0)->Text, QStringLiteral("4500,00"));
        setBrowseMode(frmRates, false);
        for (int col = 4; col < grid->GetColCount(); ++col) {
            // A hidden column reports a width of -1, a shown one a positive width.
            QCOMPARE(grid->GetColWidth(col), -1);
            QCOMPARE(grid->Footer.Cell(col, 0)->Text, QString());
        }
        setBrowseMode(frmRates, true);
        QVERIFY(grid->GetColWidth(area) > 0);
        QCOMPARE(grid->Footer.Cell(area, 0)->Text, QStringLiteral("4500,00"));
    }

    // The columns are the municipality shown, the address, whether the whole region is meant, the
    // municipalities picked otherwise, the Rates rows afterwards and the message expected. An
    // empty message means that filling succeeds.
    void fillingSpreadsTheRatesShown_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("kladr");
        QTest::addColumn<bool>("region");
        QTest::addColumn<QList<int>>("targets");
        QTest::addColumn<QStringList>("rates");
        QTest::addColumn<QString>("message");
        // The stored rates before any filling. Municipality 3 has no row for use kind 17, and
        // filling overwrites existing rows without adding one.
        const QStringList untouched{"1:15=1.5/2", "1:17=1/1.5", "2:15=0.5/1", "2:17=1.5/1.5", "3:15=1.5/1.5"};
        // Municipality 2's rates, 0.5/1 and 1.5/1.5, replace those of 1 and 3 even though no
        // targets are given: the region flag decides.
        QTest::newRow("the region: every municipality, listed or not")
            << 2 << "7600000000000" << true << QList<int>{}
            << QStringList{"1:15=0.5/1", "1:17=1.5/1.5", "2:15=0.5/1", "2:17=1.5/1.5", "3:15=0.5/1"} << "";
        // Only municipality 1 is named, so 3:15 keeps 1.5/1.5.
        QTest::newRow("the district's municipalities")
            << 2 << "7600000000000" << false << QList<int>{1}
            << QStringList{"1:15=0.5/1", "1:17=1.5/1.5", "2:15=0.5/1", "2:17=1.5/1.5", "3:15=1.5/1.5"} << "";
        // Municipality 3 takes 1.5/2 for use kind 15, and no 3:17 row appears although the source
        // has a rate for that kind.
        QTest::newRow("a chosen municipality without a rate row of a kind gets none")
            << 1 << "7600000000000" << false << QList<int>{3}
            << QStringList{"1:15=1.5/2", "1:17=1/1.5", "2:15=0.5/1", "2:17=1.5/1.5", "3:15=1.5/2"} << "";
        QTest::newRow("no other municipality: said, nothing written")
            << 1 << "7600100000000" << false << QList<int>{} << untouched
            << "Нет других муниципальных образований, на которые можно распространить ставки налога!!!";
    }

    void fillingSpreadsTheRatesShown() {
        QFETCH(int, source);
        QFETCH(QString, kladr);
        QFETCH(bool, region);
        QFETCH(QList<int>, targets);
        QFETCH(QStringList, rates);
        QFETCH(QString, message);
        choose(RatesChoice{source, 3, kladr});
        // Cleared after choose() so that the last check sees only what FillRates did to the flag.
        // The message boxes are started afresh for the same reason.
        frmMOs->NeedsReload = false;
        f.freshBoxes();
        QCOMPARE(frmRates->FillRates(region, targets), message.isEmpty());
        QCOMPARE(storedRates(f), rates);
        QCOMPARE(f.boxes->texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        // Category 1 of the source is not spread.
        QCOMPARE(f.scalar("SELECT Rate FROM Rates WHERE MOsID = 1 AND VRIsID = 2").toDouble(), 0.3);
        // The municipalities tab is marked for reloading only when rates were written; a refused
        // filling leaves it as it was.
        QCOMPARE(frmMOs->NeedsReload, message.isEmpty());
    }

    void fillDialogOffersTheOtherListedMunicipalities() {
        choose(RatesChoice{2});
        TfrmFillRates& dialog = *frmFillRates;
        dialog.Source = frmRates->frmMO;
        // Source and the option are set before FormShow, which fills the list from the chooser.
        dialog.rbFillSelect->setChecked(true);
        dialog.FormShow();
        // Municipality 2 is the source and is left out, and municipality 3 is not in the chooser's
        // list, so the town alone remains.
        QCOMPARE(dialog.cbMOs->count(), 1);
        QCOMPARE(dialog.cbMOs->item(0)->text(), QStringLiteral("Город"));
        QVERIFY(dialog.cbMOs->isEnabled());
        QVERIFY(!dialog.BitBtn1->isEnabled()); // nothing ticked
        dialog.cbMOs->item(0)->setCheckState(Qt::Checked);
        QVERIFY(dialog.BitBtn1->isEnabled());
        QCOMPARE(dialog.TargetMOs(), QList<int>{1});
        // Switching to the region disables the list, and ChosenTarget follows the radio button
        // although the town is still ticked.
        dialog.rbFillReg->setChecked(true);
        QVERIFY(!dialog.cbMOs->isEnabled());
        QCOMPARE(dialog.ChosenTarget(), TfrmFillRates::Target::Region);

        // A chooser without municipalities leaves the region only.
        dialog.rbFillSelect->setChecked(true);
        choose(RatesChoice{-1, 3, QStringLiteral("7600100000100")});
        // The option for picked municipalities was checked just before, so FormShow itself has to
        // move the choice to the region when there is nothing to pick from.
        dialog.FormShow();
        QVERIFY(!dialog.rbFillSelect->isEnabled());
        QVERIFY(dialog.rbFillReg->isChecked());
        QVERIFY(dialog.BitBtn1->isEnabled());
    }

    // The tab is put into edit mode first and the account restricted afterwards, so the test also
    // covers an editor that was already open when the rights changed.
    void restrictedUserChangesNoRate() {
        choose(RatesChoice{2});
        setBrowseMode(frmRates, false);
        SettleProgramAccount(ProjectAccount::Restricted);
        frmRates->FollowAccount(); // as the login step leaves every tab
        frmRates->IdleUpdate();
        QVERIFY(!frmRates->IsEditMode()); // the sums, not the editor
        QVERIFY(!frmRates->tbEdit->isEnabled());
        QVERIFY(!frmRates->tbFill->isEnabled());
        const QStringList before = storedRates(f);
        f.freshBoxes();
        // Called directly, past the disabled button: FillRates must refuse by itself. It and the
        // click handler together may show just one message, and the stored rates must equal the
        // copy taken before.
        QVERIFY(!frmRates->FillRates(true, {}));
        frmRates->tbFillClick();
        QCOMPARE(storedRates(f), before);
        QCOMPARE(f.boxes->texts().size(), 1);
    }
};

// The test class is defined in this source file, so moc's output for it is included below, after
// the class it refers to.
QTEST_MAIN(TestRates)
#include "tst_rates.moc"
