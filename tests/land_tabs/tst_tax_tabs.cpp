// The municipalities and settlements tabs over the fixture of TaxFixture.h: rows and footers
// against the figures worked out by hand, the same total tax potential as on the plots tab, the
// commands that add and delete, the address checks, the restricted mode and the settlement picker.
#include "tests/fixtures/AdministratorSession.h"
#include "TaxFixture.h"

#include "common/core/Kladr.h"
#include "common/dialogs/ChartLook.h"
#include "common/db/Transaction.h"
#include "common/excel/XlsxSheetWriter.h"
#include "common/exchange/formLoadExcel.h"
#include "common/exchange/formRelationExcel.h"
#include "common/grid/VantDBGrid.h"
#include "common/kladr/frameKLADR.h"
#include "common/ui/AppEvents.h"
#include "land/ExcelImport.h"
#include "land/Function.h"

#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>

namespace {

// The order of the names is the order of the cells in every expected text below. For Город the
// eleven values after the name start 3700, 6800, 3100, 1,84: the levy, the new levy, their
// difference 6800 - 3700 and their ratio 6800 / 3700. A name moved here shifts every expected row
// and footer.
const char* const kMOsColumns[] = {"Sbor",         "NewSbor",  "ChangeRub",    "ChangeRaz",
                                   "MOsArea",      "MinSCCost", "MinNewSCCost", "AVSCCost",
                                   "AVNewSCCost",  "MaxSCCost", "MaxNewSCCost"};
// Twelve columns, one more than for the municipalities: CountParcels stands right after the area,
// so the texts of the two tabs match only when that cell is left out.
const char* const kPoselsColumns[] = {"Sbor",        "NewSbor",     "ChangeRub", "ChangeRaz",    "PoselsArea",
                                      "CountParcels", "MinSCCost",  "MinNewSCCost", "AVSCCost", "AVNewSCCost",
                                      "MaxSCCost",   "MaxNewSCCost"};

// Narrowing of the tax tabs: category (-1 none), address, exclusions.
struct Narrowing {
    // A member left out of the braces keeps its default, so Narrowing{} is the whole region with
    // no category and no exclusion, and Narrowing{3} changes the category alone.
    int category = -1;
    QString kladr = QStringLiteral("7600000000000");
    bool excludeNames = false;
};

// All four settings go in before the single reload, so the rows come from one consistent
// narrowing. The two exclusion flags are globals shared by the tabs, which is why cleanup() clears
// them. The false asks for a reload that does not keep the position.
void narrow(TTaxTab* tab, const Narrowing& n) {
    NoEdZem = NoObosUch = n.excludeNames;
    tab->frmCategory->SetCategoryID(n.category);
    tab->frmKLADR->SetKLADR(n.kladr);
    tab->ReloadData(false);
}

// Ten bars separate eleven empty cells, one for each name in kMOsColumns. A settlement's empty row
// needs twelve, so the settlement data puts one more bar in front.
const QString kEmptyRow = QStringLiteral("||||||||||");

} // namespace

// Qt Test keeps the columns of a data table as meta types, so addColumn<Narrowing>() and QFETCH
// need this declaration. It specialises a Qt template and therefore has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Narrowing)

class TestTaxTabs : public QObject {
    Q_OBJECT

    TaxFixture f;

    // Counts straight from the database file's tables, not from a tab's dataset, so a check sees
    // what was really stored. The condition goes into the SQL as it is written; the default 1 is
    // true for every row and counts the whole table.
    int count(const char* table, const QString& where = QStringLiteral("1")) {
        return f.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(QLatin1String(table), where)).toInt();
    }

