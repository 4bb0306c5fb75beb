// Ways into a cell of the building program's grids, after its real start-up and the real opening
// of a project with municipalities, rates and objects: the first rate the rates tab offers after a
// municipality is chosen (its editor open after the reload) is replaced by what is typed after
// one click into it; an object's area takes what is typed where a double-click put the caret, or
// in place of its whole text after a second click, or where a double-click on a cell the view
// cuts put it. Every way of pasting pastes a spreadsheet cell's text without its line break, and
// an emptied clipboard changes nothing. What the user meant is what is stored. A real box over an
// edited cell (a refused key or paste, the delete question, the record's rules refusing a move) is
// the only one to show and leaves the cell edited.
#include "building/DataMode.h"
#include "building/WindowMain.h"
#include "building/formBuildingCard.h"
#include "building/formBuildings.h"
#include "building/formRates.h"
#include "common/db/Connection.h"
#include "common/dialogs/frameMO.h"
#include "common/grid/GridEditing.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/FileChooser.h"

#include "tests/building/BuildingProgramRun.h"
#include "tests/building/RatesFixture.h"
#include "tests/fixtures/GridGestures.h"
#include "tests/fixtures/GridPasting.h"
#include "tests/fixtures/GridRefusals.h"
#include "tests/ui/ProgramDrivers.h"

#include <QClipboard>
#include <QComboBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

enum class Tab { Rates, Objects };

// A cell of a tab in edit mode, on its record, and how the file's value behind it is read: from
// `storedField` of the record.
struct Cell {
    TVantDBGrid* grid = nullptr;
    db::TDataSet* rows = nullptr;
    QString storedField;
    QString sql;
    QVariantList sqlKeys;
};

} // namespace

Q_DECLARE_METATYPE(CellGesture)
Q_DECLARE_METATYPE(Tab)

class TestBuildingGridEntry : public QObject {
    Q_OBJECT

    ProgramRun m_run;
    int m_a = 0;

    static QVariant Stored(const QString& sql, const QVariantList& values) {
        return db::Connection(dm->DatabasePath()).scalar(sql, values);
    }

    // A move posts the edit; whatever is still pending is posted as the tab posts it.
    static bool Post(TVantDBGrid* grid) {
        LeaveRecordToPost(grid);
        return PostPendingGridEdit(grid, false, false);
    }

    // The tab in edit mode on the record: the rates tab on municipality A's group `key`, the
    // objects tab on object `key`.
    Cell OpenCell(Tab tab, const QVariant& key, const QString& storedField) {
        m_run.RestartBoxes();
        if (tab == Tab::Rates) {
            ShowForm(WndMain, BuildingForm::Rates);
            if (!frmRates->IsEditMode()) frmRates->tbEdit->click();
            SelectMunicipality(m_a);
            if (!dm->adsRates->locate(QStringLiteral("VRIsNo"), {key})) return {};
            return {frmRates->Grid, dm->adsRates, storedField,
                    QStringLiteral("SELECT %1 FROM Rates WHERE MOsID = ? AND VRIsNo = ?").arg(storedField),
                    {m_a, key}};
        }
        ShowForm(WndMain, BuildingForm::Buildings);
        if (!frmBuildings->IsEditMode()) frmBuildings->tbEdit->click();
        if (!dm->adsBuildings->locate(QStringLiteral("ID"), {key})) return {};
        return {frmBuildings->Grid, dm->adsBuildings, storedField,
                QStringLiteral("SELECT %1 FROM Buildings WHERE ID = ?").arg(storedField), {key}};
    }

    // A move posts the edit, with no message; the file holds `stored` (a text compared as text).
    void PostAndCheckStored(const Cell& cell, const QVariant& stored) {
        QVERIFY(Post(cell.grid));
        QCOMPARE(m_run.boxes->texts(), QStringList());
        const QVariant after = Stored(cell.sql, cell.sqlKeys);
        if (stored.typeId() == QMetaType::QString)
            QCOMPARE(after.toString(), stored.toString());
        else
            QCOMPARE(after.toDouble(), stored.toDouble());
    }

    // The record's value back, for the next case.
    static void PutBack(const Cell& cell, const QVariant& before) {
        if (cell.grid->EditorVisible()) QTest::keyClick(cell.grid->Editor()->LineEdit(), Qt::Key_Escape);
        cell.rows->cancel();
        QVERIFY(cell.rows->locate(cell.rows == dm->adsRates ? QStringLiteral("VRIsNo") : QStringLiteral("ID"),
                                  {cell.sqlKeys.last()}));
        cell.rows->edit();
        cell.rows->fieldByName(cell.storedField)->setValue(before);
        QVERIFY(PostPendingGridEdit(cell.grid, true, false));
    }

