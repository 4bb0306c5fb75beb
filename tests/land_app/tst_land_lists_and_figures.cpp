// What the land program's grids take from their lists and show of their figures, after the real
// start-up and opening of a project with plots: a text typed or pasted into a column chosen from
// a list names its item whatever the blanks around it or its letter case, and the file then
// holds the list's own spelling; a figure wider than its column shows the mark "###" in its cell
// and its footer cell, and their hints give the whole figure.
#include "land/WndMain.h"
#include "common/grid/VantDBGrid.h"

#include "tests/fixtures/CellLists.h"
#include "tests/fixtures/ColumnChoices.h"
#include "tests/fixtures/EnteredValues.h"
#include "tests/fixtures/ShownFigures.h"
#include "tests/land_app/LandProgramRun.h"
#include "tests/land_tabs/LandTabFixture.h"

#include <QTest>
#include <QToolButton>

// On the project of kLandTabFixtureSql (LandTabFixture.h): plot 1 "Землепользование" of
// settlement 1 in municipality "Город", a payer; plot 2 in "Район".
class TestLandListsAndFigures : public QObject {
    Q_OBJECT

    ProgramRun m_run;

private Q_SLOTS:
    void initTestCase() {
        STEP(StartLandProgram(m_run, QStringLiteral("Списки"), [](db::Connection& project) {
            project.exec(QString::fromUtf8(kLandTabFixtureSql));
            // Figures as a list or a workbook may bring them: plot 1 a cost of 15 digits before
            // the 2 decimals of the cost column (15 characters wide), plot 2 an area of 14
            // before the 2 of the area column (14 characters) and a cost of 10^23, so that at
            // 0,3 % its levy, and with it the total, has 21 digits under the municipalities'
            // levy column of 16.
            project.execute(QStringLiteral("UPDATE Parcels SET Cost = 987654321098765 WHERE ID = 1"));
            project.execute(QStringLiteral("UPDATE Parcels SET Area = 98765432109876.5, Cost = 1E23 WHERE ID = 2"));
        }));
    }

    void cleanupTestCase() { EndLandProgram(m_run); }

    // Plot 1's name and payer mark, each typed or pasted: the text names its item however it is
    // spelt, and the item's own spelling is stored.
    void listTextsNameTheirItems_data() {
        AddEnteredValueColumns();
        const QString name = QStringLiteral("SELECT Name FROM Parcels WHERE ID = ?");
        const QString payer = QStringLiteral("SELECT Payer FROM Parcels WHERE ID = ?");
        const QStringList id{QStringLiteral("ID")};
        const int pasted = int(Gesture::Pasted), typed = int(Gesture::Typed);
        const int plots = int(LandForm::Parcels);
        QTest::newRow("name with a blank after it, typed")
            << plots << "ParcelsName" << name << id << typed << "Обособленный участок " << ""
            << QVariant(QStringLiteral("Обособленный участок"));
        QTest::newRow("name in lower case with blanks, pasted")
            << plots << "ParcelsName" << name << id << pasted << " единое землепользование " << ""
            << QVariant(QStringLiteral("Единое землепользование"));
        QTest::newRow("name of no item, pasted")
            << plots << "ParcelsName" << name << id << pasted << "Участок"
            << "Значение «Участок» отсутствует в списке: «Наименование» выбирается из списка" << QVariant();
        QTest::newRow("payer mark with blanks, pasted")
            << plots << "Payer" << payer << id << pasted << " нет " << "" << QVariant(0);
    }
    void listTextsNameTheirItems() {
        CheckEnteredValueOfTheRow([](int form) {
            ShowForm(WndMain, LandForm(form));
            return GridInEditModeAboveARow(WndMain, LandForm(form), QStringLiteral("ID"), 1);
        });
    }

    // Settlement 1's municipality typed in capitals with a blank: "Район" is stored. (Down does
    // not leave the settlement's row in this tab, whatever is typed; only what is stored counts.)
    void municipalityTextNamesItsItem() {
        ShowForm(WndMain, LandForm::Posels);
        TVantDBGrid* grid = GridInEditModeAboveARow(WndMain, LandForm::Posels, QStringLiteral("ID"), 1);
        const EnteredValue entered = EnterValueThenDown(grid, "Name", Gesture::Typed, QStringLiteral("РАЙОН "));
        QVERIFY(entered.entered);
        QCOMPARE(entered.messages, QStringList());
        QCOMPARE(StoredValue(TDatabaseModule::DatabasePath(),
                             QStringLiteral("SELECT m.Name FROM Posels p JOIN MOs m ON m.ID = p.MOsID WHERE p.ID = 1"), {})
                     .toString(),
                 QStringLiteral("Район"));
    }

    // Plot 2's figures in the plots tab: a figure too wide for its column shows "###", its hint
    // the whole figure; one that fits shows itself and has no hint.
    void figuresWiderThanTheirColumnShowTheMark_data() {
        AddRecordFigureColumns();
        QTest::newRow("cost of 15 digits") << 1 << "PCost" << "###" << "987654321098765,00";
        QTest::newRow("cost of 24 digits") << 2 << "PCost" << "###" << "100000000000000000000000,00";
        QTest::newRow("area") << 2 << "Area" << "###" << "98765432109876,50";
        QTest::newRow("specific cost that fits") << 2 << "PSCCost" << "200,00" << "";
    }
    void figuresWiderThanTheirColumnShowTheMark() {
        CheckRecordFigureOfTheRow(GridInBrowseMode(WndMain, LandForm::Parcels));
    }

