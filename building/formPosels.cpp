/*
 * Lists the settlements of the chosen territory, edits, imports and deletes them, and serves as
 * the settlement picker. ReloadData is the centre: it tidies up, builds the query from the address
 * frame and the mode, and reopens adsPosels, which the grid, the totals and the picker share. The
 * KLADR code ties a settlement to its objects in Buildings, so positions, address changes and
 * deletions go by it. Handlers that write check the connection and the right to write first, and
 * mark the tables changed afterwards. A delete-all that removed something, or a larger import,
 * ends in a compaction when there is a main window.
 */
#include "building/formPosels.h"

#include "building/BuildingRecord.h"
#include "building/DataMode.h"
#include "building/ExcelImport.h"
#include "building/Function.h"
#include "building/TaxQuery.h"
#include "building/WindowMain.h"
#include "common/core/Plural.h"
#include "common/db/BatchDelete.h"
#include "common/db/BulkSavepoint.h"
#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/db/Transaction.h"
#include "common/dialogs/ProjectDecimals.h"
#include "common/dialogs/SettlementChoice.h"
#include "common/dialogs/formDeletePoselsQuestion.h"
#include "common/dialogs/formGraph.h"
#include "common/dialogs/formPosels2.h"
#include "common/grid/BusyScope.h"
#include "common/grid/DataGridSetup.h"
#include "common/grid/TaxTotals.h"
#include "common/grid/VantDBGrid.h"
#include "common/kladr/frameKLADR.h"
#include "common/ui/ErrorMessage.h"
#include "common/ui/IdleTimer.h"
#include "common/ui/ToolBarButtons.h"
#include "common/ui/formProgress.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QSet>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <optional>

TfrmPosels* frmPosels = nullptr;

namespace {

const TaxGridLayout& poselsLayout() {
    // The position of a field is its column number, counted from 0, and other code relies on it:
    // LoadTable takes KLADRAddress as column 1 and Name as column 3, and tbAddClick starts on
    // column 1. The group headings begin at columns 4, 10, 12 and 14, each the first of a current
    // and new pair, so a field put in between shifts all these numbers.
    static const TaxGridLayout layout{
        "DBPosels",
        {"No", "KLADRAddress", "KLADR", "Name", "Sbor", "NewSbor", "ChangeRub", "ChangeRaz", "PoselsArea",
         "CountBuildings", "MinSCCost", "MinNewSCCost", "AVSCCost", "AVNewSCCost", "MaxSCCost", "MaxNewSCCost"},
        {"KLADRAddress", "Name"},
        {{4, "Потенциал сбора\r\nналога, руб."},
         {10, "Минимальный УПКС, руб./м2"},
         {12, "Средний УПКС, руб./м2"},
         {14, "Максимальный УПКС, руб./м2"}},
        3,
        8,
    };
    return layout;
}

db::Connection& connection() {
    return dm->ADOKadastrConnection;
}

db::TDataSet* posels() {
    // Null without the data module; the methods below test connected() or the pointer before they
    // use the result.
    return dm ? dm->adsPosels : nullptr;
}

QString deletedSettlementsText(qint64 n) {
    return SettlementsNoun().countedAfter(Participle(QStringLiteral("Удален")), n) + u'.';
}

// A settlement a delete-all walks: its code and its address for the progress label.
struct ListedSettlement {
    QString code;
    QString address;
};

// Each listed settlement once, in the order listed.
QList<ListedSettlement> listedSettlements(const db::TDataSet& ds) {
    QList<ListedSettlement> listed;
    QSet<QString> seen;
    // Values are read by row and field index, so listing does not move the data set's current row.
    const int code = ds.fieldByName(QStringLiteral("KLADR"))->index();
    const int address = ds.fieldByName(QStringLiteral("KLADRAddress"))->index();
    for (int row = 0; row < ds.recordCount(); ++row) {
        const QString c = ds.fieldValueAt(row, code).toString();
        // When a code repeats, the first row's address is kept: codes A, B, A give A and B.
        if (seen.contains(c)) continue;
        seen.insert(c);
        listed << ListedSettlement{c, ds.fieldValueAt(row, address).toString()};
    }
    return listed;
}

} // namespace

