// Every way into a cell of the land program's grids, after its real start-up and the real opening
// of a project with plots, land users' soils and rates: a click, a second click, Tab or a click
// into an open editor offers the whole text, which typing or a paste replaces; a double-click
// (also on a cell the view cuts) or F2 puts the caret where asked and typing inserts there; once
// typed, a click places the caret and a paste goes in there. Every way of pasting (Ctrl+V,
// Shift+Insert, the context menu, a middle-click on an X server) drops a spreadsheet cell's line
// break, and an emptied clipboard changes nothing. What the user meant is what is stored. In
// browse mode the plots tab's double-click still opens the card.
#include "common/db/Connection.h"
#include "common/grid/VantDBGrid.h"
#include "common/kladr/frameKLADR.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/FileChooser.h"
#include "land/DataMode.h"
#include "land/Function.h"
#include "land/WndMain.h"
#include "land/formParcelCard.h"
#include "land/formParcels.h"
#include "land/formRates.h"
#include "land/formZorPochvy.h"
#include "land/frameCategory.h"
#include "common/dialogs/frameMO.h"

#include "tests/fixtures/GridGestures.h"
#include "tests/fixtures/GridPasting.h"
#include "tests/land_app/LandProgramRun.h"
#include "tests/land_tabs/SoilTabsFixture.h"
#include "tests/ui/ProgramDrivers.h"

#include <QClipboard>
#include <QComboBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

enum class Tab { Plots, Soils, Rates };

struct Cell {
    TVantDBGrid* grid;
    db::TDataSet* rows;
    const char* keyField;
    QVariant key;
    QString storedSql; // the cell's stored value, the key bound
};

} // namespace

Q_DECLARE_METATYPE(Tab)
Q_DECLARE_METATYPE(Gesture)

class TestLandGridEntry : public QObject {
    Q_OBJECT

    ProgramRun m_run;

    // The tab in edit mode, on the record of the cell.
    Cell OpenCell(Tab tab, const QVariant& key) {
        switch (tab) {
        case Tab::Plots:
            ShowForm(WndMain, LandForm::Parcels);
            if (!frmParcels->IsEditMode()) {
                frmParcels->tbEdit->setChecked(true);
                frmParcels->tbEditClick();
            }
            return {frmParcels->Grid, dm->adsParcels, "ID", key, {}};
        case Tab::Soils:
            ShowForm(WndMain, LandForm::ZorPochvy);
            if (!frmZorPochvy->tbEdit->isChecked()) {
                frmZorPochvy->tbEdit->setChecked(true);
                frmZorPochvy->tbEditClick();
            }
            return {frmZorPochvy->Grid, dm->adsZorPochvy, "ID", key,
                    QStringLiteral("SELECT Area FROM ZorPochvy WHERE ID = ?")};
        case Tab::Rates:
            ShowForm(WndMain, LandForm::Rates);
            // The town's rates of the category, as its municipality and category are chosen.
            ChooseTownRatesOfCategory3();
            if (!frmRates->IsEditMode()) {
                frmRates->tbEdit->setChecked(true);
                frmRates->tbEditClick();
            }
            return {frmRates->Grid, dm->adsRates, "VRIsNo", key,
                    QStringLiteral("SELECT Rate FROM Rates WHERE MOsID = 1 AND VRIsID = "
                                   "(SELECT ID FROM VRIs WHERE CategoryID = 3 AND \"No\" = ?)")};
        }
        return {};
    }

    // The tab of the cell in edit mode on the cell's record, its value before the case in `before`.
    Cell OpenCellOfRecord(Tab tab, const QVariant& key, const QString& field, QVariant* before) {
        m_run.RestartBoxes();
        const Cell cell = OpenCell(tab, key);
        if (!cell.grid || !cell.rows->active() || !cell.rows->locate(QString::fromLatin1(cell.keyField), {key}))
            return {};
        *before = cell.rows->fieldByName(field)->value();
        return cell;
    }

    // A move posts the edit, with no message; the file holds `stored`.
    void PostAndCheckStored(const Cell& cell, const QString& field, const QVariant& stored) {
        LeaveRecordToPost(cell.grid);
        QVERIFY(PostGridEdit(cell.grid));
        QCOMPARE(m_run.boxes->texts(), QStringList());
        // The plots' name column shows the file's Name.
        const QString column = field == u"ParcelsName" ? QStringLiteral("Name") : field;
        const QString sql = cell.storedSql.isEmpty()
                                ? QStringLiteral("SELECT %1 FROM Parcels WHERE ID = ?").arg(column)
                                : cell.storedSql;
        QCOMPARE(db::Connection(dm->DatabasePath()).scalar(sql, {cell.key}), stored);
    }