    static void AddPasteColumns() {
        QTest::addColumn<Tab>("tab");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("field");       // the grid's column
        QTest::addColumn<QString>("storedField"); // the record's field behind it
        QTest::addColumn<PasteWay>("way");
        QTest::addColumn<QString>("clip"); // null: the clipboard emptied
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QVariant>("stored");
    }
    // Into the cell of `field`, its editor opened by a click, `clip` is pasted by `way` (a
    // middle-click aimed before character `caret`); the editor then shows `shown` and the file
    // holds `stored`.
    void CheckPasteOfTheRow() {
        QFETCH(Tab, tab);
        QFETCH(int, key);
        QFETCH(QString, field);
        QFETCH(QString, storedField);
        QFETCH(PasteWay, way);
        QFETCH(QString, clip);
        QFETCH(int, caret);
        QFETCH(QString, shown);
        QFETCH(QVariant, stored);
        const Cell cell = OpenCell(tab, key, storedField);
        QVERIFY(cell.grid);
        const QVariant before = cell.rows->fieldByName(storedField)->value();
        const QByteArray name = field.toLatin1();
        QVERIFY(
            !EnterCellByGesture(cell.grid, name.constData(), CellGesture::Click, -1, {}).startsWith(u'<'));
        QCOMPARE(PasteIntoOpenEditor(cell.grid, way, clip, caret), shown);
        PostAndCheckStored(cell, stored);
        PutBack(cell, before);
    }

    // The grid of the tab `form` in edit mode on a record with one below it; the rates tab on
    // municipality A's rates.
    TVantDBGrid* EditingGrid(BuildingForm form) {
        m_run.RestartBoxes();
        ShowForm(WndMain, form);
        if (form == BuildingForm::Rates) SelectMunicipality(m_a);
        return GridInEditModeAboveARow(WndMain, form);
    }

private Q_SLOTS:
    void initTestCase() {
        STEP(StartBuildingProgram(m_run, QStringLiteral("Ввод"), [this](db::Connection& project) {
            m_a = AddSampleRegionRates(project);
            // The objects' numbers as typed, which a post of an object asks for.
            project.exec(QStringLiteral("UPDATE Buildings SET CadastralNo2 = '50:01:0000000:' || ID"));
        }));
    }

    void cleanupTestCase() { EndBuildingProgram(m_run); }

    // Choosing a municipality while on a rate leaves the focus in its list and the editor open on
    // the first rate; one click into it offers the whole rate text, which typing replaces.
    void aClickIntoTheFirstRateAfterChoosingAMunicipalityReplacesIt() {
        ShowForm(WndMain, BuildingForm::Rates);
        if (!frmRates->IsEditMode()) frmRates->tbEdit->click();
        QVERIFY(ShowGridPage(frmRates->Grid));
        // On a rate of another municipality first, then the municipality chosen in its list.
        QComboBox* list = frmRates->frmMO->cbList;
        const int index = list->findData(m_a);
        QVERIFY(index >= 0);
        list->setCurrentIndex(index == 0 ? 1 : 0);
        Q_EMIT list->activated(list->currentIndex());
        frmRates->Grid->SetCol(GridColumnOf(frmRates->Grid, "Rate"));
        QVERIFY(frmRates->Grid->EditorVisible());
        list->setFocus();
        list->setCurrentIndex(index);
        Q_EMIT list->activated(index);
        WndMain->IdleUpdate();
        db::TDataSet* rates = dm->adsRates;
        QCOMPARE(rates->recNo(), 1);
        const QVariant group = rates->fieldByName("VRIsNo")->value();
        const QString first = rates->fieldByName("Rate")->displayText();
        QVERIFY(frmRates->Grid->EditorVisible());
        QCOMPARE(frmRates->Grid->Editor()->Text(), first);

        QCOMPARE(
            EnterCellByGesture(frmRates->Grid, "Rate", CellGesture::ClickOpen, int(first.size()), "0,05"),
            QStringLiteral("0,05"));
        QVERIFY(Post(frmRates->Grid));
        QVERIFY(m_run.boxes->shown().isEmpty());
        QCOMPARE(Stored(QStringLiteral("SELECT Rate FROM Rates WHERE MOsID = ? AND VRIsNo = ?"), {m_a, group}),
                 QVariant(QStringLiteral("0,05")));
    }

