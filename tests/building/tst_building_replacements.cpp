// What the find dialog's replacements do to the building program's figures, after the real
// start-up and opening of a project with rates and objects: an empty, blank or zero replacement
// of a number stores what clearing or typing it into the object's cell stores, so that no levy is
// lost to an empty deduction, cost or rate; and a replacement or an edit of a cost shows its new
// figures in every tab that sums the objects, when that tab is next shown.
#include "building/DataMode.h"
#include "building/WindowMain.h"
#include "building/formBuildings.h"
#include "building/formRates.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/AppMessageBox.h"

#include "tests/building/BuildingProgramRun.h"
#include "tests/building/RatesFixture.h"
#include "tests/fixtures/EnteredValues.h"
#include "tests/fixtures/FindDialogTyping.h"
#include "tests/fixtures/ShownFigures.h"

#include <QTest>
#include <QToolButton>

// On the rates and objects of AddSampleRegionRates (RatesFixture.h), each object at its own rate
// 0,5 %: object 1 in settlement 7600100000100 of municipality А (cost 500 000, specific cost
// 5000, area 100, deduction 5 m2, built 1990, ready 50 %): levy (500 000 - 5 x 5000) x 0,5 % =
// 2375; object 2 in 7600200100000 of Б (cost 200 000, specific cost 2000, area 100, deduction
// 10 m2): (200 000 - 10 x 2000) x 0,5 % = 900. Total 3275.
class TestBuildingReplacements : public QObject {
    Q_OBJECT

    ProgramRun m_run;
    int m_a = 0;

    static QString path() { return TDatabaseModule::DatabasePath(); }

    // Through the objects tab's find dialog (ReplaceAndClose).
    static QStringList replace(const QString& caption, const QString& find, const QString& replacement,
                               bool all) {
        ShowForm(WndMain, BuildingForm::Buildings);
        return ReplaceAndClose(frmBuildings->tbFind, caption, find, replacement, all, [] {
            return StoredValue(path(),
                               QStringLiteral("SELECT group_concat(quote(Area) || quote(SCCost) || quote(Cost) || "
                                              "quote(NewCost) || quote(Rate) || quote(Deduction) || "
                                              "quote(YearBuilt) || quote(DegreeReadiness)) FROM Buildings"),
                               {});
        });
    }

    // The levy a summing tab shows: its total, or the row whose keyField holds key.
    static QString shownLevy(BuildingForm form, const QString& keyField = {}, const QVariant& key = {}) {
        return ShownGridFigure(GridInBrowseMode(WndMain, form), "Sbor", keyField, key);
    }

    // Every summing tab's figures of municipality А and its settlement, and the total; the rates
    // tab on А's rates.
    static QStringList shownFigures() {
        return {shownLevy(BuildingForm::MOs, QStringLiteral("Name"), QStringLiteral("А-поселение")),
                shownLevy(BuildingForm::MOs),
                shownLevy(BuildingForm::Posels, QStringLiteral("KLADR"), QStringLiteral("7600100000100")),
                shownLevy(BuildingForm::Rates, QStringLiteral("VRIsNo"), 3),
                shownLevy(BuildingForm::Rates)};
    }

private Q_SLOTS:
    void initTestCase() {
        STEP(StartBuildingProgram(m_run, QStringLiteral("Замены"), [this](db::Connection& project) {
            m_a = AddSampleRegionRates(project);
            // As typed by a user, so that an object's row passes its rules when posted.
            project.execute(
                QStringLiteral("UPDATE Buildings SET CadastralNo2 = CadastralNo, ObjectTypeID = 3"));
            project.execute(QStringLiteral(
                "UPDATE Buildings SET Deduction = 5, YearBuilt = 1990, DegreeReadiness = 50 WHERE ID = 1"));
            project.execute(QStringLiteral("UPDATE Buildings SET Deduction = 10 WHERE ID = 2"));
        }));
    }

    void cleanupTestCase() { EndBuildingProgram(m_run); }

