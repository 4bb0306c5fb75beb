/*
 * Shows the soil rows of one land user, or of the land users under an address, in a grid, and lets
 * them be added, edited, deleted, searched, filtered, charted and exchanged with Excel. The
 * address frame, the land user box and the filter are the inputs of a single query: when one of
 * them changes, control ends in ReloadData, which leaves edit mode, builds the SQL with its values
 * and reopens the data set held by dm. Grid is null until LoadTable has run on an open data set,
 * so commands that need it return early. A new row is stored first and edited afterwards, and the
 * PostAborted mark tells such a row from an ordinary one when its edit is cancelled.
 */
#include "land/formZorPochvy.h"

#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/dialogs/formFilter.h"
#include "common/dialogs/formFind.h"
#include "common/exchange/SaveExcel.h"
#include "common/exchange/SheetSetups.h"
#include "common/grid/VantDBGrid.h"
#include "common/kladr/frameKLADR.h"
#include "common/ui/AppEvents.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/ErrorMessage.h"
#include "common/ui/ToolBarButtons.h"
#include "land/DataMode.h"
#include "land/ExcelImport.h"
#include "land/Function.h"
#include "land/TabGrid.h"
#include "land/TreeWalk.h"
#include "land/WndMain.h"
#include "land/formWhatZPToExcel.h"
#include "land/formZPGraph.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QRadioButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

// Points to the first instance created; a later one does not replace it, and only the destructor
// of the registered instance resets it to null.
TfrmZorPochvy* frmZorPochvy = nullptr;

namespace {

// The order matters: the column constants below and the header merges in LoadTable count positions
// in this table. Code and Description both name RegPochvaID as their key, each with its own lookup
// query. ZorsName has a key but no query, so GridFillPickList supplies its entries.
constexpr TabGridColumn kColumns[] = {
    {"No"},
    {"Code", true, "RegPochvaID", "SELECT ID, Code FROM RegPochvy ORDER BY Code"},
    {"Description", false, "RegPochvaID", "SELECT ID, Description FROM RegPochvy ORDER BY Description"},
    {"KLADR"},
    {"KLADRAddress"},
    {"PercentGl", true},
    {"Area"},
    {"ZorsName", false, "ZorID"},
    {"AgroZoneNo"},
    {"ZOR"},
    {"CalcPrigodn"},
    {"Cost"},
    {"SCCost"},
};
// Positions are counted from 0, so "No" is 0, Code is 1 and PercentGl is 5. Inserting a column
// before either of them means changing these numbers too.
constexpr int kCodeColumn = 1;
constexpr int kClayColumn = 5;

// The text ends in an open WHERE, so at least one condition has to follow. The left joins keep
// rows whose soil or land user is missing, with nulls in the joined columns.
const QString kSelect = QStringLiteral(
    "SELECT ZorPochvy.*, Zors.Name AS ZorsName, Zors.KLADR, RegPochvy.Code, RegPochvy.Description,\n"
    " RegPochvy.PercentGl, (ZorPochvy.SCCost * 1) AS Cost\n"
    "FROM ZorPochvy\n"
    " LEFT JOIN RegPochvy ON ZorPochvy.RegPochvaID = RegPochvy.ID\n"
    " LEFT JOIN Zors ON ZorPochvy.ZorID = Zors.ID\n"
    "WHERE ");

bool connected() {
    return dm && dm->IsConnected();
}

// Null only when dm is null, so a caller may use the result once connected() has returned true.
db::TDataSet* landUserSoils() {
    return dm ? dm->adsZorPochvy : nullptr;
}

// Where the find dialog writes its replacements: the row's own numbers.
TReplaceTarget replaceTarget() {
    TReplaceTarget target;
    target.table = QStringLiteral("ZorPochvy");
    // Only columns stored in ZorPochvy itself are offered. Code, PercentGl or KLADR come from the
    // joined tables, and an update of ZorPochvy could not reach them.
    target.columns = {{QStringLiteral("Area"), QStringLiteral("Area"), TReplaceKind::Number},
                      {QStringLiteral("AgroZoneNo"), QStringLiteral("AgroZoneNo"), TReplaceKind::Number},
                      {QStringLiteral("ZOR"), QStringLiteral("ZOR"), TReplaceKind::Number},
                      {QStringLiteral("CalcPrigodn"), QStringLiteral("CalcPrigodn"), TReplaceKind::Number},
                      {QStringLiteral("SCCost"), QStringLiteral("SCCost"), TReplaceKind::Number}};
    // Passed as a function and not as a value, so the restriction is looked up when it is called,
    // not when the target is built.
    target.mayWrite = [] { return !RestrictedMode(); };
    target.postEdit = [](TVantDBGrid* grid) { return PostGridEdit(grid); };
    target.cellRules = ZorPochvyColumnRules();
    return target;
}

} // namespace