    // Objects 1 and 2 have 100 m2 ("100,00").
    void anObjectsAreaTakesWhatTheGestureMeans_data() {
        QTest::addColumn<int>("object");
        QTest::addColumn<CellGesture>("gesture");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("stored");
        QTest::newRow("double-click before the comma") << 1 << CellGesture::DoubleClick << 3 << "8"
                                                       << "1008,00" << 1008.0;
        QTest::newRow("double-click at the end") << 2 << CellGesture::DoubleClick << 6 << "\b8"
                                                 << "100,08" << 100.08;
        QTest::newRow("a second click") << 2 << CellGesture::SecondClick << 1 << "35"
                                        << "35" << 35.0;
    }
    void anObjectsAreaTakesWhatTheGestureMeans() {
        QFETCH(int, object);
        QFETCH(CellGesture, gesture);
        QFETCH(int, caret);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(double, stored);
        ShowForm(WndMain, BuildingForm::Buildings);
        if (!frmBuildings->IsEditMode()) frmBuildings->tbEdit->click();
        db::TDataSet* objects = dm->adsBuildings;
        QVERIFY(objects->locate(QStringLiteral("ID"), {object}));
        QCOMPARE(objects->fieldByName("Area")->displayText(), QStringLiteral("100,00"));
        QCOMPARE(EnterCellByGesture(frmBuildings->Grid, "Area", gesture, caret, typed), shown);
        QVERIFY(Post(frmBuildings->Grid));
        QVERIFY(m_run.boxes->shown().isEmpty());
        QCOMPARE(Stored(QStringLiteral("SELECT Area FROM Buildings WHERE ID = ?"), {object}).toDouble(), stored);

        // The fixture's area back, for the next case.
        QVERIFY(objects->locate(QStringLiteral("ID"), {object}));
        objects->edit();
        objects->fieldByName("Area")->setValue(100.0);
        QVERIFY(PostPendingGridEdit(frmBuildings->Grid, true, false));
    }

    // Group 3's rate text of municipality A: "0,4"; object 2: 100 m2, no kind.
    void aPasteStoresTheCellsTextOrChangesNothing_data() {
        AddPasteColumns();
        QTest::newRow("rate text, Ctrl+V of an emptied clipboard")
            << Tab::Rates << 3 << "Rate" << "Rate" << PasteWay::CtrlV << QString() << -1 << "0,4"
            << QVariant(QStringLiteral("0,4"));
        QTest::newRow("rate text, Ctrl+V of a spreadsheet cell")
            << Tab::Rates << 3 << "Rate" << "Rate" << PasteWay::CtrlV << QStringLiteral("1,5\r\n") << -1 << "1,5"
            << QVariant(QStringLiteral("1,5"));
        QTest::newRow("rate text, the menu's paste of blanks")
            << Tab::Rates << 3 << "Rate" << "Rate" << PasteWay::ContextMenu << QStringLiteral(" \n") << -1 << "0,4"
            << QVariant(QStringLiteral("0,4"));
        QTest::newRow("object's kind from a list, Shift+Insert of a spreadsheet cell")
            << Tab::Objects << 2 << "ObjectTypeName" << "ObjectTypeID" << PasteWay::ShiftInsert
            << QStringLiteral("Помещение\n") << -1 << "Помещение" << QVariant(4);
        QTest::newRow("object's area, Shift+Insert of an emptied clipboard")
            << Tab::Objects << 2 << "Area" << "Area" << PasteWay::ShiftInsert << QString() << -1 << "100,00"
            << QVariant(100.0);
    }
    void aPasteStoresTheCellsTextOrChangesNothing() { CheckPasteOfTheRow(); }

    // A middle-click pastes the X selection by the same rules.
    void aMiddleClickPastesTheSelection_data() {
        AddPasteColumns();
        QTest::newRow("rate text, the offered text")
            << Tab::Rates << 3 << "Rate" << "Rate" << PasteWay::MiddleClick << QStringLiteral("0,75") << 1 << "0,75"
            << QVariant(QStringLiteral("0,75"));
        QTest::newRow("object's area, the offered text")
            << Tab::Objects << 1 << "Area" << "Area" << PasteWay::MiddleClick << QStringLiteral("7") << 2 << "7"
            << QVariant(7.0);
    }
    void aMiddleClickPastesTheSelection() {
        if (!HasXSelection()) QSKIP(kNoXSelection);
        CheckPasteOfTheRow();
    }