TfrmPosels::TfrmPosels(QWidget* parent) : TTaxTab(poselsLayout(), &TWndMain::tsPosels, parent) {
    setObjectName(QStringLiteral("frmPosels"));
    setWindowTitle(QStringLiteral("Населенные пункты"));
    tbAdd = AddButton("tbAdd", "Добавить населенный пункт", QStyle::SP_FileDialogNewFolder);
    AddEditButton("Редактировать таблицу населенных пунктов");
    tbDelete = AddButton("tbDelete", "Удалить населенный пункт", QStyle::SP_DialogDiscardButton);
    tbDeleteAll = AddButton("tbDeleteAll", "Удалить все отображаемые населенные пункты", QStyle::SP_TrashIcon);
    ToolBar2->addSeparator();
    AddTerritoryFrame();
    ToolBar2->addSeparator();
    AddGridViewButton();
    ToolButton3 = ToolBar2->addSeparator();
    tbLoadExcel = AddButton("tbLoadExcel", "Загрузить данные из Excel", QStyle::SP_ArrowDown);
    AddExportButtons();
    // tbGraph exists only once AddExportButtons has run, so its separator is inserted in front of
    // it afterwards.
    ToolButton4 = ToolBar2->insertSeparator(ToolBarAction(ToolBar2, tbGraph));
    tbEnter = AddButton("tbEnter", "Ввод населенного пункта", QStyle::SP_DialogApplyButton);
    // The button is for the picker only, and a tool bar shows or hides a widget through its
    // action.
    ToolBarAction(ToolBar2, tbEnter)->setVisible(false);

    connect(tbAdd, &QToolButton::clicked, this, [this] { tbAddClick(); });
    connect(tbDelete, &QToolButton::clicked, this, [this] { tbDeleteClick(tbDelete); });
    connect(tbDeleteAll, &QToolButton::clicked, this, [this] { tbDeleteAllClick(); });
    connect(tbLoadExcel, &QToolButton::clicked, this, [this] { tbLoadExcelClick(); });
    connect(tbEnter, &QToolButton::clicked, this, [this] { tbEnterClick(); });

    if (!frmPosels) frmPosels = this;
    if (WndMain) WndMain->DockForm(BuildingForm::Posels, this);
}

TfrmPosels::~TfrmPosels() {
    if (frmPosels == this) frmPosels = nullptr;
}

TfrmPosels2* CreateSettlementPicker(QWidget* parent) {
    // The picker is given a function, not a pointer, so it finds the tab that exists when it asks,
    // even one created after the picker.
    return new TfrmPosels2([]() -> TTabForm* { return frmPosels; }, QSize(563, 447), parent);
}

std::optional<QString> PickSettlement() {
    // The choice is the row current in adsPosels once the dialog is accepted. Accepting with no
    // current row therefore counts as no choice.
    if (!frmPosels2 || frmPosels2->exec() != QDialog::Accepted || !posels() || posels()->recNo() < 0)
        return std::nullopt;
    return posels()->fieldByName(QStringLiteral("KLADR"))->asString();
}

db::TDataSet* TfrmPosels::DataSet() const {
    return posels();
}

// --- protocol --------------------------------------------------------------------------------

void TfrmPosels::LoadTable() {
    if (!connected()) return;
    // The data set has to be open before the grid is built on it. If the query failed there is no
    // grid yet, and a later call can build it; once the grid exists, a call only reloads.
    ReloadData(true);
    if (Grid || !posels()->active()) return;
    BuildGrid();
    TVantDataColumn& address = Grid->Column(1);
    // The column shows the address but is keyed by the code, which is what AddressChosen writes.
    address.KeyFieldName = QStringLiteral("KLADR");
    address.ButtonStyle = 1;
    TVantDataColumn& municipality = Grid->Column(3);
    municipality.KeyFieldName = QStringLiteral("MOsID");
    municipality.EnsurePickList();
    // Picking a name writes the municipality's ID.
    municipality.PickListSQL = QStringLiteral("SELECT DISTINCT MOs.ID, Name FROM MOs ORDER BY Name COLLATE ") +
                               QString::fromLatin1(db::kRuNoCase);
    Grid->OnEditButtonClick = [this](TVantDBGrid* grid) { GridEditButtonClick(grid); };
    Grid->OnDblClick = [this](TVantDBGrid* grid) { GridDblClick(grid); };
    // UpdateTotals does nothing without a grid, so the reload above could not fill the footer on
    // the first load.
    if (!IsEditMode()) UpdateTotals();
}