TfrmZorPochvy::TfrmZorPochvy(QWidget* parent) : TTabForm(parent) {
    setObjectName(QStringLiteral("frmZorPochvy"));
    setWindowTitle(QStringLiteral("Почвенные разности по землепользованиям"));
    ToolBar = CreateTabToolBar(this);
    CreateToolBar();
    if (!frmZorPochvy) frmZorPochvy = this;
    // Docking comes last, when the toolbar, the address frame and the global pointer exist.
    // Without a main window the form is simply not docked.
    if (WndMain) WndMain->DockForm(LandForm::ZorPochvy, this);
}

TfrmZorPochvy::~TfrmZorPochvy() {
    if (frmZorPochvy == this) frmZorPochvy = nullptr;
}

void TfrmZorPochvy::CreateToolBar() {
    tbAdd = AddToolBarButton(ToolBar, "tbAdd", "Добавить почвенную разновидность", QStyle::SP_FileDialogNewFolder);
    tbEdit = AddToolBarButton(ToolBar, "tbEdit", "Редактирование таблицы", QStyle::SP_FileDialogDetailedView, true);
    tbDelete = AddToolBarButton(ToolBar, "tbDelete", "Удалить почвенную разновидность", QStyle::SP_DialogDiscardButton);
    ToolBar->addSeparator();
    frmKLADR = new TfrmKLADR(ToolBar);
    frmKLADR->setObjectName(QStringLiteral("frmKLADR"));
    frmKLADR->setMinimumWidth(260);
    frmKLADR->OnChange = [this](TfrmKLADR*, const QString&, const QString&) { AddressChanged(); };
    AddToolBarFrame(ToolBar, frmKLADR);
    cbZors = new QComboBox(ToolBar);
    cbZors->setObjectName(QStringLiteral("cbZors"));
    cbZors->setToolTip(QStringLiteral("Землепользование (Del - очистить выбор)"));
    cbZors->setMinimumWidth(160);
    cbZors->installEventFilter(this);
    // The activated signal comes from a choice by the user only. Code that sets the index, such as
    // the Delete key handler and the Excel export, has to reload the table itself.
    connect(cbZors, &QComboBox::activated, this, [this] { cbZorsSelect(); });
    AddToolBarFrame(ToolBar, cbZors);
    ToolBar->addSeparator();
    tbFind = AddToolBarButton(ToolBar, "tbFind", "Поиск и замена", QStyle::SP_FileDialogContentsView);
    tbFilter = AddToolBarButton(ToolBar, "tbFilter", "Фильтрация записей", QStyle::SP_FileDialogToParent, true);
    PopupMenuFilter = new QMenu(tbFilter);
    mFilter = PopupMenuFilter->addAction(QStringLiteral("Фильтрация"), this, [this] { mFilterClick(); });
    mFilterOff =
        PopupMenuFilter->addAction(QStringLiteral("Отключить фильтрацию"), this, [this] { mFilterOffClick(); });
    tbFilter->setMenu(PopupMenuFilter);
    // The button has two parts: its face runs tbFilterClick, which switches the filter on or off,
    // and its arrow opens the menu with the two separate commands.
    tbFilter->setPopupMode(QToolButton::MenuButtonPopup);
    tbGridView = AddToolBarButton(ToolBar, "tbGridView", "Управление отображением столбцов в таблице", QStyle::SP_FileDialogListView);
    tbGraph = AddToolBarButton(ToolBar, "tbGraph", "Диаграммы", QStyle::SP_FileDialogInfoView);
    ToolBar->addSeparator();
    tbLoadExcel = AddToolBarButton(ToolBar, "tbLoadExcel", "Загрузить почвенные разновидности из Excel", QStyle::SP_ArrowDown);
    tbImportExcel = AddToolBarButton(ToolBar, "tbImportExcel", "Выгрузить данные в Excel", QStyle::SP_ArrowUp);

    // The clicked signal is not emitted by setChecked, so the handlers may correct the state of
    // tbEdit and tbFilter without being called again.
    connect(tbAdd, &QToolButton::clicked, this, [this] { tbAddClick(); });
    connect(tbEdit, &QToolButton::clicked, this, [this] { tbEditClick(); });
    // The button is passed as the sender, which makes tbDeleteClick ask first; a null sender skips
    // the question.
    connect(tbDelete, &QToolButton::clicked, this, [this] { tbDeleteClick(tbDelete); });
    connect(tbFind, &QToolButton::clicked, this, [this] { tbFindClick(); });
    connect(tbFilter, &QToolButton::clicked, this, [this] { tbFilterClick(); });
    connect(tbGridView, &QToolButton::clicked, this, [this] { tbGridViewClick(); });
    connect(tbGraph, &QToolButton::clicked, this, [this] { tbGraphClick(); });
    connect(tbLoadExcel, &QToolButton::clicked, this, [this] { tbLoadExcelClick(); });
    connect(tbImportExcel, &QToolButton::clicked, this, [this] { tbImportExcelClick(); });
}

