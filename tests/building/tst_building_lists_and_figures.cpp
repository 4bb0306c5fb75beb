// What the building program's grids take from their lists and show of their figures, after the
// real start-up and opening of a project with rates and objects: a text typed or pasted into a
// column chosen from a list names its item whatever the blanks around it, its letter case or its
// "ё", and the file then holds the list's own spelling; a figure wider than its column shows
// the mark "###" in its cell and its footer cell, and their hints give the whole figure.
#include "building/WindowMain.h"
#include "building/formPosels.h"
#include "common/db/DataSet.h"
#include "common/grid/VantDBGrid.h"
#include "common/grid/VantFooterView.h"

#include "tests/building/BuildingProgramRun.h"
#include "tests/building/RatesFixture.h"
#include "tests/fixtures/CellLists.h"
#include "tests/fixtures/ColumnChoices.h"
#include "tests/fixtures/EnteredValues.h"
#include "tests/fixtures/ShownFigures.h"

#include <QTest>
#include <QToolButton>

// On the rates and objects of AddSampleRegionRates (RatesFixture.h): object 1 in municipality
// "А-поселение", object 2 in "Б-поселение", both buildings (kind 3).
class TestBuildingListsAndFigures : public QObject {
    Q_OBJECT

    ProgramRun m_run;

private Q_SLOTS:
    void initTestCase() {
        STEP(StartBuildingProgram(m_run, QStringLiteral("Списки"), [](db::Connection& project) {
            AddSampleRegionRates(project);
            // As typed by a user, so that an object's row passes its rules when posted.
            project.execute(QStringLiteral("UPDATE Buildings SET CadastralNo2 = CadastralNo, ObjectTypeID = 3"));
            // Figures as a list or a workbook may bring them: object 1 a cost of 15 digits
            // before the 4 decimals of the cost column (15 characters wide), object 2 an area of
            // 14 before the 2 of the area column (12 characters) and a cost of 10^23, so that at
            // 0,5 % its levy, and with it the total, has 21 digits under the municipalities'
            // levy column of 20.
            project.execute(QStringLiteral("UPDATE Buildings SET Cost = 987654321098765 WHERE ID = 1"));
            project.execute(QStringLiteral("UPDATE Buildings SET Cost = 1E23, Area = 98765432109876.5 WHERE ID = 2"));
        }));
    }

    void cleanupTestCase() { EndBuildingProgram(m_run); }

    // Object 1's kind, its payer mark and its settlement's municipality, each typed or pasted:
    // the text names its item however it is spelt, and the item's own spelling is stored.
    void listTextsNameTheirItems_data() {
        AddEnteredValueColumns();
        const QString kind = QStringLiteral(
            "SELECT t.ObjectTypeName FROM Buildings b JOIN ObjectTypes t ON t.ID = b.ObjectTypeID WHERE b.ID = ?");
        const QString payer = QStringLiteral("SELECT Payer FROM Buildings WHERE ID = ?");
        const QString municipality =
            QStringLiteral("SELECT m.Name FROM Posels p JOIN MOs m ON m.ID = p.MOsID WHERE p.KLADR = ?");
        const QStringList id{QStringLiteral("ID")};
        const int pasted = int(Gesture::Pasted), typed = int(Gesture::Typed);
        const int objects = int(BuildingForm::Buildings), settlements = int(BuildingForm::Posels);
        const QString premises = QStringLiteral("Помещение");
        const QString uncompleted = QStringLiteral("Объект незавершённого строительства");
        QTest::newRow("kind with a blank after it, typed")
            << objects << "ObjectTypeName" << kind << id << typed << "Помещение " << "" << QVariant(premises);
        QTest::newRow("kind in lower case, pasted")
            << objects << "ObjectTypeName" << kind << id << pasted << "помещение" << "" << QVariant(premises);
        QTest::newRow("kind written with е, typed")
            << objects << "ObjectTypeName" << kind << id << typed << "объект незавершенного строительства" << ""
            << QVariant(uncompleted);
        QTest::newRow("kind written with ё in capitals and blanks, pasted")
            << objects << "ObjectTypeName" << kind << id << pasted << " ОБЪЕКТ НЕЗАВЕРШЁННОГО СТРОИТЕЛЬСТВА "
            << "" << QVariant(uncompleted);
        QTest::newRow("kind of no item, pasted")
            << objects << "ObjectTypeName" << kind << id << pasted << "Помещения" 
            << "Значение «Помещения» отсутствует в списке: «Вид объекта недвижимости» выбирается из списка"
            << QVariant();
        QTest::newRow("payer mark with blanks, pasted")
            << objects << "Payer" << payer << id << pasted << " нет " << "" << QVariant(0);
        QTest::newRow("municipality in lower case with a blank, typed")
            << settlements << "Name" << municipality << QStringList{"KLADR"} << typed << "б-поселение " << ""
            << QVariant(QStringLiteral("Б-поселение"));
    }
    void listTextsNameTheirItems() {
        // Object 1, or the settlement of municipality А.
        CheckEnteredValueOfTheRow([](int form) {
            ShowForm(WndMain, BuildingForm(form));
            if (BuildingForm(form) == BuildingForm::Posels)
                return GridInEditModeAboveARow(WndMain, BuildingForm::Posels, QStringLiteral("KLADR"),
                                               QStringLiteral("7600100000100"));
            return GridInEditModeAboveARow(WndMain, BuildingForm(form), QStringLiteral("ID"), 1);
        });
    }