    // Each summing tab shown first, then object 1's cost replaced 500 000 -> 300 000 (levy
    // 275 000 x 0,5 % = 1375, total 2275), then typed into its cell as 400 000 (1875, total
    // 2775): every tab shows the figures of the stored objects when it is shown again.
    void summingTabsShowTheStoredObjectsAfterAWrite() {
        ShowForm(WndMain, BuildingForm::Rates);
        SelectMunicipality(m_a);
        QCOMPARE(shownFigures(), (QStringList{"2375", "3275", "2375", "2375", "2375"}));
        QCOMPARE(replace(QStringLiteral("КС действующая (руб.)"), QStringLiteral("500000"),
                         QStringLiteral("300000"), true),
                 QStringList{QStringLiteral("Поиск закончен! Произведена 1 замена.")});
        QCOMPARE(shownFigures(), (QStringList{"1375", "2275", "1375", "1375", "1375"}));

        ShowForm(WndMain, BuildingForm::Buildings);
        TVantDBGrid* grid =
            GridInEditModeAboveARow(WndMain, BuildingForm::Buildings, QStringLiteral("ID"), 1);
        const EnteredValue entered =
            EnterValueThenDown(grid, "Cost", Gesture::Typed, QStringLiteral("400000"));
        QVERIFY2(entered.entered, qPrintable(entered.editorText));
        QCOMPARE(entered.messages, QStringList());
        GridInBrowseMode(WndMain, BuildingForm::Buildings);
        QCOMPARE(shownFigures(), (QStringList{"1875", "2775", "1875", "1875", "1875"}));
    }

    // Object 2's deduction of 10 m2 replaced by nothing: the object is taxed on its whole cost,
    // 200 000 x 0,5 % = 1000, and the objects tab shows that levy.
    void aPayersLevyStaysAfterItsDeductionIsEmptied() {
        QCOMPARE(replace(QStringLiteral("Налоговый вычет (м2)"), QStringLiteral("10,0"), QString(), true),
                 QStringList{QStringLiteral("Поиск закончен! Произведена 1 замена.")});
        const QString deduction = QStringLiteral("SELECT ifnull(Deduction, 'NULL') FROM Buildings WHERE ID = 2");
        QCOMPARE(StoredValue(path(), deduction, {}).toString(), QStringLiteral("0"));
        QCOMPARE(shownLevy(BuildingForm::Buildings, QStringLiteral("ID"), 2), QStringLiteral("1000"));
    }

    // An empty, blank or zero replacement of object 1's numbers stores 0, as its cell does, by
    // either button.
    void anEmptyNumberIsStoredAsTheCellStoresIt_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("column");
        QTest::newRow("deduction, empty, all") << "Налоговый вычет (м2)" << "5,0" << "" << true << "Deduction";
        QTest::newRow("specific cost, empty, one") << "УПКС действующий (руб./м2)" << "5000" << "" << false << "SCCost";
        QTest::newRow("area, blank, all") << "Площадь (м2)" << "100,00" << "   " << true << "Area";
        QTest::newRow("planned cost, 0, one") << "КС планируемая (руб.)" << "600000" << "0" << false << "NewCost";
        QTest::newRow("year, empty, all") << "Год завершения строительства" << "1990" << "" << true << "YearBuilt";
        QTest::newRow("readiness, blank, one") << "Степень готовности (%)" << "50" << " " << false << "DegreeReadiness";
        QTest::newRow("rate, empty, all") << "Ставка налога действующая (%)" << "0,50" << "" << true << "Rate";
    }
    void anEmptyNumberIsStoredAsTheCellStoresIt() {
        QFETCH(QString, caption);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(bool, all);
        QFETCH(QString, column);
        // Only the end of the search is told, no refusal.
        const QStringList messages = replace(caption, find, replacement, all);
        for (const QString& message : messages)
            QVERIFY2(message.startsWith(QStringLiteral("Поиск закончен!")), qPrintable(message));
        const QString stored = QStringLiteral("SELECT ifnull(%1, 'NULL') FROM Buildings WHERE ID = 1").arg(column);
        QCOMPARE(StoredValue(path(), stored, {}).toString(), QStringLiteral("0"));
    }

};

QTEST_MAIN(TestBuildingReplacements)
#include "tst_building_replacements.moc"