    // A box that shows while a cell is edited takes the focus, which is not the user leaving the
    // cell: exactly the box of what was refused shows, and after it the cell is still edited,
    // holding the text before the refused key (or the refused paste), with nothing of it written.
    // «-5» and «-,5» go into every column that takes no negative number.
    void aBoxOverTheEditorLeavesTheCellEdited_data() {
        AddBoxOverEditorColumns();
        const int maxRates = int(BuildingForm::MaxRates), objects = int(BuildingForm::Buildings);
        AddNegativeRows(maxRates, "Rate", QStringLiteral("Ставка налога, %. действующая"), true);
        AddNegativeRows(maxRates, "NewRate", QStringLiteral("Ставка налога, %. планируемая"), true);
        AddNegativeRows(objects, "Area", QStringLiteral("Площадь (м2)"), true);
        AddNegativeRows(objects, "SCCost", QStringLiteral("УПКС действующий (руб./м2)"), true);
        AddNegativeRows(objects, "NewSCCost", QStringLiteral("УПКС планируемый (руб./м2)"), true);
        AddNegativeRows(objects, "Rate", QStringLiteral("Ставка налога действующая (%)"), true);
        AddNegativeRows(objects, "NewRate", QStringLiteral("Ставка налога планируемая (%)"), true);
        QTest::newRow("objects' year: beyond its range")
            << objects << "YearBuilt" << CellEntryWay::Typed << "2147483648" << AfterEntry::Nothing
            << "Значение «2147483648» вне допустимого диапазона от -2147483648 до 2147483647 (поле «Год завершения "
               "строительства»)"
            << "214748364";
        QTest::newRow("objects' area: a refused paste, then Down")
            << objects << "Area" << CellEntryWay::Pasted << "-5" << AfterEntry::Down
            << "«-5»: в поле «Площадь (м2)» не допускается отрицательное число" << "-5";
        // A text the record's rules refuse when the move posts it: the editor keeps it and the focus.
        QTest::newRow("rate text: refused by the row, then Down")
            << int(BuildingForm::Rates) << "Rate" << CellEntryWay::Pasted << "5a" << AfterEntry::Down
            << "Ставка налога «5a» задана неправильно: «5a» не число (ставки и границы пишутся цифрами, без "
               "пробелов, с одной запятой).\r\nПример правильной записи: КС: 0,1-300000; 0,3-1000000; 0,5"
            << "5a";
        QTest::newRow("objects' number: refused by the row, then Down")
            << objects << "CadastralNo2" << CellEntryWay::Typed << "abc" << AfterEntry::Down
            << "Введите правильно кадастровый номер!" << "abc";
        QTest::newRow("objects' area: Ctrl+Delete over a sign, answered No")
            << objects << "Area" << CellEntryWay::Typed << "-" << AfterEntry::CtrlDelete << "Удалить текущую запись?"
            << "-";
    }
    void aBoxOverTheEditorLeavesTheCellEdited() {
        QFETCH(int, form);
        CheckBoxOverEditorOfTheRow(EditingGrid(BuildingForm(form)));
    }

    // A double-click on a cell the view cuts opens its editor with the caret where it points; in
    // edit mode the objects tab's card does not open.
    void aDoubleClickOnACutCellOpensItsEditor_data() {
        AddCutCellColumns<Tab>();
        // Group 12's rate text of municipality A: the maximum rate, "0,5".
        QTest::newRow("rate text, cut below") << Tab::Rates << QVariant(12) << "Rate" << CutEdge::Bottom << 2 << "2"
                                              << "0,25" << QVariant(QStringLiteral("0,25"));
        QTest::newRow("object's area, cut on the right") << Tab::Objects << QVariant(1) << "Area" << CutEdge::Right
                                                         << 3 << "8" << "1008,00" << QVariant(1008.0);
    }
    void aDoubleClickOnACutCellOpensItsEditor() {
        QFETCH(Tab, tab);
        QFETCH(QVariant, key);
        QFETCH(QString, field);
        QFETCH(QVariant, stored);
        const Cell cell = OpenCell(tab, key, field);
        QVERIFY(cell.grid);
        const QVariant before = cell.rows->fieldByName(field)->value();
        ModalDriver<TfrmBuildingCard> card([](TfrmBuildingCard* dialog, int) { dialog->reject(); });
        STEP(CheckCutCellDoubleClickOfTheRow(cell.grid));
        QCOMPARE(card.calls, 0);
        PostAndCheckStored(cell, stored);
        PutBack(cell, before);
    }
};

QTEST_MAIN(TestBuildingGridEntry)
#include "tst_building_grid_entry.moc"