    // Object 2's figures in the objects tab, and the area total of the municipalities tab in
    // browse mode: a figure too wide for its column shows "###", its hint the whole figure; one
    // that fits shows itself and has no hint.
    void figuresWiderThanTheirColumnShowTheMark_data() {
        AddRecordFigureColumns();
        QTest::newRow("cost of 15 digits") << 1 << "Cost" << "###" << "987654321098765,0000";
        QTest::newRow("cost of 24 digits") << 2 << "Cost" << "###" << "100000000000000000000000,0000";
        QTest::newRow("area") << 2 << "Area" << "###" << "98765432109876,50";
        QTest::newRow("specific cost that fits") << 2 << "SCCost" << "2000,0000" << "";
    }
    void figuresWiderThanTheirColumnShowTheMark() {
        CheckRecordFigureOfTheRow(GridInBrowseMode(WndMain, BuildingForm::Buildings));
    }

    // The municipalities' levies: Б's 5·10^20 and the total (А's levy is lost in the 15 digits
    // a figure keeps) are too wide; the planned total fits.
    void totalWiderThanItsColumnShowsTheMark() {
        TVantDBGrid* grid = GridInBrowseMode(WndMain, BuildingForm::MOs);
        const QString wide = QStringLiteral("500000000000000000000");
        QCOMPARE(grid->Footer.Cell(GridColumnOf(grid, "Sbor"), 0)->Text, wide);
        CheckShownFigure(ShownFooterCell(grid, "Sbor"), QStringLiteral("###"), wide);
        const QString planned = grid->Footer.Cell(GridColumnOf(grid, "NewSbor"), 0)->Text;
        QVERIFY2(planned.size() == 4, qPrintable(planned));
        CheckShownFigure(ShownFooterCell(grid, "NewSbor"), planned, QString());
        QVERIFY(grid->GetDataSource()->locate(QStringLiteral("Name"), {QStringLiteral("Б-поселение")}));
        CheckShownFigure(ShownRecordCell(grid, "Sbor"), QStringLiteral("###"), wide);
    }
    // A sum column of a tax tab hidden through the chooser in browse mode: edit mode shows the
    // names alone, and browse mode after it shows the user's choice again, also after another tab
    // was shown, the chooser's ticks matching the screen. (The chooser lists the sums only.)
    void editModeShowsTheNamesAfterTheChooser_data() {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("unticked");
        QTest::addColumn<QStringList>("editing");  // the fields shown in edit mode
        QTest::addColumn<QStringList>("browsing"); // the fields shown in browse mode
        QTest::newRow("municipalities") << int(BuildingForm::MOs) << "Изменение потенциала, раз."
                                        << QStringList{"No", "Name"}
                                        << QStringList{"No", "Name", "Sbor", "NewSbor", "ChangeRub"};
        QTest::newRow("settlements") << int(BuildingForm::Posels) << "Потенциал сбора налога, руб., действующий"
                                     << QStringList{"No", "KLADRAddress", "KLADR", "Name"}
                                     << QStringList{"No", "KLADRAddress", "KLADR", "Name", "NewSbor", "ChangeRub",
                                                    "ChangeRaz"};
        QTest::newRow("rates of municipality 1")
            << int(BuildingForm::Rates) << "Доля налога, %, действующая"
            << QStringList{"VRIsNo", "Name", "Rate", "NewRate"}
            << QStringList{"VRIsNo", "Name", "Rate", "NewRate", "Sbor", "NewSbor", "NewDolya", "ChangeRub", "ChangeRaz"};
    }
    void editModeShowsTheNamesAfterTheChooser() {
        QFETCH(int, form);
        QFETCH(QString, unticked);
        QFETCH(QStringList, editing);
        QFETCH(QStringList, browsing);
        SelectMunicipality(1);
        CheckModesAfterTheChooser(WndMain, BuildingForm(form), BuildingForm::Buildings, {unticked}, editing,
                                  browsing);
    }

