// What the find dialog's replacements do to the land program's figures, after the real start-up
// and opening of a project with plots and rates: a replacement of a plot's number is refused
// where the plot's cell refuses it, in the cell's words, and otherwise stores what the cell
// stores; and a replacement or an edit of a cost shows its new figures in every tab that sums the
// plots, when that tab is next shown.
#include "common/grid/VantDBGrid.h"
#include "common/ui/AppMessageBox.h"
#include "land/WndMain.h"
#include "land/formParcels.h"

#include "tests/fixtures/EnteredValues.h"
#include "tests/fixtures/FindDialogTyping.h"
#include "tests/fixtures/ShownFigures.h"
#include "tests/land_app/LandProgramRun.h"
#include "tests/land_tabs/LandTabFixture.h"

#include <QTest>
#include <QToolButton>

// On the project of kLandTabFixtureSql (LandTabFixture.h): the levies of "Город" 30 000 (plots 1
// and 4, 1 000 000 at 1,5 % each, all in settlement 1 and use kind 15 of category 3), of "Район"
// 6000 (plot 2); total 36 000.
class TestLandReplacements : public QObject {
    Q_OBJECT

    ProgramRun m_run;

    static QString path() { return TDatabaseModule::DatabasePath(); }

    // Through the plots tab's find dialog (ReplaceAndClose).
    static QStringList replace(const QString& caption, const QString& find, const QString& replacement,
                               bool all) {
        ShowForm(WndMain, LandForm::Parcels);
        return ReplaceAndClose(frmParcels->tbFind, caption, find, replacement, all, [] {
            return StoredValue(
                path(), QStringLiteral("SELECT group_concat(quote(Area) || quote(Cost) || quote(NewCost)) FROM Parcels"),
                {});
        });
    }

    // The levy a summing tab shows: its total, or the row whose keyField holds key.
    static QString shownLevy(LandForm form, const QString& keyField = {}, const QVariant& key = {}) {
        return ShownGridFigure(GridInBrowseMode(WndMain, form), "Sbor", keyField, key);
    }

    // Every summing tab's figures of "Город" and its settlement, and the total; the rates tab on
    // the town's rates of category 3.
    static QStringList shownFigures() {
        return {shownLevy(LandForm::MOs, QStringLiteral("Name"), QStringLiteral("Город")),
                shownLevy(LandForm::MOs),
                shownLevy(LandForm::Posels, QStringLiteral("ID"), 1),
                shownLevy(LandForm::Rates, QStringLiteral("VRIsID"), 15),
                shownLevy(LandForm::Rates)};
    }

private Q_SLOTS:
    void initTestCase() {
        STEP(StartLandProgram(m_run, QStringLiteral("Замены"), [](db::Connection& project) {
            project.exec(QString::fromUtf8(kLandTabFixtureSql));
        }));
    }

    void cleanupTestCase() { EndLandProgram(m_run); }

    // Each summing tab shown first, then the current cost 1 000 000 of plots 1, 4 and 5 replaced
    // by 2 000 000 (plots 1 and 4 pay 30 000 each: "Город" 60 000, total 66 000), then plot 1's
    // typed into its cell as 3 000 000 (45 000: "Город" 75 000, total 81 000): every tab shows
    // the figures of the stored plots when it is shown again.
    void summingTabsShowTheStoredPlotsAfterAWrite() {
        ShowForm(WndMain, LandForm::Rates);
        ChooseTownRatesOfCategory3();
        QCOMPARE(shownFigures(), (QStringList{"30000", "36000", "30000", "30000", "30000"}));
        QCOMPARE(replace(QStringLiteral("КС ЗУ действующая (руб.)"), QStringLiteral("1000000"),
                         QStringLiteral("2000000"), true),
                 QStringList{QStringLiteral("Поиск закончен! Произведены 3 замены.")});
        QCOMPARE(shownFigures(), (QStringList{"60000", "66000", "60000", "60000", "60000"}));

        ShowForm(WndMain, LandForm::Parcels);
        TVantDBGrid* grid = GridInEditModeAboveARow(WndMain, LandForm::Parcels, QStringLiteral("ID"), 1);
        const EnteredValue entered =
            EnterValueThenDown(grid, "PCost", Gesture::Typed, QStringLiteral("3000000"));
        QVERIFY2(entered.entered, qPrintable(entered.editorText));
        QCOMPARE(entered.messages, QStringList());
        GridInBrowseMode(WndMain, LandForm::Parcels);
        QCOMPARE(shownFigures(), (QStringList{"75000", "81000", "75000", "75000", "75000"}));
    }

    // Plot 1's area (10 000) and planned cost (1 500 000) replaced by either button: an empty,
    // blank or zero area is refused in the words of its cell before anything is written, and the
    // area stays; a cost the cell may leave empty is stored empty.
    void aReplacementIsRefusedOrStoredAsTheCellDoes_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        const QString area = QStringLiteral("Площадь ЗУ (м2)");
        const QString fill = QStringLiteral("Заполните поле \"Площадь ЗУ\"!");
        const QString wrong = QStringLiteral("Введите правильно площадь участка!");
        QTest::newRow("area, empty, all") << area << "10000,00" << "" << true << fill << "Area" << "10000";
        QTest::newRow("area, empty, one") << area << "10000,00" << "" << false << fill << "Area" << "10000";
        QTest::newRow("area, blank, all") << area << "10000,00" << "  " << true << fill << "Area" << "10000";
        QTest::newRow("area, 0, one") << area << "10000,00" << "0" << false << wrong << "Area" << "10000";
        QTest::newRow("area, 0, all") << area << "10000,00" << "0,00" << true << wrong << "Area" << "10000";
        QTest::newRow("planned cost, empty, all") << "КС ЗУ планируемая (руб.)" << "1500000" << "" << true
                                                  << "Поиск закончен! Произведена 1 замена." << "NewCost" << "NULL";
    }
    void aReplacementIsRefusedOrStoredAsTheCellDoes() {
        QFETCH(QString, caption);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(bool, all);
        QFETCH(QString, message);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QCOMPARE(replace(caption, find, replacement, all), QStringList{message});
        const QString read = QStringLiteral("SELECT ifnull(%1, 'NULL') FROM Parcels WHERE ID = 1").arg(column);
        QCOMPARE(StoredValue(path(), read, {}).toString(), stored);
    }
};

QTEST_MAIN(TestLandReplacements)
#include "tst_land_replacements.moc"
