// The cost indicators tab over SoilTabsFixture.h: the query and grid of each category, delete all
// with its question, and the restricted mode.
#include "tests/fixtures/AdministratorSession.h"
#include "SoilTabsFixture.h"

#include "common/grid/VantDBGrid.h"

#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace {

// Indicators of categories 3 (two territories) and 2 (one).
const char* const kIndicatorsSql =
    "INSERT INTO Dictionary (ID, CategoryID, KLADR, Address, Name, Min1, Av1, Max1, Av14, Av15) VALUES"
    " (1, 3, '7600100000000', 'Первый р-н', '76:01:0000001', 1, 2, 3, 14, 15),"
    " (2, 3, '7600200000000', 'Второй р-н', '76:02:0000001', 4, 5, 6, 14, 15),"
    " (3, 2, '7600100000000', 'Первый р-н', 'СОД', 7, 8, 9, 14, 15);";

// The value has no alpha byte, because it is compared directly with the grid's FontColor.
// qRgb(255, 0, 0) would give 0xFFFF0000 and never match.
constexpr QRgb kRed = 0xFF0000;

} // namespace

// Each test runs against a program and database made anew by init(), so a test that deletes rows
// or changes the grid leaves nothing behind for the next. The tests work through the program's
// global forms and check the result both in the open dataset and directly in the database.
class TestDictionary : public QObject {
    Q_OBJECT

    SoilTabsFixture f;

    // Calls the tab's handler directly after setting the frame, so the tests do not rely on the
    // frame announcing a change made from code.
    void chooseCategory(int category) {
        frmDictionary->frmCategory->SetCategoryID(category);
        frmDictionary->CategoryChanged();
    }

private Q_SLOTS:
    // The fixture must start first, since it provides the database path. The rows go in through a
    // temporary connection that closes at the end of the statement. The tab shows them because
    // every test chooses a category, and so queries again, before it reads anything.
    void init() {
        f.start();
        db::Connection(f.path).exec(QString::fromUtf8(kIndicatorsSql));
    }
    void cleanup() { f.stop(); }

    // Categories 1, 4 and 6 have no indicators among the inserted rows, so their rows check the
    // layout of an empty grid.
    void eachCategoryShowsItsIndicatorsAndColumns_data() {
        QTest::addColumn<int>("category");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QString>("nameTitle"); // empty: the name column is hidden
        QTest::addColumn<QString>("addressTitle");
        QTest::addColumn<QRgb>("minColour");
        QTest::newRow("1: minimum in red") << 1 << QList<qint64>{} << QString()
                                           << QStringLiteral("Регион/Район/Город") << kRed;
        QTest::newRow("2: the name of the gardening association")
            << 2 << QList<qint64>{3} << QStringLiteral("Наименование СОД") << QStringLiteral("Регион/Район/Город")
            << QRgb(0);
        QTest::newRow("3: the block number in three lines")
            << 3 << QList<qint64>{1, 2} << QStringLiteral("Кадастровый\r\nномер\r\nквартала")
            << QStringLiteral("Регион/Район/Город") << QRgb(0);
        QTest::newRow("4: minimum in red") << 4 << QList<qint64>{} << QString()
                                           << QStringLiteral("Регион/Район/Город") << kRed;
        QTest::newRow("6: the forestry and the region")
            << 6 << QList<qint64>{} << QStringLiteral("Наименование лесхоза") << QStringLiteral("Регион") << QRgb(0);
        // With no category chosen the list is empty, but the grid keeps its columns, with the name
        // hidden and the minimum in the ordinary colour.
        QTest::newRow("none chosen") << -1 << QList<qint64>{} << QString() << QStringLiteral("Регион/Район/Город")
                                     << QRgb(0);
    }
    void eachCategoryShowsItsIndicatorsAndColumns() {
        QFETCH(int, category);
        QFETCH(QList<qint64>, ids);
        QFETCH(QString, nameTitle);
        QFETCH(QString, addressTitle);
        QFETCH(QRgb, minColour);
        chooseCategory(category);
        QCOMPARE(frmDictionary->CategoryID, category);
        QCOMPARE(SoilTabsFixture::idsOf(*dm->adsDictionary), ids);
        TVantDBGrid* grid = frmDictionary->Grid;
        QCOMPARE(grid->objectName(), QStringLiteral("DBDictionary"));
        // Three leading columns, then 17 segments of minimum, average and maximum: 3 + 17 * 3 =
        // 54. Segment n therefore starts at column 3 + 3 * (n - 1), which gives 42 for segment 14.
        QCOMPARE(grid->GetColCount(), 54);
        QCOMPARE(grid->Column(1).Field.GetTitle(), addressTitle);
        QCOMPARE(grid->GetColWidth(2) > 0, !nameTitle.isEmpty());
        if (!nameTitle.isEmpty()) QCOMPARE(grid->Column(2).Field.GetTitle(), nameTitle);
        // Segments 1 to 14 are shown, 15 to 17 never.
        QCOMPARE(grid->GetHeaderCell(3 + 3 * 13, 0)->Text, QStringLiteral("14 сегмент"));
        QVERIFY(grid->GetColWidth(3 + 3 * 13 + 2) > 0);
        // Columns 45 to 53. Segment 15 stays hidden even though the inserted rows hold a value in
        // Av15, so hiding does not depend on the data.
        for (int col = 3 + 3 * 14; col < 54; ++col)
            QCOMPARE(grid->GetColWidth(col), -1);
        QCOMPARE(grid->Column(4).Field.GetTitle(), QStringLiteral("Среднее"));
        QCOMPARE(grid->GetHeaderCell(3, 1)->FontColor, minColour);
        // The average is red in every category, while the minimum is red in categories 1 and 4
        // only and the maximum in none.
        QCOMPARE(grid->GetHeaderCell(4, 1)->FontColor, kRed);
        QCOMPARE(grid->GetHeaderCell(5, 1)->FontColor, QRgb(0));
        // Header row 2 numbers the visible columns.
        QCOMPARE(grid->GetHeaderCell(3, 2)->Text, nameTitle.isEmpty() ? QStringLiteral("03") : QStringLiteral("04"));
        // Only categories 2 and 3 have rows, and both show the name, so the cursor is expected on
        // column 2.
        if (!ids.isEmpty()) QCOMPARE(grid->Col(), nameTitle.isEmpty() ? 3 : 2);
    }