    // The objects' columns computed by the browse query, which browse mode alone shows.
    void computedColumnsComeBackWithBrowseMode() {
        CheckComputedColumnsComeBackWithBrowseMode(WndMain, BuildingForm::Buildings, BuildingForm::MOs,
                                                   {"ChangeCost", "Sbor", "NewSbor", "ChangeRub"},
                                                   QStringLiteral("Sbor"),
                                                   QStringLiteral("Потенциал cбора действующий (руб.)"),
                                                   QStringLiteral("Note"), QStringLiteral("Примечание"));
    }

    // A cell's list opened with F4: object 1's kind (a lookup list) and the municipality of
    // settlement 7600100000100 (a pick list). Under the cell where the screen leaves room for it,
    // above it where the cell stands near the screen's lower edge, and whole on the screen either
    // way.
    void aCellListOpensWholeOnTheScreen_data() {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("roomBelow");
        QTest::addColumn<bool>("above");
        const int objects = int(BuildingForm::Buildings), settlements = int(BuildingForm::Posels);
        QTest::newRow("an object's kind, near the lower edge") << objects << "ObjectTypeName" << 30 << true;
        QTest::newRow("an object's kind, with room below") << objects << "ObjectTypeName" << 300 << false;
        QTest::newRow("a settlement's municipality, near the lower edge") << settlements << "Name" << 30 << true;
        QTest::newRow("a settlement's municipality, with room below") << settlements << "Name" << 300 << false;
    }
    void aCellListOpensWholeOnTheScreen() {
        QFETCH(int, form);
        QFETCH(QString, field);
        QFETCH(int, roomBelow);
        QFETCH(bool, above);
        ShowForm(WndMain, BuildingForm(form));
        TVantDBGrid* grid =
            BuildingForm(form) == BuildingForm::Posels
                ? GridInEditModeAboveARow(WndMain, BuildingForm::Posels, QStringLiteral("KLADR"),
                                          QStringLiteral("7600100000100"))
                : GridInEditModeAboveARow(WndMain, BuildingForm::Buildings, QStringLiteral("ID"), 1);
        CheckCellListPlace(OpenCellListWithRoomBelow(grid, field.toLatin1().constData(), roomBelow), above);
    }

    // A new settlement's address is chosen in the tree its cell's button opens: the new row waits
    // for the choice while the tree has the focus, and takes the address clicked; the settlements
    // there were keep theirs. (Last: it adds a settlement.)
    void aNewSettlementTakesTheAddressChosenInItsTree() {
        const QString chosen = QStringLiteral("7601700000300");
        ShowForm(WndMain, BuildingForm::Posels);
        db::TDataSet* ds = frmPosels->Grid->GetDataSource();
        const auto codes = [&] {
            return ds->connection()
                ->scalar(QStringLiteral("SELECT group_concat(KLADR, ' ') FROM (SELECT KLADR FROM Posels ORDER BY rowid)"))
                .toString()
                .split(u' ');
        };
        const QStringList before = codes();
        QVERIFY(frmPosels->tbAdd->isEnabled());
        frmPosels->tbAdd->click();
        QCOMPARE(ds->state(), db::TDataSet::State::Insert);
        STEP(ClickTheCellButton(frmPosels->Grid, "KLADRAddress"));
        QCOMPARE(ds->state(), db::TDataSet::State::Insert);
        STEP(ClickTheTreeAddress(chosen));
        QTRY_VERIFY(!frmTreeKLADR->isVisible());
        QCOMPARE(ds->state(), db::TDataSet::State::Insert);
        QCOMPARE(ds->fieldByName(QStringLiteral("KLADR"))->asString(), chosen);
        ds->fieldByName(QStringLiteral("MOsID"))->setValue(
            ds->connection()->scalar(QStringLiteral("SELECT MIN(ID) FROM MOs")));
        QVERIFY(frmPosels->CanLeave());
        QCOMPARE(codes(), before + QStringList{chosen});
    }
};

QTEST_MAIN(TestBuildingListsAndFigures)
#include "tst_building_lists_and_figures.moc"