    // The municipalities tab in browse mode: "Район"'s levy of 3·10^20 and the total (with
    // "Город"'s levy of about 1,5·10^13) are too wide; the planned total fits.
    void totalWiderThanItsColumnShowsTheMark() {
        TVantDBGrid* grid = GridInBrowseMode(WndMain, LandForm::MOs);
        const QString total = grid->Footer.Cell(GridColumnOf(grid, "Sbor"), 0)->Text;
        QVERIFY2(total.size() == 21 && total.startsWith(QStringLiteral("3000000")), qPrintable(total));
        CheckShownFigure(ShownFooterCell(grid, "Sbor"), QStringLiteral("###"), total);
        const QString planned = grid->Footer.Cell(GridColumnOf(grid, "NewSbor"), 0)->Text;
        CheckShownFigure(ShownFooterCell(grid, "NewSbor"), planned, QString());
        QVERIFY(grid->GetDataSource()->locate(QStringLiteral("Name"), {QStringLiteral("Район")}));
        CheckShownFigure(ShownRecordCell(grid, "Sbor"), QStringLiteral("###"), QStringLiteral("300000000000000000000"));
    }
    // A tax tab's names hidden through the chooser in browse mode: edit mode, which exists to
    // edit them, shows them and hides the rest; browse mode after it shows the user's choice
    // again, also after another tab was shown, and the chooser's ticks match the screen.
    void editModeShowsTheNamesTheChooserHid_data() {
        QTest::addColumn<int>("form");
        QTest::addColumn<QStringList>("unticked");
        QTest::addColumn<QStringList>("editing");  // the fields shown in edit mode
        QTest::addColumn<QStringList>("browsing"); // the fields shown in browse mode
        const QStringList sums{"Sbor", "NewSbor", "ChangeRub", "ChangeRaz"};
        QTest::newRow("municipalities") << int(LandForm::MOs) << QStringList{"Наименование"}
                                        << QStringList{"No", "Name"} << QStringList{"No"} + sums;
        QTest::newRow("settlements")
            << int(LandForm::Posels)
            << QStringList{"Наименование населенного пункта", "КЛАДР населенного пункта",
                           "Наименование муниципального образования"}
            << QStringList{"No", "KLADRAddress", "KLADR", "Name"} << QStringList{"No"} + sums;
        QTest::newRow("rates of the district's use kind")
            << int(LandForm::Rates)
            << QStringList{"Наименование вида использования", "Ставка земельного налога, %, действующая",
                           "Ставка земельного налога, %, планируемая"}
            << QStringList{"VRIsNo", "Name", "Rate", "NewRate"}
            << QStringList{"VRIsNo", "Sbor", "NewSbor", "Dolya", "NewDolya", "ChangeRub", "ChangeRaz"};
        QTest::newRow("municipalities, a sum") << int(LandForm::MOs) << QStringList{"Изменение потенциала, раз."}
                                               << QStringList{"No", "Name"}
                                               << QStringList{"No", "Name", "Sbor", "NewSbor", "ChangeRub"};
    }
    void editModeShowsTheNamesTheChooserHid() {
        QFETCH(int, form);
        QFETCH(QStringList, unticked);
        QFETCH(QStringList, editing);
        QFETCH(QStringList, browsing);
        // "Район" keeps its settlement whatever the cases before did.
        ShowForm(WndMain, LandForm::Rates);
        ChooseRatesOfCategory3(2);
        CheckModesAfterTheChooser(WndMain, LandForm(form), LandForm::Parcels, unticked, editing, browsing);
    }

    // The plots' columns computed from the rates, which browse mode alone shows.
    void computedColumnsComeBackWithBrowseMode() {
        CheckComputedColumnsComeBackWithBrowseMode(
            WndMain, LandForm::Parcels, LandForm::MOs,
            {"ChangeCost", "PRate", "PNewRate", "PSbor", "PNewSbor", "ChangeRub"}, QStringLiteral("PSbor"),
            QStringLiteral("Потенциал cбора ЗН действующий (руб.)"), QStringLiteral("Note"),
            QStringLiteral("Примечание"));
    }

    // Settlement 1's municipality list, opened with F4 in its cell: under the cell where the
    // screen leaves room for it, above it where the cell stands near the screen's lower edge, and
    // whole on the screen either way.
    void aCellListOpensWholeOnTheScreen_data() {
        QTest::addColumn<int>("roomBelow");
        QTest::addColumn<bool>("above");
        QTest::newRow("near the lower edge") << 30 << true;
        QTest::newRow("with room below") << 300 << false;
    }
    void aCellListOpensWholeOnTheScreen() {
        QFETCH(int, roomBelow);
        QFETCH(bool, above);
        ShowForm(WndMain, LandForm::Posels);
        TVantDBGrid* grid = GridInEditModeAboveARow(WndMain, LandForm::Posels, QStringLiteral("ID"), 1);
        CheckCellListPlace(OpenCellListWithRoomBelow(grid, "Name", roomBelow), above);
    }
};

QTEST_MAIN(TestLandListsAndFigures)
#include "tst_land_lists_and_figures.moc"