// --- protocol ----------------------------------------------------------------------------------

void TfrmZorPochvy::LoadTable() {
    // A second call does nothing because Grid is already set. A call before the data set is open
    // leaves Grid null, so a later call can still build it.
    if (!connected() || Grid || !landUserSoils()->active()) return;
    Grid = CreateTabGrid(this, QStringLiteral("DBZorPochvy"), landUserSoils(), kColumns, {3, 1, 110});
    // The clay content belongs to the soil of the region: it is shown, never written here.
    Grid->Column(kClayColumn).Field.SetReadOnly(true);
    for (int col : {kCodeColumn, kClayColumn})
        Grid->GetHeaderCell(col, 1)->Alignment = 0;
    Grid->Header.MergeCells(0, 1, 0, 1);
    Grid->Header.MergeCells(1, 0, 10, 0);
    // The caption goes into column 1 of row 0, the cell from which the merge above starts.
    Grid->GetHeaderCell(1, 0)->Text = QStringLiteral("Почвенные разности");
    Grid->OnFillPickList = [this](TVantDBGrid* grid) { GridFillPickList(grid); };
}

void TfrmZorPochvy::FormShow() {
    if (!connected()) return;
    // The box is filled before the query runs, because ReloadData reads the chosen land user from
    // it.
    FillZorsComboBox(cbZors, frmKLADR->GetKLADR());
    ReloadData();
}

void TfrmZorPochvy::LeaveEditMode() {
    tbEdit->setChecked(false);
    SetGridEditMode(Grid, false);
}

// Without a connection nothing can be posted, so leaving is allowed. Otherwise a pending edit that
// cannot be posted keeps the user on the tab.
bool TfrmZorPochvy::CanLeave() {
    return !connected() || PostGridEdit(Grid);
}

void TfrmZorPochvy::FormHide() {
    if (connected()) LeaveEditMode();
}

void TfrmZorPochvy::IdleUpdate() {
    // A restricted user browses only.
    const bool mayWrite = connected() && !RestrictedMode();
    for (QToolButton* button : {tbAdd, tbEdit, tbDelete})
        button->setEnabled(mayWrite);
    tbLoadExcel->setEnabled(mayWrite);
    // The button mirrors FilterText and not its last click, so it also rises when ReloadData has
    // dropped a filter that failed.
    tbFilter->setChecked(!FilterText.isEmpty());
}

bool TfrmZorPochvy::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cbZors && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // Index -1 makes ChosenZorID return -1, which widens the query from one land user to the
        // whole address. Setting the index emits no activated signal, hence the direct call that
        // follows.
        cbZors->setCurrentIndex(-1);
        cbZorsSelect();
        // The key counts as handled here and does not reach the box itself.
        return true;
    }
    return TTabForm::eventFilter(watched, event);
}

// --- query -------------------------------------------------------------------------------------

int TfrmZorPochvy::ChosenZorID() const {
    return cbZors->currentIndex() >= 0 ? cbZors->currentData().toInt() : -1;
}