void TfrmPosels::FormShow() {
    // ReloadData clears the flag only after the query has opened, so a failed reload is tried
    // again the next time the tab is shown.
    if (NeedsReload) ReloadData(true);
    ApplyColumnVisibility();
    if (Grid) Grid->setFocus();
}

void TfrmPosels::IdleUpdate() {
    const db::TDataSet* ds = posels();
    const bool open = ds && ds->active() && Grid;
    // Leaves before ds is used below, as it may be null here.
    if (!open) {
        for (QToolButton* b :
             {tbAdd, tbEdit, tbDelete, tbDeleteAll, tbGridView, tbLoadExcel, tbSaveExcel, tbGraph, tbEnter})
            b->setEnabled(false);
        return;
    }
    const bool rows = ds->recordCount() > 0;
    const bool write = mayWrite();
    tbAdd->setEnabled(write);
    for (QToolButton* b : {tbEdit, tbDelete, tbDeleteAll})
        b->setEnabled(rows && write);
    // Choosing a territory reloads the table, which would close the data set under the row being
    // edited.
    frmKLADR->setEnabled(ds->state() != db::TDataSet::State::Edit);
    tbGridView->setEnabled(!IsEditMode());
    tbLoadExcel->setEnabled(write && MayLoadSettlementsUnder(frmKLADR->GetKLADR()));
    for (QToolButton* b : {tbSaveExcel, tbEnter})
        b->setEnabled(rows);
    tbGraph->setEnabled(rows && frmGraph);
    // A restricted user reads the settlements but changes none.
    KeepRestrictedBrowsing(Grid, !write, false);
}

void TfrmPosels::SetPickerMode(bool picker) {
    ShowPickerTools(ToolBar2, {tbGridView, tbLoadExcel, tbSaveExcel, tbGraph}, {ToolButton3, ToolButton4},
                    tbEnter, picker);
    ApplyColumnVisibility();
}

bool TfrmPosels::IsPickerMode() const {
    // The mode has no field of its own: it is read back from the tool bar as SetPickerMode left
    // it.
    return PickerToolsShown(ToolBar2, tbEnter);
}

// --- query and totals ------------------------------------------------------------------------

void TfrmPosels::ReloadData(bool keepPosition) {
    if (!connected()) return;
    WaitCursor wait;
    db::TDataSet* ds = posels();
    // A tidy-up that fails still lets the rows be shown.
    TidyUpAtReload();
    // A database error is shown and ends the reload here, with NeedsReload unchanged.
    if (!RunShowingError([&] {
            ObjectSumsOptions options;
            options.kladr = frmKLADR->GetKLADR();
            options.lenSCCost = ProjectDecimals(dm, "LenSCCost", 4);
            options.lenCost = ProjectDecimals(dm, "LenCost", 4);
            options.lenSbor = ProjectDecimals(dm, "LenSbor", 0);
            const SqlText query = BuildPoselsQuery(!IsEditMode(), options);
            // The row is remembered by its code, read before the close, because its number may
            // differ in the new result. Without a current row, or when the position is not wanted,
            // the code stays null and no row is sought.
            const QVariant code = keepPosition && ds->active() && ds->recNo() > 0
                                      ? ds->fieldByName(QStringLiteral("KLADR"))->value()
                                      : QVariant();
            ds->close();
            ds->setCommandText(query.sql, query.params);
            ds->open();
            if (!code.isNull()) ds->locate(QStringLiteral("KLADR"), {code});
        }))
        return;
    ShowModeTotals();
    NeedsReload = false;
}

bool TfrmPosels::TidyUp() {
    if (!connected() || !mayWrite()) return false;
    bool removed = false;
    RunShowingError([&] {
        // The region's placeholder settlement goes once no object refers to it.
        const QString placeholder = FindUnspecifiedPosel(connection(), dm->RegionCode());
        // This return leaves only the lambda, so the method then answers false. The placeholder
        // must have no objects, or they would be left with a code that names no settlement.
        if (placeholder.isEmpty() || ObjectCount(placeholder) != 0) return;
        // The number of rows decides: if the placeholder was gone already, nothing was removed and
        // the answer is false.
        removed = connection().execute(QStringLiteral("DELETE FROM Posels WHERE KLADR = ?"), {placeholder}) > 0;
    });
    return removed;
}