    // The fixture's value back, for the next case.
    static void PutBack(const Cell& cell, const QString& field, const QVariant& before) {
        if (cell.grid->EditorVisible()) QTest::keyClick(cell.grid->Editor()->LineEdit(), Qt::Key_Escape);
        cell.rows->cancel();
        QVERIFY(cell.rows->locate(QString::fromLatin1(cell.keyField), {cell.key}));
        cell.rows->edit();
        cell.rows->fieldByName(field)->setValue(before);
        QVERIFY(PostGridEdit(cell.grid));
    }

    // The columns of a table of pastes: into the cell of `field` on the record `key` of `tab`, its
    // editor opened by a click and `typed` typed first, `clip` is pasted by `way` (a middle-click
    // aimed before character `caret`); the editor then shows `shown` and the file holds `stored`.
    static void AddPasteColumns() {
        QTest::addColumn<Tab>("tab");
        QTest::addColumn<QVariant>("key");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<PasteWay>("way");
        QTest::addColumn<QString>("clip"); // null: the clipboard emptied
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QVariant>("stored");
    }
    static void AddPasteRow(const char* name, Tab tab, int key, const char* field, const char* typed, PasteWay way,
                            const QString& clip, int caret, const char* shown, const QVariant& stored) {
        QTest::newRow(name) << tab << QVariant(key) << QString::fromLatin1(field) << QString::fromUtf8(typed) << way
                            << clip << caret << QString::fromUtf8(shown) << stored;
    }
    void CheckPasteOfTheRow() {
        QFETCH(Tab, tab);
        QFETCH(QVariant, key);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(PasteWay, way);
        QFETCH(QString, clip);
        QFETCH(int, caret);
        QFETCH(QString, shown);
        QFETCH(QVariant, stored);
        QVariant before;
        const Cell cell = OpenCellOfRecord(tab, key, field, &before);
        QVERIFY(cell.grid);
        const QByteArray name = field.toLatin1();
        QVERIFY(!EnterCellByGesture(cell.grid, name.constData(), Gesture::Click, -1, typed).startsWith(u'<'));
        QCOMPARE(PasteIntoOpenEditor(cell.grid, way, clip, caret), shown);
        PostAndCheckStored(cell, field, stored);
        PutBack(cell, field, before);
    }

private Q_SLOTS:
    // A new project made through the program, filled behind its back with the tab fixtures'
    // rows, and opened again from the recent list. Plots 8 to 20 (10000 m2) fill the plots tab
    // beyond the bottom of its view.
    void initTestCase() {
        STEP(StartLandProgram(m_run, QStringLiteral("Ввод"), [](db::Connection& project) {
            project.exec(QString::fromUtf8(kLandTabFixtureSql) + QString::fromUtf8(kSoilTabsFixtureSql));
            project.exec(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 8 UNION ALL SELECT i + 1 FROM n WHERE i < 20)"
                " INSERT INTO Parcels (ID, CadastralNo, CadastralNo2, Name, VRIsID, PoselsID, Area, SCCost, NewSCCost,"
                " Cost, NewCost, Payer) SELECT i, printf('76:01:0000002:%04d', i), printf('76:01:0000002:%04d', i),"
                " 'Землепользование', 15, 1, 10000, 100, 100, 1000000, 1000000, 1 FROM n"));
        }));
    }

    void cleanupTestCase() { EndLandProgram(m_run); }

    // Each case starts from the text the fixture gives the cell and ends with a move, which posts.
    void whatTheGestureMeansIsStored_data() {
        QTest::addColumn<Tab>("tab");
        QTest::addColumn<QVariant>("key");
        QTest::addColumn<QString>("field");
        QTest::addColumn<Gesture>("gesture");
        QTest::addColumn<int>("caret"); // the character a click aims before
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // the editor's text after the typing
        QTest::addColumn<QVariant>("stored");
        const auto row = [](const char* name, Tab tab, int key, const char* field, Gesture gesture, int caret,
                            const char* typed, const char* shown, const QVariant& stored) {
            QTest::newRow(name) << tab << QVariant(key) << QString::fromLatin1(field) << gesture << caret
                                << QString::fromUtf8(typed) << QString::fromUtf8(shown) << stored;
        };
        // Plots 1, 2, 4 and 5 have 10000 m2 ("10000,00"); plot 1 the note "первый".
        row("plots area: click", Tab::Plots, 2, "Area", Gesture::Click, -1, "7", "7", 7.0);
        row("plots area: double-click in the integer part", Tab::Plots, 4, "Area", Gesture::DoubleClick, 2,
            "777", "10777000,00", 10777000.0);
        row("plots area: F2", Tab::Plots, 5, "Area", Gesture::F2, -1, "\b1", "10000,01", 10000.01);
        row("plots note: double-click in the word", Tab::Plots, 1, "Note", Gesture::DoubleClick, 2, "X",
            "пеXрвый", QStringLiteral("пеXрвый"));
        row("plots note: typed, then a click", Tab::Plots, 2, "Note", Gesture::TypeThenClick, 1, "ab|c", "acb",
            QStringLiteral("acb"));
        // Land users' soil 1: 10,4 ha ("10,40").
        row("soils area: double-click after the comma", Tab::Soils, 1, "Area", Gesture::DoubleClick, 3, "7",
            "10,740", 10.74);
        row("soils area: Tab", Tab::Soils, 1, "Area", Gesture::Tab, -1, "7", "7", 7.0);
        // The town's rate of segment 3: 1,50.
        row("rates: a second click", Tab::Rates, 3, "Rate", Gesture::SecondClick, 3, "4", "4", 4.0);
        row("rates: double-click before the comma", Tab::Rates, 3, "Rate", Gesture::DoubleClick, 1, "2", "12,50",
            12.5);
        row("rates: double-click into the open editor", Tab::Rates, 3, "Rate", Gesture::DoubleClickOpen, 1, "\b3",
            "3,50", 3.5);
        row("rates: a click into the open editor", Tab::Rates, 3, "Rate", Gesture::ClickOpen, 3, "2", "2", 2.0);
    }
    void whatTheGestureMeansIsStored() {
        QFETCH(Tab, tab);
        QFETCH(QVariant, key);
        QFETCH(QString, field);
        QFETCH(Gesture, gesture);
        QFETCH(int, caret);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QVariant, stored);
        const Cell cell = OpenCell(tab, key);
        QVERIFY(cell.grid && cell.rows->active());
        QVERIFY(cell.rows->locate(QString::fromLatin1(cell.keyField), {key}));
        const QVariant before = cell.rows->fieldByName(field)->value();
        const QByteArray name = field.toLatin1();

        QCOMPARE(EnterCellByGesture(cell.grid, name.constData(), gesture, caret, typed), shown);
        PostAndCheckStored(cell, field, stored);
        PutBack(cell, field, before);
    }

    // Every way of pasting: what the clipboard holds replaces the text the editor offers, as
    // typing does, without a spreadsheet cell's line break and the blanks around it; once the
    // user typed, it goes in at the caret; an emptied clipboard, or one of blanks, changes nothing.
    void aPasteStoresTheCellsTextOrChangesNothing_data() {
        AddPasteColumns();
        const QString emptied;
        // The town's rate of segment 3: 1,50; plot 2: 10000 m2, the name "Землепользование".
        AddPasteRow("rates, Ctrl+V of an emptied clipboard", Tab::Rates, 3, "Rate", "", PasteWay::CtrlV, emptied, -1,
                    "1,50", 1.5);
        AddPasteRow("plots area, Ctrl+V of an emptied clipboard", Tab::Plots, 2, "Area", "", PasteWay::CtrlV,
                    emptied, -1, "10000,00", 10000.0);
        AddPasteRow("rates, Shift+Insert of blanks and a line break", Tab::Rates, 3, "Rate", "",
                    PasteWay::ShiftInsert, QStringLiteral(" \t\r\n"), -1, "1,50", 1.5);
        AddPasteRow("rates, the menu's paste of a spreadsheet cell", Tab::Rates, 3, "Rate", "",
                    PasteWay::ContextMenu, QStringLiteral("0,75\r\n"), -1, "0,75", 0.75);
        AddPasteRow("rates, Shift+Insert of a spreadsheet cell", Tab::Rates, 3, "Rate", "", PasteWay::ShiftInsert,
                    QStringLiteral("0,25\n"), -1, "0,25", 0.25);
        AddPasteRow("plots name from a list, Ctrl+V of a spreadsheet cell", Tab::Plots, 2, "ParcelsName", "",
                    PasteWay::CtrlV, QStringLiteral("Обособленный участок\n"), -1, "Обособленный участок",
                    QStringLiteral("Обособленный участок"));
        AddPasteRow("plots note, Ctrl+V of a cell with blanks around", Tab::Plots, 2, "Note", "", PasteWay::CtrlV,
                    QStringLiteral("  второй\t\n"), -1, "второй", QStringLiteral("второй"));
        // Land users' soil 1: 10,4 ha.
        AddPasteRow("soils area, typed, then the menu's paste", Tab::Soils, 1, "Area", "1", PasteWay::ContextMenu,
                    QStringLiteral("5\n"), -1, "15", 15.0);
    }
    void aPasteStoresTheCellsTextOrChangesNothing() { CheckPasteOfTheRow(); }

    // A middle-click pastes the X selection by the same rules; after typing, at the pointer.
    void aMiddleClickPastesTheSelection_data() {
        AddPasteColumns();
        AddPasteRow("rates, the offered text", Tab::Rates, 3, "Rate", "", PasteWay::MiddleClick,
                    QStringLiteral("0,75"), 1, "0,75", 0.75);
        AddPasteRow("plots area, the offered text, a spreadsheet cell", Tab::Plots, 4, "Area", "",
                    PasteWay::MiddleClick, QStringLiteral("7\n"), 2, "7", 7.0);
        AddPasteRow("rates, an emptied selection", Tab::Rates, 3, "Rate", "", PasteWay::MiddleClick, QString(), 1,
                    "1,50", 1.5);
        AddPasteRow("soils area, typed, then a middle-click before the typed digit", Tab::Soils, 1, "Area", "12",
                    PasteWay::MiddleClick, QStringLiteral("3"), 1, "132", 132.0);
    }
    void aMiddleClickPastesTheSelection() {
        if (!HasXSelection()) QSKIP(kNoXSelection);
        CheckPasteOfTheRow();
    }

    // A double-click on a cell the view cuts opens its editor with the caret where it points;
    // in edit mode the plots tab's card does not open.
    void aDoubleClickOnACutCellOpensItsEditor_data() {
        AddCutCellColumns<Tab>();
        // Plot 19: 10000 m2 ("10000,00"); plot 1: the note "первый".
        QTest::newRow("plots area, cut below") << Tab::Plots << QVariant(19) << "Area" << CutEdge::Bottom << 2
                                               << "7" << "107000,00" << QVariant(107000.0);
        QTest::newRow("plots note, cut on the right") << Tab::Plots << QVariant(1) << "Note" << CutEdge::Right << 2
                                                      << "X" << "пеXрвый" << QVariant(QStringLiteral("пеXрвый"));
    }
    void aDoubleClickOnACutCellOpensItsEditor() {
        QFETCH(Tab, tab);
        QFETCH(QVariant, key);
        QFETCH(QString, field);
        QFETCH(QVariant, stored);
        QVariant before;
        const Cell cell = OpenCellOfRecord(tab, key, field, &before);
        QVERIFY(cell.grid);
        ModalDriver<TfrmParcelCard> card([](TfrmParcelCard* dialog, int) { dialog->reject(); });
        STEP(CheckCutCellDoubleClickOfTheRow(cell.grid));
        QCOMPARE(card.calls, 0);
        PostAndCheckStored(cell, field, stored);
        PutBack(cell, field, before);
    }

    // Browse mode: the plots tab's double-click is its card.
    void aDoubleClickOnAPlotInBrowseModeOpensItsCard() {
        ShowForm(WndMain, LandForm::Parcels);
        if (frmParcels->IsEditMode()) {
            frmParcels->tbEdit->setChecked(false);
            frmParcels->tbEditClick();
        }
        TVantDBGrid* grid = frmParcels->Grid;
        QVERIFY(ShowGridPage(grid));
        grid->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(grid->window()));
        const int col = GridColumnOf(grid, "Area");
        const QRect rect = grid->View()->visualRect(grid->Model()->index(1, col));
        ModalDriver<TfrmParcelCard> card([](TfrmParcelCard* dialog, int) { dialog->reject(); });
        DoubleClickInWindow(grid->window(), grid->View()->viewport()->mapTo(grid->window(), rect.center()));
        QCOMPARE(card.calls, 1);
        QVERIFY(!grid->EditorVisible());
    }
};

QTEST_MAIN(TestLandGridEntry)
#include "tst_land_grid_entry.moc"