// Rebuilds the query from scratch at each call. A chosen land user replaces the address condition
// instead of adding to it. With land user 7 and the filter "Area > ?" with value 10, the inner
// query ends in "ZorPochvy.ZorID = ?", the outer one in "z WHERE Area > ?", and the values are 7,
// 10 in that order.
void TfrmZorPochvy::ReloadData() {
    db::TDataSet* ds = landUserSoils();
    if (!connected()) return;
    // Editing has to end before the data set is closed below, while the row being edited still
    // exists in it.
    LeaveEditMode();
    WaitCursor wait;
    QStringList where;
    QVariantList params;
    const int zorId = ChosenZorID();
    if (zorId >= 0) {
        where << QStringLiteral("ZorPochvy.ZorID = ?");
        params << zorId;
    } else {
        // The soils of the land users under the address; a soil without a land user, or whose
        // land user has no code, is not among them.
        AddKLADRCondition(QStringLiteral("Zors.KLADR"), frmKLADR->GetKLADR(), where, params);
    }
    QString sql = kSelect + where.join(QStringLiteral(" AND "));
    // The filter wraps the whole query instead of joining its WHERE, because SQL does not let a
    // WHERE use aliases of its own SELECT such as ZorsName or Cost. The filter's values follow the
    // inner ones, as placeholders are matched by position.
    if (!FilterText.isEmpty()) {
        sql = QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") AS z WHERE ") + FilterText;
        params += FilterParams;
    }
    try {
        ds->close();
        ds->setCommandText(sql, params);
        ds->open();
    } catch (const db::SqlError& e) {
        ShowError(e);
        // A condition the database cannot evaluate is dropped, so the table can be seen again.
        if (!FilterText.isEmpty()) return SetFilter(QString(), {});
        // Reached only with no filter set. This also ends the retry: SetFilter empties the text
        // before it calls ReloadData again, so a second failure stops here and cannot recurse
        // further.
        return;
    }
    // The charts are redrawn only after a successful opening; both error paths return before this.
    if (frmZPGraph && frmZPGraph->isVisible()) frmZPGraph->LoadChart();
}

void TfrmZorPochvy::AddressChanged() {
    // The box must be refilled first: its choice takes precedence over the address in ReloadData,
    // and a land user of the old address would otherwise decide the query.
    FillZorsComboBox(cbZors, frmKLADR->GetKLADR());
    ReloadData();
}

void TfrmZorPochvy::cbZorsSelect() {
    ReloadData();
}

// --- add, edit, delete -------------------------------------------------------------------------

void TfrmZorPochvy::tbAddClick() {
    db::TDataSet* ds = landUserSoils();
    if (!connected() || RestrictedMode() || !ds->active() || !PostGridEdit(Grid)) return;
    const int zorId = ChosenZorID();
    try {
        // With no soils in the region's table the Code column would have nothing to pick, so no
        // row is created.
        if (dm->ADOKadastrConnection.scalar(QStringLiteral("SELECT COUNT(ID) FROM RegPochvy")).toInt() == 0) {
            AppMessageBox(QStringLiteral("Заполните таблицу почв региона!!!"), AppMsg::Error);
            return;
        }
        // The row is posted at once with area 0 and, if one is chosen, the land user. It therefore
        // has a key before the user edits it.
        ds->append();
        if (zorId >= 0) ds->fieldByName(QStringLiteral("ZorID"))->setValue(zorId);
        ds->fieldByName(QStringLiteral("Area"))->setValue(0.0);
        ds->post();
    } catch (const db::SqlError& e) {
        // The mark goes before the cancel, since a set mark means a stored new row that is deleted
        // when its edit is cancelled. Here the row was not stored.
        dm->PostAborted.clear(ds);
        ds->cancel();
        ShowError(e);
        return;
    }
    // The user picks the soil, the land user when none is chosen, the agro sub-zone and the
    // area; cancelling the edit deletes the row.
    tbEdit->setChecked(true);
    SetGridEditMode(Grid, true);
    // The stored row is put back into editing right away, with the cursor on Code as the first
    // thing to pick.
    ds->edit();
    if (Grid) Grid->SetCol(kCodeColumn);
}