void TfrmPosels::UpdateTotals() {
    // A grid without a footer has no place for totals.
    if (!connected() || !Grid || Grid->Footer.RowCount < 1) return;
    TaxTotalsRule rule;
    rule.areaField = QStringLiteral("PoselsArea");
    rule.countField = QStringLiteral("CountBuildings");
    rule.minimumSkipsZero = true;
    rule.minimumArea = 1; // objects of 1 m2 or less in all give no totals
    // Each row's average as the grid shows it, rounded to LenSCCost, weighted by its area.
    rule.roundAverages = true;
    ShowTabTotals(Grid, *posels(), rule);
}

void TfrmPosels::TerritoryChanged(const QString&) {
    // Another territory brings other rows, so the old position is not sought.
    ReloadData(false);
}

void TfrmPosels::ModeChanged() {
    // The query depends on the mode, so switching needs a new one; the current settlement is found
    // again by its code.
    ReloadData(true);
}

int TfrmPosels::ObjectCount(const QString& code) const {
    // A database error passes through to the callers, each of which catches and shows it.
    return connection().scalar(QStringLiteral("SELECT COUNT(*) FROM Buildings WHERE KLADR = ?"), {code}).toInt();
}

// --- picker and address ----------------------------------------------------------------------

void TfrmPosels::tbEnterClick() {
    ConfirmPickedSettlement();
}

void TfrmPosels::GridDblClick(TVantDBGrid*) {
    tbEnterClick();
}

void TfrmPosels::GridEditButtonClick(TVantDBGrid* grid) {
    // Other columns may have a button too, but the address tree belongs to this one alone.
    if (!mayWrite() || grid->GetSelectedField().FieldName != QLatin1String("KLADRAddress")) return;
    // The choice may come after this method has returned. The guarded pointer turns null if the
    // tab is destroyed first, and the choice is then dropped.
    ShowTreeUnderCell(grid, posels()->fieldByName(QStringLiteral("KLADR"))->asString(),
                      [form = QPointer<TfrmPosels>(this)](const QString& code) {
                          if (form) form->AddressChosen(code);
                      });
}

void TfrmPosels::AddressChosen(const QString& code) {
    db::TDataSet* ds = posels();
    // A row being inserted may have no record number yet, so a negative one refuses the choice
    // only when nothing is being edited.
    if (!connected() || !mayWrite() || !ds->active() || (ds->recNo() < 0 && !ds->isEditing())) return;
    const QString previous = ds->fieldByName(QStringLiteral("KLADR"))->asString();
    try {
        // A new row has no code yet, so there are no objects to count or to ask about.
        const int objects = previous.isEmpty() ? 0 : ObjectCount(previous);
        // The question comes only when the code changes and objects depend on the old one: with 5
        // objects another code asks, the same code does not.
        if (code != previous && objects > 0 &&
            AppMessageBox(QStringLiteral("С текущей записью ") +
                              ObjectsNoun().countedAfter(Participle(QStringLiteral("связан")), objects) +
                              QStringLiteral(".\r\n\r\nВы действительно хотите сменить адрес этих объектов?"),
                          AppMsg::Question) == AppMsg::No)
            return;
        // The row's own code again ends here too: nothing changes.
        if (!connection().scalar(QStringLiteral("SELECT KLADR FROM Posels WHERE KLADR = ?"), {code}).isNull()) {
            AppMessageBox(QStringLiteral("Данный населенный пункт уже присутствует!!!"), AppMsg::Error);
            return;
        }
    } catch (const db::SqlError& e) {
        ShowError(e);
        return;
    }
    // Checked before the mode or the row is touched, so a refused choice leaves both as they were.
    if (RefuseOtherDistrict(frmKLADR->GetKLADR(), code)) return;
    if (!IsEditMode()) {
        // Pressing the button from code emits no clicked signal, so the columns and the grid are
        // switched by the next two calls.
        tbEdit->setChecked(true);
        ApplyColumnVisibility();
        SetGridEditMode(Grid, true);
    }
    // A row being inserted takes the value as it is; only a browsed one has to be put into editing
    // first.
    if (ds->state() == db::TDataSet::State::Browse) ds->edit();
    // Posting moves the settlement and its objects to the new code (the data module's rule).
    ds->fieldByName(QStringLiteral("KLADR"))->setValue(code);
    MarkTablesChanged();
}