    void deleteAllRemovesOnlyTheChosenCategory() {
        chooseCategory(3);
        // The prepared No serves the first question only. The second click gets the boxes' usual
        // answer, which lets the deletion go through.
        f.boxes->Answer(AppMsg::No);
        frmDictionary->tbDeleteClick(frmDictionary->tbDelete);
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM Dictionary")).toInt(), 3);
        frmDictionary->tbDeleteClick(frmDictionary->tbDelete);
        QCOMPARE(f.boxes->texts(),
                 QStringList(2, QStringLiteral("Вы действительно хотите удалить все показатели?")));
        // This 3 is the ID of the category 2 row, not a count: rows 1 and 2 of category 3 are
        // gone.
        QCOMPARE(f.scalar(QStringLiteral("SELECT GROUP_CONCAT(ID) FROM Dictionary")).toString(), QStringLiteral("3"));
        QCOMPARE(dm->adsDictionary->recordCount(), 0);
    }

    // A bar too narrow for its commands offers those it cannot show in its "»" menu, by their
    // hints and enabled as their buttons are; choosing one there runs the command.
    void commandsOutOfSightAreOfferedInTheBarsMenu() {
        // The window has to be shown, because the bar moves buttons into its menu only when it is
        // really laid out.
        WndMain->show();
        WndMain->PageControl->setCurrentWidget(WndMain->tsDictionary);
        chooseCategory(3);
        frmDictionary->IdleUpdate();
        QToolBar* bar = frmDictionary->ToolBar;
        // Leaves room for the category frame and 40 pixels more, too little for the command
        // buttons. The new layout comes later through the event loop, hence the retrying check
        // below.
        bar->setMaximumWidth(frmDictionary->frmCategory->minimumSizeHint().width() + 40);
        QTRY_VERIFY(!frmDictionary->tbLoadExcel->isVisible());
        // This is the object name Qt itself gives to the extension button of a QToolBar; there is
        // no public accessor for it.
        auto* extension = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(extension && extension->isVisible() && extension->isEnabled());
        // Reads the menu anew at each call, so the same lambda shows the state before and after
        // the change of account.
        const auto items = [&] {
            QStringList shown;
            for (const QAction* action : extension->menu()->actions())
                shown << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (недоступна)"));
            return shown;
        };
        QCOMPARE(items(), (QStringList{"Загрузить данные из Excel", "Удалить все данные", "Выгрузить данные в XML"}));

        f.boxes->Answer(AppMsg::No);
        extension->menu()->actions().at(1)->trigger();
        QCOMPARE(f.boxes->texts(), QStringList{QStringLiteral("Вы действительно хотите удалить все показатели?")});

        // The account is restricted only while IdleUpdate() sets the buttons, then restored at
        // once. The disabled delete item triggered below must thus be stopped by its own state,
        // not by a check of the account, and the number of questions stays at 1.
        SettleProgramAccount(ProjectAccount::Restricted);
        frmDictionary->IdleUpdate();
        SettleProgramAccount(ProjectAccount::Administrator);
        QCOMPARE(items(), (QStringList{"Загрузить данные из Excel (недоступна)", "Удалить все данные (недоступна)",
                                       "Выгрузить данные в XML"}));
        extension->menu()->actions().at(1)->trigger();
        QCOMPARE(f.boxes->texts().size(), 1);
    }

    void commandsFollowTheRowsAndTheLogin() {
        chooseCategory(3);
        frmDictionary->IdleUpdate();
        QVERIFY(frmDictionary->tbDelete->isEnabled());
        QVERIFY(frmDictionary->tbSaveXML->isEnabled());
        chooseCategory(1);
        frmDictionary->IdleUpdate();
        QVERIFY(!frmDictionary->tbDelete->isEnabled());
        QVERIFY(!frmDictionary->tbSaveXML->isEnabled());

        // A restricted user exports but deletes nothing.
        chooseCategory(3);
        SettleProgramAccount(ProjectAccount::Restricted);
        frmDictionary->IdleUpdate();
        QVERIFY(!frmDictionary->tbDelete->isEnabled());
        QVERIFY(frmDictionary->tbSaveXML->isEnabled());
        // Calling the handler directly passes by the disabled button. The handler must refuse by
        // itself, before it even asks its question.
        frmDictionary->tbDeleteClick(frmDictionary->tbDelete);
        QVERIFY(f.boxes->shown().isEmpty());
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM Dictionary")).toInt(), 3);
    }
};

// Supplies main() with a QApplication, which the forms need. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestDictionary)
#include "tst_dictionary.moc"