private Q_SLOTS:
    // Qt Test calls init() and cleanup() around every test function and around every row of a data
    // table. The counts below (3 municipalities, 4 settlements, 9 plots, 7 rates) hold only
    // because each run begins with the fixture afresh.
    void init() { f.start(); }
    // Runs after a failed check as well. The exclusion flags and the program account are global
    // state that a test may leave changed, and a later test would otherwise run narrowed or
    // restricted.
    void cleanup() {
        f.stop();
        NoEdZem = NoObosUch = false;
        SettleProgramAccount(ProjectAccount::Administrator);
    }

    // Each row gives a narrowing, the expected grid rows and the expected footer. The footer sums
    // each municipality once: 3700 + 1200 = 4900, although Город appears on two rows; adding the
    // rows as listed would give 8600.
    void municipalitiesShowTheirSumsAndTotals_data() {
        QTest::addColumn<Narrowing>("narrowing");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("footer");
        const QString town = QStringLiteral("Город|3700|6800|3100|1,84|4500,00|50,00|60,00|84,44|104,44|200,00|200,00");
        const QString empty = QStringLiteral("Пустое|") + kEmptyRow;
        // The footer's average is weighted by area and is no mean of the row averages: (84,44 x
        // 4500 + 13,71 x 15700) / 20200 = 29,47. Minimum and maximum are taken over the rows, 3,33
        // from Район and 200,00 from Город.
        QTest::newRow("region: a municipality of two districts is listed twice, totalled once")
            << Narrowing{} << QStringList{town, town, empty,
                                          "Район|1200|2900|1700|2,42|15700,00|3,33|5,00|13,71|21,59|60,00|70,00"}
            << "4900|9700|4800|1,98|20200,00|3,33|5,00|29,47|40,05|200,00|200,00";
        // Район's area falls from 15700 to 5700, and its average is taken over the 5700 alone. The
        // footer follows: (84,44 x 4500 + 31,93 x 5700) / 10200 = 55,10. Dividing by the full
        // 20200 would give about 27,8.
        QTest::newRow("category: the average divides by the area of that category's plots")
            << Narrowing{3} << QStringList{town, town, empty,
                                           "Район|1100|2600|1500|2,36|5700,00|25,00|40,00|31,93|50,70|60,00|70,00"}
            << "4800|9400|4600|1,96|10200,00|25,00|40,00|55,10|74,41|200,00|200,00";
        // Only the levies move: Район drops from 1200 to 600 and from 2900 to 2300, so its ratio
        // becomes 2300 / 600 = 3,83. Areas and specific costs stay those of the first case, as
        // does the whole row of Город.
        QTest::newRow("excluded names pay nothing but keep their area")
            << Narrowing{-1, "7600000000000", true}
            << QStringList{town, town, empty,
                           "Район|600|2300|1700|3,83|15700,00|3,33|5,00|13,71|21,59|60,00|70,00"}
            << "4300|9100|4800|2,12|20200,00|3,33|5,00|29,47|40,05|200,00|200,00";
        // Город loses the 1200 of its settlement in the other district (3700 - 1200 = 2500) and is
        // listed once, since one district of it is left. Пустое has no settlement that could place
        // it in a district, yet it stays listed; Район goes.
        QTest::newRow("district: only its settlements' plots")
            << Narrowing{-1, "7600100000000"}
            << QStringList{"Город|2500|4800|2300|1,92|3500,00|50,00|60,00|85,71|105,71|200,00|200,00", empty}
            << "2500|4800|2300|1,92|3500,00|50,00|60,00|85,71|105,71|200,00|200,00";
    }

    void municipalitiesShowTheirSumsAndTotals() {
        QFETCH(Narrowing, narrowing);
        QFETCH(QStringList, rows);
        QFETCH(QString, footer);
        // The sums exist in browse mode only; in edit mode the same grid lists the names with
        // empty sums and without a footer. The mode therefore has to be set before the narrowing
        // is applied and the rows are read.
        setBrowseMode(frmMOs, true);
        narrow(frmMOs, narrowing);
        QCOMPARE(rowTexts(*dm->adsMOs, {"Name"}, kMOsColumns), rows);
        QCOMPARE(footerTexts(frmMOs->Grid, kMOsColumns), footer);
        QCOMPARE(frmMOs->Grid->Footer.Cell(0, 0)->Text, QStringLiteral("Итого"));
    }

    // The same plots as on the municipalities tab, grouped by settlement and listed by address
    // code. The footers have to agree with that tab's in every shared column, for instance 2500 +
    // 1200 + 1200 = 4900.
    void settlementsShowTheirSumsAndTotals_data() {
        QTest::addColumn<Narrowing>("narrowing");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("footer");
        const QString first =
            QStringLiteral("7600100000100|Город|2500|4800|2300|1,92|3500,00|3|50,00|60,00|85,71|105,71|200,00|200,00");
        const QString noPlots = QStringLiteral("7600100000200|Город||") + kEmptyRow;
        // Settlement 7600200000300 lies in the second district but belongs to Город, so Город's
        // 3700 is 2500 + 1200. The plot count in the footer is 3 + 0 + 4 + 1 = 8.
        QTest::newRow("region")
            << Narrowing{}
            << QStringList{first, noPlots,
                           "7600200000100|Район|1200|2900|1700|2,42|15700,00|4|3,33|5,00|13,71|21,59|60,00|70,00",
                           "7600200000300|Город|1200|2000|800|1,67|1000,00|1|80,00|100,00|80,00|100,00|80,00|100,00"}
            << "4900|9700|4800|1,98|20200,00|8|3,33|5,00|29,47|40,05|200,00|200,00";
        // One plot of settlement 7600200000100 is of another category: its count falls from 4 to
        // 3, its area by 10000 and its levy by 100. The least specific cost rises from 3,33 to
        // 25,00, because that plot held the minimum.
        QTest::newRow("category")
            << Narrowing{3}
            << QStringList{first, noPlots,
                           "7600200000100|Район|1100|2600|1500|2,36|5700,00|3|25,00|40,00|31,93|50,70|60,00|70,00",
                           "7600200000300|Город|1200|2000|800|1,67|1000,00|1|80,00|100,00|80,00|100,00|80,00|100,00"}
            << "4800|9400|4600|1,96|10200,00|7|25,00|40,00|55,10|74,41|200,00|200,00";
        QTest::newRow("district") << Narrowing{-1, "7600100000000"} << QStringList{first, noPlots}
                                  << "2500|4800|2300|1,92|3500,00|3|50,00|60,00|85,71|105,71|200,00|200,00";
        // Eleven bars are twelve empty cells. With no plot to add up, the footer stays blank and
        // shows no zeros, the plot count included.
        QTest::newRow("one settlement without plots: no totals")
            << Narrowing{-1, "7600100000200"} << QStringList{noPlots} << "|||||||||||";
    }

    void settlementsShowTheirSumsAndTotals() {
        QFETCH(Narrowing, narrowing);
        QFETCH(QStringList, rows);
        QFETCH(QString, footer);
        setBrowseMode(frmPosels, true);
        narrow(frmPosels, narrowing);
        QCOMPARE(rowTexts(*dm->adsPosels, {"KLADR", "Name"}, kPoselsColumns), rows);
        QCOMPARE(footerTexts(frmPosels->Grid, kPoselsColumns), footer);
    }

    // A plot of segment 16 counts at a cost of 1 on every tab, so it adds nothing anywhere.
    void everyTabAddsUpToTheSameTaxPotential() {
        // The plot goes in before the two tabs switch to browse mode, because nothing below
        // reloads them explicitly and the footers must be read with the plot already there.
        f.addStreetPlot();
        QCOMPARE(qRound(plotsLevySum("PSbor")), 4900); // its 1E-6 markers stay below a rouble
        QCOMPARE(qRound(plotsLevySum("PNewSbor")), 9700);
        setBrowseMode(frmMOs, true);
        setBrowseMode(frmPosels, true);
        // Compared as footer text, so that the figure the user reads on each tab is the one
        // checked against the plots tab.
        QCOMPARE(footerTexts(frmMOs->Grid, {"Sbor", "NewSbor"}), QStringLiteral("4900|9700"));
        QCOMPARE(footerTexts(frmPosels->Grid, {"Sbor", "NewSbor"}), QStringLiteral("4900|9700"));
    }

    // Land of segment 16 has no specific cost of its own: it adds its area, but no minimum,
    // average or maximum, nor weight to the averages. Город with plot 10 (5000 m2, specific costs
    // 20 and 300 stored): area 9500, minimum 50 and 60, averages still 380000 / 4500 = 84,44 and
    // 470000 / 4500 = 104,44, maximum 200 and 200; settlement 1: area 8500, 4 plots, averages
    // 300000 / 3500 = 85,71 and 370000 / 3500 = 105,71. The footers' averages weight the rows by
    // the same 20200 m2 as without it.
    void landWithoutSpecificCostLeavesTheSpecificCostsAlone() {
        // The one added plot moves the area and the count and nothing else: the footers go from
        // 20200 to 25200 m2 and from 8 to 9 plots, while their averages stay 29,47 and 40,05.
        f.addStreetPlot();
        setBrowseMode(frmMOs, true);
        setBrowseMode(frmPosels, true);
        const QString town = QStringLiteral("Город|3700|6800|3100|1,84|9500,00|50,00|60,00|84,44|104,44|200,00|200,00");
        QCOMPARE(rowTexts(*dm->adsMOs, {"Name"}, kMOsColumns),
                 (QStringList{town, town, QStringLiteral("Пустое|") + kEmptyRow,
                              "Район|1200|2900|1700|2,42|15700,00|3,33|5,00|13,71|21,59|60,00|70,00"}));
        QCOMPARE(footerTexts(frmMOs->Grid, kMOsColumns),
                 QStringLiteral("4900|9700|4800|1,98|25200,00|3,33|5,00|29,47|40,05|200,00|200,00"));
        // Only the first row is compared, as the plot lies in settlement 1; the footer that
        // follows covers the other rows.
        QCOMPARE(rowTexts(*dm->adsPosels, {"KLADR"}, kPoselsColumns).first(),
                 QStringLiteral("7600100000100|2500|4800|2300|1,92|8500,00|4|50,00|60,00|85,71|105,71|200,00|200,00"));
        QCOMPARE(footerTexts(frmPosels->Grid, kPoselsColumns),
                 QStringLiteral("4900|9700|4800|1,98|25200,00|9|3,33|5,00|29,47|40,05|200,00|200,00"));

        // The chart's minimum draws each municipality's least specific cost.
        frmGraph->DataSet = dm->adsMOs;
        // Called directly, so the series are filled from the dataset set just before without
        // opening the chart as a modal window.
        frmGraph->FormShow();
        // Choice 4 is the specific cost minimum, and it draws a pair of series: 5 with the present
        // values and 6 with the new ones.
        frmGraph->SelectSeries(4);
        QVERIFY(frmGraph->IsSeriesActive(5) && frmGraph->IsSeriesActive(6));
        QList<double> least;
        // The values are gathered row by row, present then new. Город gives 50 and 60 twice
        // because it has two rows, Пустое gives 0 and 0 for its empty cells, and Район gives the
        // unrounded 3.334 that the grid writes as 3,33.
        for (int point = 0; point < frmGraph->PointCount(5); ++point)
            least << frmGraph->PointValue(5, point) << frmGraph->PointValue(6, point);
        QCOMPARE(least, (QList<double>{50, 60, 50, 60, 0, 0, 3.334, 5}));
    }

    void plotsThatPayNothingAddUpToNothing() {
        // A thousand plots that count but pay nothing: the levies are 0, not a thousand markers.
        db::Connection c(f.path);
        // One transaction around the thousand inserts spares SQLite a separate commit for each. It
        // has to be committed before the tab reads the file, or the tab would not see the plots.
        db::Transaction t(c);
        for (int i = 0; i < 1000; ++i)
            c.execute("INSERT INTO Parcels (CadastralNo, Name, VRIsID, PoselsID, Area, SCCost, NewSCCost, Cost, NewCost,"
                      " Payer) VALUES ('76:01:0000002:0001', 'Землепользование', 15, 4, 1, 10, 10, 1000, 1000, 0)");
        t.commit();
        setBrowseMode(frmPosels, true);
        narrow(frmPosels, {-1, "7600100000200"});
        const db::TDataSet& ds = *dm->adsPosels;
        // The raw field values are checked because the text could hide the error: a thousand
        // markers of 1E-6 add up to 0.001, which rounds away in whole roubles but is not 0.
        QCOMPARE(ds.fieldValueAt(0, ds.fieldByName("Sbor")->index()).toDouble(), 0.0);
        QCOMPARE(ds.fieldValueAt(0, ds.fieldByName("NewSbor")->index()).toDouble(), 0.0);
        // A levy of zero is written as an empty cell, and so are the change and the ratio, which
        // has no divisor here. The area is still counted: 1000 plots of 1 m2.
        QCOMPARE(rowTexts(ds, {"CountParcels"}, {"Sbor", "ChangeRub", "ChangeRaz", "PoselsArea"}),
                 QStringList{"1000||||1000,00"});
        QCOMPARE(footerTexts(frmPosels->Grid, {"Sbor", "ChangeRaz", "PoselsArea"}), QStringLiteral("||1000,00"));
    }

    // Edit mode is what the tab starts in. Город is listed once here, unlike in browse mode,
    // because the list is of municipalities to rename and not of their districts.
    void editModeListsEachMunicipalityOnceWithItsNameOnly() {
        QVERIFY(frmMOs->IsEditMode());
        frmMOs->FormShow();
        QCOMPARE(rowTexts(*dm->adsMOs, {"Name"}, {"Sbor"}), QStringList({"Город|", "Пустое|", "Район|"}));
        TVantDBGrid* grid = frmMOs->Grid;
        QCOMPARE(grid->objectName(), QStringLiteral("DBMOs"));
        QVERIFY(grid->GetColWidth(1) > 0);
        // A width of -1 marks a hidden column. Columns 0 and 1 stay, and everything from column 2
        // on, the sums, is hidden in edit mode.
        for (int col = 2; col < grid->GetColCount(); ++col)
            QCOMPARE(grid->GetColWidth(col), -1);
        QCOMPARE(grid->Footer.Cell(0, 0)->Text, QString());
        QVERIFY(grid->OptionsCopy.testFlag(goEditing));
        // Browse mode: the first six columns, as chosen at first.
        setBrowseMode(frmMOs, true);
        // The comparison runs over all columns, so it proves both that columns 0 to 5 are shown
        // and that each later one is hidden.
        for (int col = 0; col < grid->GetColCount(); ++col)
            QCOMPARE(grid->GetColWidth(col) > 0, col < 6);
        QCOMPARE(grid->GetHeaderCell(2, 0)->Text, QStringLiteral("Потенциал сбора земельного\r\nналога, руб."));
        // The third header row numbers the columns from one, so the column with index 12 carries
        // 13.
        QCOMPARE(grid->GetHeaderCell(12, 2)->Text, QStringLiteral("13"));
    }

    // A municipality of two districts has a row for each, with its own district: neither row hides
    // the other. A reload keeping the position comes back to the row's municipality, and the
    // browse rows can be deleted.
    void aMunicipalityOfTwoDistrictsHasARowForEach() {
        setBrowseMode(frmMOs, true);
        db::TDataSet& ds = *dm->adsMOs;
        const char* const sbor[] = {"Sbor"};
        // Пустое has no settlement and therefore no district, which leaves its address cell empty.
        // Both rows of Город carry the municipality's full sum, 3700, not a share for each
        // district.
        QCOMPARE(rowTexts(ds, {"Name", "KLADR"}, sbor),
                 (QStringList{"Город|7600100000000|3700", "Город|7600200000000|3700", "Пустое||", "Район|7600200000000|1200"}));
        // Record numbers start at one, so 4 is Район. It stands behind both rows of Город, which
        // makes it a row that a reload could miss if it mistook the repeated key for a single
        // record.
        QVERIFY(ds.setRecNo(4));
        frmMOs->ReloadData(true);
        QCOMPARE(ds.fieldByName("Name")->asString(), QStringLiteral("Район"));
        // The second row of Город is chosen on purpose: the delete has to find the municipality
        // from either row, and both rows must vanish with it.
        QVERIFY(ds.setRecNo(2));
        f.boxes->Answer(AppMsg::Yes);
        frmMOs->tbDeleteClick(frmMOs->tbDelete);
        QCOMPARE(count("MOs", "ID = 1"), 0);
        QCOMPARE(rowTexts(ds, {"Name", "KLADR"}, sbor), (QStringList{"Пустое||", "Район|7600200000000|1200"}));
    }

    // A name typed for a municipality another user has deleted is not saved: the grid's post says
    // why and keeps the name typed; cancelling the edit shows the table without the municipality.
    void renamingAMunicipalityDeletedMeanwhileSaysItIsGone() {
        QVERIFY(frmMOs->IsEditMode());
        frmMOs->FormShow();
        db::TDataSet& ds = *dm->adsMOs;
        QVERIFY(ds.locate("Name", {QStringLiteral("Район")}));
        // A second connection to the same file plays the other user. The rates go before their
        // municipality, and the tab's dataset still holds the old row when the edit starts.
        db::Connection(f.path).exec("DELETE FROM Rates WHERE MOsID = 2; DELETE FROM MOs WHERE ID = 2");
        ds.edit();
        ds.fieldByName("Name")->setValue(QStringLiteral("Новый район"));
        QVERIFY(!PostGridEdit(frmMOs->Grid));
        QCOMPARE(f.boxes->shown().size(), 1);
        QCOMPARE(f.boxes->shown().first().flags, AppMsg::Error);
        QVERIFY2(f.boxes->texts().first().contains(QStringLiteral("этой записи уже нет в базе данных")),
                 qPrintable(f.boxes->texts().first()));
        // After the refusal the row is still being edited, so the typed name is not lost. Only
        // cancel() below ends the edit and brings the list up to date.
        QCOMPARE(ds.state(), db::TDataSet::State::Edit);
        QCOMPARE(ds.fieldByName("Name")->asString(), QStringLiteral("Новый район"));
        QCOMPARE(count("MOs", "Name = 'Новый район'"), 0);
        ds.cancel();
        QCOMPARE(rowTexts(ds, {"Name"}, {"Sbor"}), QStringList({"Город|", "Пустое|"}));
    }

    // Город owns three of the four settlements and five of the nine plots, so one settlement and
    // four plots remain. Of the seven rates three are its own, which leaves four.
    void deletingAMunicipalityTakesItsSettlementsPlotsAndRates() {
        // The reply is given before the click, since the question is asked and answered inside the
        // click itself.
        QVERIFY(dm->adsMOs->locateKey(1));
        f.boxes->Answer(AppMsg::Yes);
        frmMOs->tbDeleteClick(frmMOs->tbDelete);
        QCOMPARE(f.boxes->texts(),
                 QStringList{"При удалении выделенной записи с таблицы \"Населенные пункты\"\r\nбудут удалены 3 "
                             "населенных пункта.\r\n\r\nВы действительно хотите удалить выделенную запись?"});
        QCOMPARE(count("MOs", "ID = 1"), 0);
        QCOMPARE(count("Posels"), 1);
        QCOMPARE(count("Parcels"), 4);
        QCOMPARE(count("Rates", "MOsID = 1"), 0);
        QCOMPARE(count("Rates"), 4);
        // The plots tab is not reloaded at once but marked, because the delete removed plots it
        // may still be listing.
        QVERIFY(frmParcels->NeedsReload);
        // No settlements: the short question; "No" keeps everything.
        QVERIFY(dm->adsMOs->locateKey(3));
        f.boxes->Answer(AppMsg::No);
        frmMOs->tbDeleteClick(frmMOs->tbDelete);
        QCOMPARE(f.boxes->texts().last(), QStringLiteral("Вы действительно хотите удалить выделенную запись?"));
        QCOMPARE(count("MOs"), 2);
    }

    // The trigger makes the file refuse the removal of any plot, deep inside the removal of a
    // municipality. The unchanged counts of rates and settlements show that the whole deletion is
    // undone, not just the step that failed.
    void aDeletionTheDatabaseRefusesLeavesEverything() {
        db::Connection(f.path).exec("CREATE TRIGGER NoPlotDelete BEFORE DELETE ON Parcels"
                                    " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
        QVERIFY(dm->adsMOs->locateKey(2));
        f.boxes->Answer(AppMsg::Yes);
        frmMOs->tbDeleteClick(frmMOs->tbDelete);
        QCOMPARE(f.boxes->shown().size(), 2); // the question, then the error
        QCOMPARE(f.boxes->shown().last().flags, AppMsg::Error);
        QCOMPARE(count("MOs"), 3);
        QCOMPARE(count("Rates", "MOsID = 2"), 3);
        QCOMPARE(count("Posels"), 4);
    }

    void deletingAllMunicipalitiesTakesWhatTheTabLists() {
        // The narrowing decides what is listed, but a listed municipality is then removed whole.
        // Город goes with its settlement in the second district too, so the only plots left are
        // Район's four.
        narrow(frmMOs, {-1, "7600100000000"}); // Город and Пустое
        f.boxes->Answer(AppMsg::Yes);
        frmMOs->tbDeleteAllClick();
        QCOMPARE(f.boxes->texts(), QStringList{"Вы действительно хотите удалить все муниципальные образования,\r\n"
                                               "связанные с ними населенные пункты и земельные участки?"});
        QCOMPARE(f.scalar("SELECT group_concat(Name) FROM MOs").toString(), QStringLiteral("Район"));
        QCOMPARE(count("Rates"), 3);
        QCOMPARE(count("Parcels"), 4);
        // The district is still chosen after the deletion. Район survives in the table but lies
        // outside it, so the tab is empty.
        QCOMPARE(dm->adsMOs->recordCount(), 0);
    }

    void addingAMunicipalityGivesItRatesAndCancellingRemovesIt() {
        WndMain->PageControl->setCurrentWidget(WndMain->tsMOs);
        setBrowseMode(frmMOs, true);
        // Adding from browse mode switches the tab to edit mode, because the new row needs its
        // name typed.
        frmMOs->tbAddClick();
        QVERIFY(frmMOs->IsEditMode());
        db::TDataSet& ds = *dm->adsMOs;
        QVERIFY(ds.isEditing());
        QCOMPARE(ds.fieldByName("Name")->asString(), QString());
        // The key is already valid while the row is being edited: the municipality is stored at
        // once under the name 111, with one rate for each entry of VRIs, while the field shows an
        // empty name for typing.
        const qint64 id = ds.currentKey().toLongLong();
        QCOMPARE(f.scalar("SELECT Name FROM MOs WHERE ID = ?", {id}).toString(), QStringLiteral("111"));
        QCOMPARE(count("Rates", QStringLiteral("MOsID = %1").arg(id)), count("VRIs"));
        // Cancelling has to remove what was stored in advance, the rates as well as the row;
        // otherwise the counts would stay above 3 and 7.
        ds.cancel();
        QCOMPARE(count("MOs"), 3);
        QCOMPARE(count("Rates"), 7);
        QVERIFY(f.boxes->texts().isEmpty()); // nothing asked
        // Typing a name keeps it.
        frmMOs->tbAddClick();
        ds.fieldByName("Name")->setValue(QStringLiteral("Новое"));
        QVERIFY(ds.post() == db::TDataSet::Outcome::Done);
        QCOMPARE(count("MOs", "Name = 'Новое'"), 1);
    }

    // The count said is of the settlements the file no longer holds: one without plots that
    // another user deleted after the tab listed it is not counted.
    void settlementsDeleteAllKeepsThoseWithPlotsWhenAsked() {
        db::Connection(f.path).exec("INSERT INTO Posels (ID, MOsID, KLADR) VALUES (9, 1, '7600100000300')");
        frmPosels->ReloadData(true);
        // Makes sure the tab really lists settlement 9 before the other connection deletes it. The
        // list then holds two settlements without plots, 4 and 9, but the file only one.
        QVERIFY(dm->adsPosels->locateKey(9));
        db::Connection(f.path).exec("DELETE FROM Posels WHERE ID = 9");
        frmDeletePoselsQuestion->rbDelAll->setChecked(true); // the command starts from the default again
        // The dialog is modal and holds up the click until it is closed. The timer is therefore
        // armed before the click and fires inside the dialog's own event loop, where it checks the
        // choice and accepts. The other dialog tests below work the same way.
        QTimer::singleShot(0, frmDeletePoselsQuestion, [] {
            QVERIFY(frmDeletePoselsQuestion->rbDelNoLink->isChecked());
            frmDeletePoselsQuestion->accept();
        });
        frmPosels->tbDeleteAllClick();
        QCOMPARE(f.boxes->texts(), QStringList{"Удален 1 населенный пункт."});
        QCOMPARE(f.boxes->shown().last().flags, AppMsg::Information);
        QCOMPARE(count("Posels"), 3);
        QCOMPARE(count("Posels", "ID = 4"), 0);

        QTimer::singleShot(0, frmDeletePoselsQuestion, [] {
            // The second run takes the other choice, which removes the settlements with plots
            // together with those plots, and it ends without a message.
            frmDeletePoselsQuestion->rbDelAll->setChecked(true);
            frmDeletePoselsQuestion->accept();
        });
        frmPosels->tbDeleteAllClick();
        QCOMPARE(f.boxes->texts().size(), 1); // nothing reported
        QCOMPARE(count("Posels"), 0);
        QCOMPARE(count("Parcels"), 0);
        QCOMPARE(count("MOs"), 3); // municipalities stay
    }

    // Settlement 2 holds four of the nine plots, so five remain. The count in the question comes
    // with its noun in the matching form, "4 участка".
    void deletingASettlementAsksWithItsPlotCount() {
        QVERIFY(dm->adsPosels->locateKey(2));
        f.boxes->Answer(AppMsg::Yes);
        frmPosels->tbDeleteClick(frmPosels->tbDelete);
        QCOMPARE(f.boxes->texts(),
                 QStringList{"При удалении выделенной записи с таблицы \"Земельные участки\"\r\nбудут удалены 4 "
                             "участка.\r\n\r\nВы действительно хотите удалить выделенную запись?"});
        QCOMPARE(count("Posels"), 3);
        QCOMPARE(count("Parcels", "PoselsID = 2"), 0);
        QCOMPARE(count("Parcels"), 5);
    }

    // An answer of 0 means that no question is expected and none is prepared. The last column is
    // the address the file must hold afterwards, which is the old one wherever the change is
    // refused or declined.
    void theAddressOfASettlementIsCheckedBeforeItIsTaken_data() {
        QTest::addColumn<qint64>("settlement");
        QTest::addColumn<QString>("tabAddress");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("stored");
        const QString plotsQuestion =
            QStringLiteral("С текущей записью связаны 3 участка.\r\n\r\nВы действительно хотите сменить адрес этих "
                           "участков?");
        QTest::newRow("its own code: nothing asked") << qint64(1) << "7600000000000" << "7600100000100" << 0
                                                     << QStringList{} << "7600100000100";
        // Settlement 4 asks for the code of settlement 1. The case before it shows that a
        // settlement's own code does not count as a duplicate.
        QTest::newRow("another settlement's code")
            << qint64(4) << "7600000000000" << "7600100000100" << 0
            << QStringList{"Данные населенный пункт уже присутствует!!!"} << "7600100000200";
        // The tab is narrowed to district 7600100000000 while the code begins with 76002, so it is
        // refused although no settlement uses it.
        QTest::newRow("outside the district chosen")
            << qint64(4) << "7600100000000" << "7600200000900" << 0
            << QStringList{"Введите населенный пункт, отвечающий выбранному району!!!"} << "7600100000200";
        QTest::newRow("a settlement with plots, answered no")
            << qint64(1) << "7600000000000" << "7600100000900" << int(AppMsg::No) << QStringList{plotsQuestion}
            << "7600100000100";
        QTest::newRow("a settlement with plots, answered yes")
            << qint64(1) << "7600000000000" << "7600100000900" << int(AppMsg::Yes) << QStringList{plotsQuestion}
            << "7600100000900";
        // Settlement 4 has no plots, so a free code inside the district is taken without a
        // question.
        QTest::newRow("a free code in the district") << qint64(4) << "7600100000000" << "7600100000900" << 0
                                                     << QStringList{} << "7600100000900";
    }

    void theAddressOfASettlementIsCheckedBeforeItIsTaken() {
        QFETCH(qint64, settlement);
        QFETCH(QString, tabAddress);
        QFETCH(QString, code);
        QFETCH(int, answer);
        QFETCH(QStringList, messages);
        QFETCH(QString, stored);
        narrow(frmPosels, {-1, tabAddress});
        db::TDataSet& ds = *dm->adsPosels;
        QVERIFY(ds.locateKey(settlement));
        // Prepared only where a question is due, so that no reply is left over in the cases that
        // must ask nothing.
        if (answer) f.boxes->Answer(answer);
        frmPosels->ChangeAddress(code);
        QCOMPARE(f.boxes->texts(), messages);
        // A refused address may leave the row unedited, and then there is nothing to post. Where
        // an edit is open, Aborted is the expected outcome of a successful save, so the stored
        // address is read from the file below.
        if (ds.isEditing()) QVERIFY(ds.post() == db::TDataSet::Outcome::Aborted); // written back by the rule
        // Delivers at once whatever the tab has posted to itself, so that the file is checked
        // after the tab has finished its work.
        QCoreApplication::sendPostedEvents(frmPosels);
        QCOMPARE(f.scalar("SELECT KLADR FROM Posels WHERE ID = ?", {settlement}).toString(), stored);
        QCOMPARE(count("Parcels", "PoselsID = 1"), 3); // the plots follow by their link
    }

    void aNewSettlementTakesItsAddressAndMunicipality() {
        WndMain->PageControl->setCurrentWidget(WndMain->tsPosels);
        frmPosels->tbAddClick();
        // The click only posts the request to append. Delivering that event by hand makes the new
        // row appear now, before the checks that need it.
        QCoreApplication::sendPostedEvents(frmPosels, WM_TAB_APPEND);
        db::TDataSet& ds = *dm->adsPosels;
        QVERIFY(ds.isEditing());
        const qint64 id = ds.currentKey().toLongLong();
        frmPosels->ChangeAddress(QStringLiteral("7600200000900"));
        // Without a municipality the row is refused at its column.
        QVERIFY(ds.post() == db::TDataSet::Outcome::Aborted);
        QCOMPARE(f.boxes->texts(), QStringList{"Заполните поле \"Муниципальное образование\"!!!"});
        ds.fieldByName("MOsID")->setValue(2);
        QVERIFY(ds.post() == db::TDataSet::Outcome::Aborted); // written back by the rule
        QCOMPARE(f.scalar("SELECT KLADR || '/' || MOsID FROM Posels WHERE ID = ?", {id}).toString(),
                 QStringLiteral("7600200000900/2"));
        // A new row cancelled before it has an address goes again, unasked.
        frmPosels->tbAddClick();
        QCoreApplication::sendPostedEvents(frmPosels, WM_TAB_APPEND);
        ds.cancel();
        // Four settlements of the fixture and the one just saved; the cancelled row has left
        // nothing behind under the address 1.
        QCOMPARE(count("Posels"), 5);
        QCOMPARE(count("Posels", "KLADR = '1'"), 0);
    }

    void theRestrictedUserSeesTheSumsAndWritesNothing() {
        SettleProgramAccount(ProjectAccount::Restricted);
        // As the login step leaves every tab.
        WndMain->FollowAccount();
        // The casts give both tabs one type, which the braced list needs. IdleUpdate() sets the
        // state of the buttons, so it runs before they are read.
        for (TTaxTab* tab : {static_cast<TTaxTab*>(frmMOs), static_cast<TTaxTab*>(frmPosels)}) {
            tab->IdleUpdate();
            QVERIFY(!tab->IsEditMode());
            QVERIFY(!tab->tbAdd->isEnabled());
            QVERIFY(!tab->tbEdit->isEnabled());
            QVERIFY(!tab->tbDelete->isEnabled());
            QVERIFY(!tab->tbDeleteAll->isEnabled());
            QVERIFY(!tab->Grid->OptionsCopy.testFlag(goEditing));
        }
        QCOMPARE(footerTexts(frmMOs->Grid, {"Sbor"}), QStringLiteral("4900"));
        // Two replies of Yes are ready so that a delete that did ask would go through and show up
        // in the counts. None may be used, as no question appears.
        f.boxes->Answer(AppMsg::Yes);
        f.boxes->Answer(AppMsg::Yes);
        // The handlers are called directly, past the disabled buttons: each command has to refuse
        // the restricted account by itself.
        frmMOs->tbAddClick();
        frmMOs->tbDeleteClick(frmMOs->tbDelete);
        frmMOs->tbDeleteAllClick();
        frmPosels->tbAddClick();
        QCoreApplication::sendPostedEvents(frmPosels, WM_TAB_APPEND);
        frmPosels->tbDeleteClick(frmPosels->tbDelete);
        frmPosels->tbDeleteAllClick();
        // Settlement 4 has no plots and the code is free, so for an administrator this change
        // would pass without a question. Only the account can stop it.
        QVERIFY(dm->adsPosels->locateKey(4));
        frmPosels->ChangeAddress(QStringLiteral("7600100000900"));
        QVERIFY(f.boxes->texts().isEmpty());
        QCOMPARE(count("MOs"), 3);
        QCOMPARE(count("Posels"), 4);
        QCOMPARE(count("Posels", "KLADR = '7600100000200'"), 1);
        QCOMPARE(count("Rates"), 7);
    }

    void unusedPlaceholdersDisappearAtTheNextReload() {
        const int mo = GetUnspecifiedMO(dm->ADOKadastrConnection);
        const int settlement = GetUnspecifiedPosel(dm->ADOKadastrConnection, mo);
        // One plot moved into the placeholder settlement keeps it through both reloads, and the
        // settlement in turn keeps its municipality.
        db::Connection(f.path).execute("UPDATE Parcels SET PoselsID = ? WHERE ID = 1", {settlement});
        frmPosels->ReloadData(true);
        frmMOs->ReloadData(true);
        QCOMPARE(count("Posels", QStringLiteral("ID = %1").arg(settlement)), 1); // a plot refers to it
        db::Connection(f.path).execute("UPDATE Parcels SET PoselsID = 1 WHERE ID = 1");
        // The municipalities' reload frees both: the placeholder settlement that kept the
        // municipality goes first.
        frmMOs->ReloadData(true);
        // Neither the settlements tab nor the plots tab is reloaded in between, so this single
        // reload has to remove the settlement, the municipality and its rates.
        QCOMPARE(count("Posels", QStringLiteral("ID = %1").arg(settlement)), 0);
        QCOMPARE(count("MOs", QStringLiteral("ID = %1").arg(mo)), 0);
        QCOMPARE(count("Rates", QStringLiteral("MOsID = %1").arg(mo)), 0);
    }

    // An unused placeholder municipality whose delete removes nothing (a rule of the file ignores
    // it) is no removal: the municipalities' tidy-up reports none and the municipality stays, so
    // that the tidy-up of every tab, which goes on while any tab reports a removal, ends.
    void aPlaceholderTheFileKeepsIsNoRemoval() {
        const int mo = GetUnspecifiedMO(dm->ADOKadastrConnection);
        // RAISE(IGNORE) skips the delete without an error, so the statement succeeds and removes
        // no row. Success alone is therefore no proof of a removal.
        db::Connection(f.path).exec(QStringLiteral("CREATE TRIGGER KeepPlaceholder BEFORE DELETE ON MOs "
                                                   "WHEN old.ID = %1 BEGIN SELECT RAISE(IGNORE); END;")
                                        .arg(mo));
        QVERIFY(!frmMOs->TidyUp());
        QCOMPARE(count("MOs", QStringLiteral("ID = %1").arg(mo)), 1);
        frmMOs->ReloadData(true);
        QCOMPARE(count("MOs", QStringLiteral("ID = %1").arg(mo)), 1);
        QVERIFY(f.boxes->texts().isEmpty());
    }

    // While the picker is open, the settlements tab works inside it, so adding and cancelling
    // there must clean up as it does on the tab. ChooseSettlement() returns false because the
    // picker was rejected.
    void aSettlementAddedInThePickerAndCancelledGoesAgain() {
        QTimer::singleShot(0, frmPosels2, [] {
            frmPosels->tbAddClick();
            QCoreApplication::sendPostedEvents(frmPosels, WM_TAB_APPEND);
            QVERIFY(dm->adsPosels->isEditing());
            dm->adsPosels->cancel();
            frmPosels2->reject();
        });
        QVERIFY(!frmParcels->ChooseSettlement());
        QCOMPARE(count("Posels"), 4);
    }

    // The settlements tab's Excel import: offered under the region, a district or a city under the
    // region, never under one locality nor to the restricted user; a load through the import and
    // mapping dialogs adds the settlements with their municipalities, and the tab lists them.
    void settlementsAreLoadedFromAWorkbook() {
        frmLoadExcel = new TfrmLoadExcel(WndMain);
        SetUpLandExcelImport(*frmLoadExcel);
        frmRelationExcel = new TfrmRelationExcel(WndMain);
        // The two pointers are global while the windows belong to the main window. The guard
        // clears the pointers even when a check returns early, so no later test finds dialogs made
        // here.
        const auto forget = qScopeGuard([] {
            frmLoadExcel = nullptr;
            frmRelationExcel = nullptr;
        });
        // In order: the region, a district, a city directly under the region and a settlement.
        // Only the last is a single locality, under which there is nothing to load.
        const std::pair<const char*, bool> offered[] = {
            {"7600000000000", true}, {"7600100000000", true}, {"7600000100000", true}, {"7600100000100", false}};
        for (const auto& [code, enabled] : offered) {
            frmPosels->frmKLADR->SetKLADR(QString::fromLatin1(code));
            frmPosels->IdleUpdate();
            QVERIFY2(frmPosels->tbLoadExcel->isEnabled() == enabled, code);
        }
        frmPosels->frmKLADR->SetKLADR(QStringLiteral("7600000000000"));
        SettleProgramAccount(ProjectAccount::Restricted);
        frmPosels->IdleUpdate();
        QVERIFY(!frmPosels->tbLoadExcel->isEnabled());
        SettleProgramAccount(ProjectAccount::Administrator);
        frmPosels->IdleUpdate();

        // The load needs the address tree for its territory. The tree holds both codes used in the
        // workbook, each under its own district.
        frmTreeKLADR->BuildTree(std::vector<KladrEntry>{{"Ярославская обл", "7600000000000", {}, {}, "0"},
                                                        {"Первый р-н", "7600100000000", {}, {}, "0"},
                                                        {"Новое село", "7600100000500", {}, {}, "0"},
                                                        {"Второй р-н", "7600200000000", {}, {}, "0"},
                                                        {"Старое село", "7600200000600", {}, {}, "0"}});
        const QString book = f.dir.filePath(QStringLiteral("posels.xlsx"));
        {
            excel::SheetLayout layout;
            // A heading row and two data rows, in two columns. The enclosing block ends the
            // writer's life before the import opens the file.
            layout.RowCount = 3;
            layout.ColCount = 2;
            excel::XlsxSheetWriter writer(book, layout);
            const auto row = [&writer](int index, const char* mo, const char* code) {
                std::vector<excel::Cell> cells(2);
                cells[0].SetText(QString::fromUtf8(mo), -1);
                cells[1].SetText(QString::fromUtf8(code), -1);
                writer.WriteRow(index, cells);
            };
            row(0, "МО", "КЛАДР");
            // This code has eleven digits, without the closing 00, and is stored as the
            // thirteen-digit 7600100000500. Its municipality exists already and is found by name,
            // whereas the next row names a new one that the load has to create.
            row(1, "Город", "76001000005");
            row(2, "Новое МО", "7600200000600");
            writer.Finish();
        }
        QStringList protocol;
        QTimer::singleShot(0, frmLoadExcel, [&] {
            // A check that fails inside the timer returns from the lambda only. The guard then
            // closes the dialog, which would otherwise keep the test waiting for ever.
            const auto closer = qScopeGuard([] {
                if (frmLoadExcel->isVisible()) frmLoadExcel->reject();
            });
            QVERIFY(frmLoadExcel->windowTitle().endsWith(QStringLiteral("[Ярославская обл]")));
            QCOMPARE(frmLoadExcel->TerritoryMask, KLADRToLikeMask(u"7600000000000"));
            frmLoadExcel->edPath->setText(book);
            QVERIFY(frmLoadExcel->OpenPreview(book));
            // The mapping dialog opens within btFormLoadClick(), so its own timer is armed first
            // and fires once that inner dialog is running.
            QTimer::singleShot(0, frmRelationExcel, [] {
                // Picks one workbook column and one field and joins them. Columns must match
                // exactly, fields by their beginning; value(0) gives a null item when nothing is
                // found, so no pair is made from a wrong line.
                const auto pair = [](const QString& column, const QString& field) {
                    frmRelationExcel->lbExcel->setCurrentItem(
                        frmRelationExcel->lbExcel->findItems(column, Qt::MatchExactly).value(0));
                    frmRelationExcel->lbBase->setCurrentItem(
                        frmRelationExcel->lbBase->findItems(field, Qt::MatchStartsWith).value(0));
                    frmRelationExcel->btAddClick();
                };
                pair(QStringLiteral("МО"), QStringLiteral("Наименование муниципального образования"));
                pair(QStringLiteral("КЛАДР"), QStringLiteral("КЛАДР населенного пункта"));
                frmRelationExcel->bbOkClick();
                if (frmRelationExcel->isVisible()) frmRelationExcel->reject(); // a pair was missing
            });
            frmLoadExcel->btFormLoadClick();
            // Taken while the dialog still exists and is filled. The list is captured by
            // reference, which is sound because tbLoadExcelClick() returns only after the dialog
            // has closed.
            protocol = frmLoadExcel->ProtocolLines();
        });
        frmPosels->tbLoadExcelClick();
        QCOMPARE(protocol, QStringList({QStringLiteral("*** Загрузка файла: posels.xlsx"),
                                        QStringLiteral("Загружены 2 населенных пункта")}));
        QCOMPARE(f.scalar("SELECT MOs.Name FROM Posels JOIN MOs ON MOs.ID = MOsID WHERE KLADR = '7600100000500'")
                     .toString(),
                 QStringLiteral("Город"));
        // A municipality created by the load gets a rate for each entry of VRIs, just as one added
        // by hand does.
        QCOMPARE(count("Rates", "MOsID = (SELECT ID FROM MOs WHERE Name = 'Новое МО')"), count("VRIs"));
        // The tab lists them at once, the other tabs at their next showing.
        QCOMPARE(dm->adsPosels->recordCount(), 6);
        QVERIFY(dm->adsPosels->locate("KLADR", {QStringLiteral("7600200000600")}));
        QVERIFY(frmMOs->NeedsReload);
    }

    void theChartShowsTheRowsOfTheTab() {
        setBrowseMode(frmMOs, true);
        frmMOs->IdleUpdate();
        QVERIFY(frmMOs->tbGraph->isEnabled());
        // A start value no chart can give: if the timer never ran, the comparison with 4 would
        // fail. The four points are the four rows of the tab, Город counted twice.
        int points = -1;
        QTimer::singleShot(0, frmGraph, [&] {
            points = frmGraph->PointCount(0);
            frmGraph->reject();
        });
        frmMOs->tbGraphClick();
        QCOMPARE(frmGraph->DataSet, dm->adsMOs);
        QCOMPARE(points, 4);
        QCOMPARE(frmGraph->BottomAxisTitle(), QStringLiteral("Муниципальные образования (№ п/п)"));
    }

    // Every value mark of the chart is the text of its cell in the grid: Пустое's one plot has
    // the specific costs 6218.0149 and 1.0149, which the grid writes 6218,01 and 1,01.
    void chartMarksWriteWhatTheGridShows() {
        {
            // Two statements go through a connection of their own, closed at the end of the block,
            // before the tab reads the file. The costs fit the 100 m2: 6218.0149 x 100 = 621801.49
            // and 1.0149 x 100 = 101.49.
            db::Connection c(f.path);
            c.exec("INSERT INTO Posels (ID, MOsID, KLADR) VALUES (5, 3, '7600300000100');"
                   "INSERT INTO Parcels (ID, CadastralNo, CadastralNo2, Name, VRIsID, PoselsID, Area, SCCost,"
                   " NewSCCost, Cost, NewCost, Payer) VALUES (11, '76:03:0000001:0011', '76:03:0000001:0011',"
                   " 'Землепользование', 15, 5, 100, 6218.0149, 1.0149, 621801.49, 101.49, 1)");
        }
        setBrowseMode(frmMOs, true);
        frmGraph->DataSet = dm->adsMOs;
        frmGraph->resize(1000, 600);
        frmGraph->show();
        // The marks exist only once the chart has been drawn, so the window has to be really on
        // the screen. QTRY_VERIFY below waits for the drawing again after each change of series.
        QVERIFY(QTest::qWaitForWindowExposed(frmGraph));
        const auto closeChart = qScopeGuard([] { frmGraph->hide(); });
        const char* const fields[] = {"MinSCCost", "MinNewSCCost", "Sbor", "NewSbor"};
        // Each pair joins a choice in the chart with the place in fields where its two columns
        // start. Choice 4 reads MinSCCost and MinNewSCCost from 0, choice 0 reads Sbor and NewSbor
        // from 2; mark.set, 0 or 1, then selects the column and mark.category the row.
        for (const auto& [line, first] : {std::pair(4, 0), std::pair(0, 2)}) {
            frmGraph->SelectSeries(line);
            QTRY_VERIFY(!frmGraph->Marks().Shown().empty());
            QStringList texts;
            for (const BarMarks::Mark& mark : frmGraph->Marks().Shown()) {
                QCOMPARE(mark.text, gridText(frmMOs->Grid, mark.category, QString::fromLatin1(fields[first + mark.set])));
                texts << mark.text;
            }
            // Without this count the loop would also pass if some marks were left out. Пустое now
            // has a plot, so it has values to mark like the other three rows.
            QCOMPARE(int(frmGraph->Marks().Shown().size()), 8); // two for each of the four rows
            if (line == 4) QVERIFY2(texts.contains("6218,01") && texts.contains("1,01"), qPrintable(texts.join(u' ')));
        }
    }

    void thePickerBorrowsTheSettlementsTabAndGivesAPlotItsSettlement() {
        // Remembered because the picker does not build a list of its own: it takes the settlements
        // tab as its child and has to give it back to this parent.
        QWidget* home = frmPosels->parentWidget();
        QVERIFY(dm->adsParcels->locateKey(1));
        QTimer::singleShot(0, frmPosels2, [] {
            // A failed check must not leave the modal window waiting.
            const auto closer = qScopeGuard([] {
                if (frmPosels2->isVisible()) frmPosels2->reject();
            });
            QCOMPARE(frmPosels->parentWidget(), static_cast<QWidget*>(frmPosels2));
            QVERIFY(frmPosels->IsPickerMode());
            // In the picker the list is cut down for choosing: no totals label, and the sums from
            // column 4 on hidden.
            QCOMPARE(frmPosels->Grid->Footer.Cell(0, 0)->Text, QString());
            QVERIFY(frmPosels->Grid->GetColWidth(3) > 0);
            QCOMPARE(frmPosels->Grid->GetColWidth(4), -1);
            QVERIFY(dm->adsPosels->locateKey(3));
            // The double click is the choice: it takes settlement 3 and closes the picker, which
            // lets PickSettlement() below return.
            frmPosels->GridDblClick(frmPosels->Grid);
        });
        frmParcels->PickSettlement();
        QCOMPARE(frmPosels->parentWidget(), home);
        QVERIFY(!frmPosels->IsPickerMode());
        db::TDataSet& plots = *dm->adsParcels;
        // The chosen address is in the plot's row before anything is saved; the link PoselsID
        // changes in the file only with the post that follows.
        QCOMPARE(plots.fieldByName("KLADR")->asString(), QStringLiteral("7600200000300"));
        QVERIFY(plots.post() == db::TDataSet::Outcome::Aborted); // written back by the plots rule
        QCOMPARE(f.scalar("SELECT PoselsID FROM Parcels WHERE ID = 1").toInt(), 3);

        // Closed without a choice: the plot keeps its settlement.
        QVERIFY(plots.locateKey(2));
        QTimer::singleShot(0, frmPosels2, [] { frmPosels2->close(); });
        frmParcels->PickSettlement();
        // Closing the picker must not even open an edit on the plot, or a later move in the list
        // would post a change nobody made.
        QVERIFY(!plots.isEditing());
        QCOMPARE(f.scalar("SELECT PoselsID FROM Parcels WHERE ID = 2").toInt(), 1);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestTaxTabs)
#include "tst_tax_tabs.moc"