// --- add and delete --------------------------------------------------------------------------

void TfrmPosels::tbAddClick() {
    db::TDataSet* ds = posels();
    // An edit under way is posted first, and a refused post ends the add.
    if (!connected() || !mayWrite() || !ds->active() || !PostGridEdit(Grid)) return;
    if (!IsEditMode()) {
        tbEdit->setChecked(true);
        tbEditClick();
    }
    // The mode is tested again because the switch may not have taken place; appending needs edit
    // mode and no other row in editing.
    if (!IsEditMode() || ds->isEditing()) return;
    // The user chooses the address and the municipality now: the post writes the settlement,
    // a cancel drops the row.
    ds->append();
    if (Grid) {
        Grid->SetCol(1);
        Grid->setFocus();
    }
}

// Deletes the objects and then their settlement under one savepoint, so an error between the two
// undoes both. The result counts the rows of both tables: 250 objects and their settlement give
// 251, a settlement already gone without objects gives 0. Database errors are left to the caller.
int TfrmPosels::DeleteSettlement(const QString& code) {
    // A city's objects may be much of a project.
    db::BulkSavepoint savepoint(connection());
    int rows = connection().execute(QStringLiteral("DELETE FROM Buildings WHERE KLADR = ?"), {code});
    rows += connection().execute(QStringLiteral("DELETE FROM Posels WHERE KLADR = ?"), {code});
    savepoint.release();
    return rows;
}

void TfrmPosels::tbDeleteClick(QObject* sender) {
    db::TDataSet* ds = posels();
    if (!connected() || !ds->active()) return;
    // A row not yet written is simply dropped, with no question and no SQL.
    if (ds->state() == db::TDataSet::State::Insert) {
        ds->cancel();
        return;
    }
    if (!mayWrite() || ds->recNo() < 0) return;
    const QString code = ds->fieldByName(QStringLiteral("KLADR"))->asString();
    const int recNo = ds->recNo();
    try {
        // Every object of the settlement goes with it, so the question counts them all.
        const int objects = ObjectCount(code);
        // A call with a null sender deletes without asking; the tool bar button passes itself and
        // so gets the question.
        if (sender) {
            const QString question =
                objects > 0 ? QStringLiteral("При удалении выделенной записи с таблицы \"Объекты недвижимости\"\r\n") +
                                  ObjectsNoun().countedAfter(FutureParticiple(QStringLiteral("удален")), objects) +
                                  QStringLiteral(".\r\n\r\nВы действительно хотите удалить выделенную запись?")
                            : QStringLiteral("Вы действительно хотите удалить выделенную запись?");
            if (AppMessageBox(question, AppMsg::Question) == AppMsg::No) return;
        }
        // The edit is dropped, not posted, since its row is about to go.
        if (ds->isEditing()) ds->cancel();
        DeleteSettlement(code);
    } catch (const db::SqlError& e) {
        ShowError(e);
        return;
    }
    ReloadData(false);
    // The deleted code can no longer be sought, so the position is restored by number: after row 5
    // goes, number 5 is the row that followed it.
    ds->setRecNo(recNo);
    if (Grid && Grid->isVisible()) Grid->setFocus();
    MarkTablesChanged(Grid);
}