// The button has already flipped when this runs, so isChecked() is the requested state and not the
// old one. A request to edit without a connection or rights is undone.
void TfrmZorPochvy::tbEditClick() {
    if (tbEdit->isChecked() && (!connected() || RestrictedMode()))
        tbEdit->setChecked(false);
    else if (!SetGridEditMode(Grid, tbEdit->isChecked()))
        tbEdit->setChecked(true); // the pending edit was refused: the grid stays in editing
    // With the mark cleared, a row added earlier is an ordinary one, and tbDeleteClick no longer
    // takes it for a placeholder.
    if (dm) dm->PostAborted.clear(landUserSoils());
}

void TfrmZorPochvy::tbDeleteClick(QObject* sender) {
    db::TDataSet* ds = landUserSoils();
    if (!connected() || RestrictedMode() || !ds->active() || ds->currentKey().isNull()) return;
    if (sender && AppMessageBox(QStringLiteral("Вы действительно хотите удалить выделенную запись?"),
                                AppMsg::Question) == AppMsg::No)
        return;
    // The key is kept before the cancel and the reopening below, either of which may change the
    // current row.
    const QVariant id = ds->currentKey();
    if (ds->isEditing()) {
        // Cancelling a new row's first edit deletes it through this command without a sender.
        const bool placeholder = dm->PostAborted.isSet(ds);
        ds->cancel();
        // The cancel has already led to the deletion of a new row, so going on would delete and
        // reopen a second time.
        if (placeholder) return;
    }
    // The row is deleted by its own ID through the connection, then the data set is reopened with
    // the same command text to show the result. An error in any step is shown and ends the
    // command.
    if (!RunShowingError([&] {
            dm->ADOKadastrConnection.execute(QStringLiteral("DELETE FROM ZorPochvy WHERE ID = ?"), {id});
            ds->close();
            ds->open();
        }))
        return;
    if (Grid && Grid->isVisible()) Grid->setFocus();
    dm->PostAborted.clear(ds);
}

// --- pick list, find, filter, view -------------------------------------------------------------

void TfrmZorPochvy::GridFillPickList(TVantDBGrid* grid) {
    TVantDataColumn* column = grid->GetSelectedColumn();
    if (!column || column->Field.FieldName != QLatin1String("ZorsName")) return;
    // The land users of the row's district; while the find dialog picks a replacement, those
    // under the tab's address.
    const QString code = frmFind && frmFind->isVisible()
                             ? frmKLADR->GetKLADR()
                             : landUserSoils()->fieldByName(QStringLiteral("KLADR"))->asString();
    TVantPickList& list = column->EnsurePickList();
    // Cleared before the query, so entries of the previous row's district do not remain even when
    // the query fails.
    list.Clear();
    RunShowingError([&] {
        for (const LandUserName& user : LandUsersUnder(dm->ADOKadastrConnection, code))
            list.Add(user.name, user.id);
    });
}

void TfrmZorPochvy::tbFindClick() {
    if (!Grid || !frmFind || !PostGridEdit(Grid)) return;
    // The grid is handed over only when the dialog works on another one, so pressing the button
    // again just brings the dialog to the front.
    if (frmFind->Grid() != Grid) frmFind->SetGrid(Grid, replaceTarget());
    frmFind->show(); // it stays open beside the tab
    frmFind->raise();
}

// The text and its values are replaced together, because the placeholders in the text match the
// values by position. An empty text means no filter.
void TfrmZorPochvy::SetFilter(const QString& text, const QVariantList& params) {
    FilterText = text;
    FilterParams = params;
    ReloadData();
}

void TfrmZorPochvy::tbFilterClick() {
    if (!FilterText.isEmpty())
        mFilterOffClick();
    else
        mFilterClick();
    // The click has flipped the button whatever happened next. If the dialog was cancelled or the
    // new filter failed, this brings it back in line with FilterText.
    tbFilter->setChecked(!FilterText.isEmpty());
    if (Grid && Grid->isVisible()) Grid->setFocus();
}

void TfrmZorPochvy::mFilterClick() {
    if (!Grid || !frmFilter || !landUserSoils()->active()) return;
    frmFilter->SetGrid(Grid);
    // A cancelled dialog leaves the present filter as it was.
    if (frmFilter->exec() == QDialog::Accepted) SetFilter(frmFilter->FilterText, frmFilter->FilterParams);
}

