// Every way into a cell of the land program's grids, after its real start-up and the real opening
// of a project with plots, land users' soils and rates: a click, a second click, Tab or a click
// into an open editor offers the whole text, which typing or a paste replaces; a double-click
// (also on a cell the view cuts) or F2 puts the caret where asked and typing inserts there; once
// typed, a click places the caret and a paste goes in there. Every way of pasting (Ctrl+V,
// Shift+Insert, the context menu, a middle-click on an X server) drops a spreadsheet cell's line
// break, and an emptied clipboard changes nothing. What the user meant is what is stored. In
// browse mode the plots tab's double-click still opens the card. A real box over an edited cell (a
// refused key or paste, the delete question, the record's rules refusing a move) is the only one to
// show and leaves the cell edited.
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
#include "tests/fixtures/GridRefusals.h"
#include "tests/land_app/LandProgramRun.h"
#include "tests/land_tabs/SoilTabsFixture.h"
#include "tests/ui/ProgramDrivers.h"

#include <QClipboard>
#include <QComboBox>
#include <QScopeGuard>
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
Q_DECLARE_METATYPE(CellGesture)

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
        QVERIFY(
            !EnterCellByGesture(cell.grid, name.constData(), CellGesture::Click, -1, typed).startsWith(u'<'));
        QCOMPARE(PasteIntoOpenEditor(cell.grid, way, clip, caret), shown);
        PostAndCheckStored(cell, field, stored);
        PutBack(cell, field, before);
    }

    // The grid of the tab `form` in edit mode on a record with one below it; the rates tab on the
    // town's rates of category 3.
    TVantDBGrid* EditingGrid(LandForm form) {
        m_run.RestartBoxes();
        ShowForm(WndMain, form);
        if (form == LandForm::Rates) ChooseTownRatesOfCategory3();
        return GridInEditModeAboveARow(WndMain, form);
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
        QTest::addColumn<CellGesture>("gesture");
        QTest::addColumn<int>("caret"); // the character a click aims before
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // the editor's text after the typing
        QTest::addColumn<QVariant>("stored");
        const auto row = [](const char* name, Tab tab, int key, const char* field, CellGesture gesture,
                            int caret, const char* typed, const char* shown, const QVariant& stored) {
            QTest::newRow(name) << tab << QVariant(key) << QString::fromLatin1(field) << gesture << caret
                                << QString::fromUtf8(typed) << QString::fromUtf8(shown) << stored;
        };
        // Plots 1, 2, 4 and 5 have 10000 m2 ("10000,00"); plot 1 the note "первый".
        row("plots area: click", Tab::Plots, 2, "Area", CellGesture::Click, -1, "7", "7", 7.0);
        row("plots area: double-click in the integer part", Tab::Plots, 4, "Area", CellGesture::DoubleClick,
            2, "777", "10777000,00", 10777000.0);
        row("plots area: F2", Tab::Plots, 5, "Area", CellGesture::F2, -1, "\b1", "10000,01", 10000.01);
        row("plots note: double-click in the word", Tab::Plots, 1, "Note", CellGesture::DoubleClick, 2, "X",
            "пеXрвый", QStringLiteral("пеXрвый"));
        row("plots note: typed, then a click", Tab::Plots, 2, "Note", CellGesture::TypeThenClick, 1, "ab|c",
            "acb", QStringLiteral("acb"));
        // Land users' soil 1: 10,4 ha ("10,40").
        row("soils area: double-click after the comma", Tab::Soils, 1, "Area", CellGesture::DoubleClick, 3,
            "7", "10,740", 10.74);
        row("soils area: Tab", Tab::Soils, 1, "Area", CellGesture::Tab, -1, "7", "7", 7.0);
        // The town's rate of segment 3: 1,50.
        row("rates: a second click", Tab::Rates, 3, "Rate", CellGesture::SecondClick, 3, "4", "4", 4.0);
        row("rates: double-click before the comma", Tab::Rates, 3, "Rate", CellGesture::DoubleClick, 1, "2",
            "12,50", 12.5);
        row("rates: double-click into the open editor", Tab::Rates, 3, "Rate", CellGesture::DoubleClickOpen,
            1, "\b3", "3,50", 3.5);
        row("rates: a click into the open editor", Tab::Rates, 3, "Rate", CellGesture::ClickOpen, 3, "2", "2",
            2.0);
    }
    void whatTheGestureMeansIsStored() {
        QFETCH(Tab, tab);
        QFETCH(QVariant, key);
        QFETCH(QString, field);
        QFETCH(CellGesture, gesture);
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

    // A box that shows while a cell is edited takes the focus, which is not the user leaving the
    // cell: exactly the box of what was refused shows, and after it the cell is still edited,
    // holding the text before the refused key (or the refused paste), with nothing of it written.
    // «-5» and «-,5» go into every column that takes no negative number.
    void aBoxOverTheEditorLeavesTheCellEdited_data() {
        AddBoxOverEditorColumns();
        const int maxRates = int(LandForm::MaxRates), rates = int(LandForm::Rates);
        const int soils = int(LandForm::RegPochvy), usersSoils = int(LandForm::ZorPochvy);
        const int plots = int(LandForm::Parcels);
        AddNegativeRows(maxRates, "Rate", QStringLiteral("Ставка земельного налога, %. действующая"), true);
        AddNegativeRows(maxRates, "NewRate", QStringLiteral("Ставка земельного налога, %. планируемая"), true);
        AddNegativeRows(rates, "Rate", QStringLiteral("Ставка земельного налога, %. действующая"), true);
        AddNegativeRows(rates, "NewRate", QStringLiteral("Ставка земельного налога, %. планируемая"), true);
        AddNegativeRows(soils, "PercentG", QStringLiteral("Содержание гумуса (%)"), true);
        AddNegativeRows(soils, "HeightG", QStringLiteral("Мощность гумусового горизонта (см)"), false);
        AddNegativeRows(soils, "PercentGl", QStringLiteral("Содержание глины (%)"), false);
        AddNegativeRows(soils, "ZI", QStringLiteral("Затраты на известкование руб./га"), true);
        AddNegativeRows(soils, "ZO", QStringLiteral("Затраты на эксплуатацию осушительных систем (руб./га)"), true);
        AddNegativeRows(usersSoils, "Area", QStringLiteral("Почвенные разности. Площадь га"), true);
        AddNegativeRows(plots, "Area", QStringLiteral("Площадь ЗУ (м2)"), true);
        AddNegativeRows(plots, "PSCCost", QStringLiteral("УПКС ЗУ действующий (руб./м2)"), true);
        AddNegativeRows(plots, "PNewSCCost", QStringLiteral("УПКС ЗУ планируемый (руб./м2)"), true);
        // A whole number from 0 to 255: a negative one is out of its range, as is one beyond 255.
        const QString zor = QStringLiteral("Значение «%1» вне допустимого диапазона от 0 до 255 (поле «Почвенные "
                                           "разности. ЗОР»)");
        QTest::newRow("ZOR: -5") << usersSoils << "ZOR" << CellEntryWay::Typed << "-5" << AfterEntry::Nothing
                                 << zor.arg(u"-5") << "-";
        QTest::newRow("ZOR: beyond its range") << usersSoils << "ZOR" << CellEntryWay::Typed << "256"
                                               << AfterEntry::Nothing << zor.arg(u"256") << "25";
        QTest::newRow("plots segment: beyond its range")
            << plots << "SegmentNo" << CellEntryWay::Typed << "2147483648" << AfterEntry::Nothing
            << "Значение «2147483648» вне допустимого диапазона от -2147483648 до 2147483647 (поле «Сегментация "
               "объектов недвижимости. Номер сегмента»)"
            << "214748364";
        QTest::newRow("plots area: a refused paste, then Down")
            << plots << "Area" << CellEntryWay::Pasted << "-5" << AfterEntry::Down
            << "«-5»: в поле «Площадь ЗУ (м2)» не допускается отрицательное число" << "-5";
        // A number the record's rules refuse when the move posts it: the editor keeps it and the focus.
        QTest::newRow("plots segment: refused by the row, then Down")
            << plots << "SegmentNo" << CellEntryWay::Typed << "-5" << AfterEntry::Down
            << "Введите правильно номер сегмента!" << "-5";
        QTest::newRow("plots area: Ctrl+Delete over a sign, answered No")
            << plots << "Area" << CellEntryWay::Typed << "-" << AfterEntry::CtrlDelete << "Удалить текущую запись?"
            << "-";
    }
    void aBoxOverTheEditorLeavesTheCellEdited() {
        QFETCH(int, form);
        CheckBoxOverEditorOfTheRow(EditingGrid(LandForm(form)));
    }

    // Leaving the cell for real after the box (a click on the tab's list of land users) still
    // judges what it holds: a sign alone is refused, the editor keeping it and the focus; a number
    // is written, and posted with the record.
    void aRealLeaveAfterTheBoxJudgesTheCell_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("kept"); // the editor's text after the leave
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("a sign left") << "-5"
                                     << QStringList{QStringLiteral("«-5»: в поле «Площадь ЗУ (м2)» не допускается "
                                                                   "отрицательное число"),
                                                    QStringLiteral("«-» не является числом (поле «Площадь ЗУ (м2)»)")}
                                     << "-" << QVariant();
        QTest::newRow("a number left")
            << "12-" << QStringList{QStringLiteral("«12-» не является числом (поле «Площадь ЗУ (м2)»)")} << "12"
            << QVariant(12.0);
    }
    void aRealLeaveAfterTheBoxJudgesTheCell() {
        QFETCH(QString, typed);
        QFETCH(QStringList, boxes);
        QFETCH(QString, kept);
        QFETCH(QVariant, stored);
        TVantDBGrid* grid = EditingGrid(LandForm::Parcels);
        db::TDataSet* plots = dm->adsParcels;
        const Cell cell{grid, plots, "ID", plots->fieldByName("ID")->value(), {}};
        const QVariant before = plots->fieldByName("Area")->value();
        const auto putBack = qScopeGuard([&] { PutBack(cell, QStringLiteral("Area"), before); });
        QVERIFY(!EnterCellByGesture(grid, "Area", CellGesture::Click, -1, {}).startsWith(u'<'));
        QLineEdit* edit = grid->Editor()->LineEdit();
        QWidget* window = grid->window();
        RealMessageBoxes shown;
        TypeWhereFocused(typed);
        QVERIFY(GiveFocusBack(window));
        QCOMPARE(QApplication::focusWidget(), edit);
        // The list opens on the click: closed again, it keeps the focus.
        QComboBox* users = frmParcels->cbZors;
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, users->mapTo(window, users->rect().center()));
        QVERIFY(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 1000));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QVERIFY(GiveFocusBack(window));
        QCOMPARE(shown.texts, boxes);
        QCOMPARE(shown.unfocused, QStringList());
        QCOMPARE(QApplication::focusWidget(), stored.isValid() ? static_cast<QWidget*>(users) : edit);
        QCOMPARE(edit->text(), kept);
        QCOMPARE(plots->fieldByName("Area")->value(), stored.isValid() ? stored : before);
        if (!stored.isValid()) return;
        QVERIFY(PostGridEdit(grid));
        QCOMPARE(db::Connection(dm->DatabasePath()).scalar(QStringLiteral("SELECT Area FROM Parcels WHERE ID = ?"),
                                                           {cell.key}),
                 stored);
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