void TfrmPosels::tbDeleteAllClick() {
    db::TDataSet* ds = posels();
    TfrmDeletePoselsQuestion* question = frmDeletePoselsQuestion;
    // PostGridEdit stands last, so that nothing is posted when the deletion could not start
    // anyway.
    if (!connected() || !mayWrite() || !ds->active() || !question || !frmProgress || !PostGridEdit(Grid)) return;
    // This copy is what gets deleted: rows that appear in the table later are not included.
    const QList<ListedSettlement> listed = listedSettlements(*ds);
    // The list is captured by value because the dialog still holds this function after the method
    // has returned.
    question->ListItems = [listed] {
        QList<TDeleteQuestion::Item> items;
        for (const ListedSettlement& s : listed)
            items << TDeleteQuestion::Item{s.address, s.code};
        return items;
    };
    // Each opening starts on the mildest choice, settlements without objects, whatever was chosen
    // the time before.
    question->rbDelAll->setChecked(false);
    question->rbDelNoLink->setChecked(true);
    if (question->rbDelSelect) question->rbDelSelect->setChecked(false);
    if (question->exec() != QDialog::Accepted) return;
    // When neither this flag nor the next is set, every listed settlement is deleted together with
    // its objects.
    const bool noLink = question->rbDelNoLink->isChecked();
    const bool chosen = question->rbDelSelect && question->rbDelSelect->isChecked();
    const QList<QVariant> checked = question->CheckedIds();

    // Nothing closes the project or the window under the deletion.
    std::optional<RunningWrite> writing(std::in_place, *dm);
    // Declared outside the try block, so that the number already deleted is still known after an
    // error.
    qint64 deleted = 0;
    bool failed = false;
    {
        // The busy state ends with this block, before the closing message and the reload.
        BusyScope busy(window(), ds, Grid);
        frmProgress->setWindowTitle(QStringLiteral("Удаление поселков"));
        frmProgress->pb->setRange(0, int(listed.size()));
        frmProgress->pb->setValue(0);
        frmProgress->show();
        const auto say = [](const QString& text) {
            frmProgress->Label->setText(text);
            PumpMessages();
        };
        try {
            // Each settlement goes with its objects or not at all; what went before a stop stays
            // deleted, and before a failure what the engine kept.
            db::DeleteItemsInBatches(connection(), DeleteBatchRows, deleted, [&](db::ItemBatches& batches) {
                for (int k = 0; k < listed.size(); ++k) {
                    frmProgress->pb->setValue(k + 1);
                    say(QStringLiteral("Поиск..."));
                    // The call before this has just handled waiting events, so a stop or a closed
                    // window is noticed here, before the next settlement is begun.
                    if (frmProgress->Cancelled || !frmProgress->isVisible()) break;
                    const ListedSettlement& settlement = listed[k];
                    if (chosen && !checked.contains(settlement.code)) continue;
                    // Counted now, not when the list was made, so a settlement that has gained
                    // objects since then stays.
                    if (noLink && ObjectCount(settlement.code) > 0) continue;
                    say(QStringLiteral("Удаление: ") + settlement.address);
                    // The batch grows by rows while the report counts settlements: one with 40
                    // objects adds 41 rows but one item.
                    const int rows = DeleteSettlement(settlement.code);
                    // One another user deleted meanwhile is not counted.
                    batches.add(rows, rows > 0 ? 1 : 0);
                }
            });
        } catch (const db::SqlError& e) {
            failed = true;
            ShowError(e, deleted > 0 ? deletedSettlementsText(deleted) : QString());
        }
    }
    if (Grid && Grid->isVisible()) Grid->setFocus();
    // This holds after a stop or an error too, since settlements deleted before it are gone for
    // the other tabs as well.
    if (deleted > 0) MarkTablesChanged(Grid);
    if (failed) {
        // No compaction after a failure: on a full disk it could not be written either.
        if (deleted > 0) ReloadData(true);
        return;
    }
    if (deleted > 0) {
        AppMessageBox(deletedSettlementsText(deleted), AppMsg::Information);
        // The deletion has said what it did and lets the project go. The compaction reopens the
        // database and reloads every tab.
        writing.reset();
        if (WndMain) {
            WndMain->tbCompressClick();
            return;
        }
        ReloadData(true);
    } else if (noLink) {
        // The program's own words, its spelling included: users and their instructions know them.
        AppMessageBox(QStringLiteral("Населенные пункты, не связвнные с объектами недвижимости, не обнаружены."),
                      AppMsg::Information);
    }
}

void TfrmPosels::tbLoadExcelClick() {
    if (!connected() || !mayWrite() || !PostGridEdit(Grid)) return;
    // The counter is read after the import to choose between compaction and reload, so a number
    // left from an earlier import must not remain.
    InsertedRecordCount = 0;
    if (!LoadPoselsFromExcel(frmKLADR->GetAddress(), frmKLADR->GetKLADR())) return;
    MarkTablesChanged(Grid);
    // With 10 rows inserted the table is only reloaded; from 11 on the database is compacted,
    // which reloads the tabs itself.
    if (InsertedRecordCount > 10 && WndMain)
        WndMain->tbCompressClick();
    else
        ReloadData(false);
}