void TfrmZorPochvy::mFilterOffClick() {
    SetFilter(QString(), {});
}

void TfrmZorPochvy::tbGridViewClick() {
    ChooseGridColumns(Grid);
}

void TfrmZorPochvy::tbGraphClick() {
    if (!frmZPGraph) return;
    frmZPGraph->show(); // beside the tab, not modal
    frmZPGraph->raise();
}

// --- Excel -----------------------------------------------------------------------------------

void TfrmZorPochvy::tbLoadExcelClick() {
    if (!connected() || RestrictedMode()) return;
    // Editing ends before the import, because a successful one reopens the data set under the
    // grid.
    LeaveEditMode();
    // The land users' soils tab gives the dialog its address code itself as its territory.
    if (ShowExcelImport(5, landUserSoils(), frmKLADR->GetAddress(), 0, frmKLADR->GetKLADR()))
        ReopenDataSet(landUserSoils());
    if (Grid) Grid->setFocus();
}

void TfrmZorPochvy::tbImportExcelClick() {
    db::TDataSet* ds = landUserSoils();
    if (!connected() || !Grid || !PostGridEdit(Grid)) return;
    // The walk moves the address frame, and its callback refills the land user box and reloads the
    // table for the new node.
    TreeWalk walk(frmKLADR, [this](const QString&) { AddressChanged(); });
    // Both answers are taken now, because the loop below changes the address and the box.
    const bool atRegion = walk.AtRegion();
    const bool landUserChosen = ChosenZorID() >= 0;
    if (atRegion) {
        if (frmWhatZPToExcel) frmWhatZPToExcel->rbCurTable->setChecked(true);
    } else {
        if (!frmWhatZPToExcel) return;
        // Exporting the rest of a district starts from a chosen land user, so that option is
        // closed when there is none.
        frmWhatZPToExcel->rbDistrictAll->setEnabled(landUserChosen);
        if (frmWhatZPToExcel->exec() != QDialog::Accepted) return;
    }
    // At the region the dialog is not shown and may be null; the test of atRegion comes first so
    // that its buttons are not read then.
    const bool currentOnly = atRegion || frmWhatZPToExcel->rbCurTable->isChecked();
    const bool districtOnly = !atRegion && frmWhatZPToExcel->rbDistrictAll->isChecked();
    // The grid does not follow the many reloads. The loop is left by break or done and never by
    // return, so enableControls below is reached.
    ds->disableControls();
    QString folder;
    bool firstPass = true;
    // One workbook per land user from the chosen one on (or per address when none is chosen),
    // then, for the whole region, through the following tree nodes.
    for (bool done = false; !done;) {
        // Starts at the current entry: with 5 land users and index 2 chosen, it visits 2, 3 and 4.
        // With none chosen it starts at -1 and runs once, even for an empty box.
        for (int i = cbZors->currentIndex(); i < cbZors->count(); ++i) {
            if (!firstPass) {
                cbZors->setCurrentIndex(i);
                ReloadData();
            }
            // The first pass uses the table as it is already loaded; later passes select the entry
            // and reload.
            firstPass = false;
            if (ds->recordCount() > 0) {
                const QString name = CleanFileName(QStringLiteral("Почвенные разности (") + frmKLADR->GetAddress() +
                                                   QStringLiteral(" - ") + cbZors->currentText() + u')');
                // The folder is empty for the first workbook and afterwards the one last used. A
                // false result ends the whole export, not just this workbook.
                if (!ExportGridToExcel(name, Grid, folder, SetupZorPochvySheet)) {
                    done = true;
                    break;
                }
                folder = LastExcelExportFolder();
            }
            if (currentOnly) {
                done = true;
                break;
            }
            if (i < 0) break; // no land user chosen: the address's table was the one
        }
        // The order counts: Next() moves the address, so it must not be called when the export is
        // finished or limited to the district.
        if (done || districtOnly || !walk.Next()) break;
        // In the next district the export begins with the first land user, not with the index
        // reached in the previous one.
        if (landUserChosen && cbZors->count() > 0) cbZors->setCurrentIndex(0);
    }
    ds->enableControls();
    if (Grid->isVisible()) Grid->setFocus();
}
