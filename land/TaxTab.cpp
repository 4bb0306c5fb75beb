/*
 * Drives a tax tab from its tool bar: it builds the query for the current mode, category and
 * address, opens it, and keeps grid, columns and footer in step. First load, a filter change and a
 * switch of mode all pass through ReloadData, while the derived tab supplies the SQL, the totals
 * rule and the row id through virtual methods. The grid is built only after a first successful
 * opening, so code that may run earlier tests Grid.
 */
#include "land/TaxTab.h"

#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/dialogs/formGraph.h"
#include "common/grid/DataGridSetup.h"
#include "common/grid/VantDBGrid.h"
#include "common/kladr/frameKLADR.h"
#include "common/ui/AppEvents.h"
#include "common/ui/ErrorMessage.h"
#include "common/ui/ToolBarButtons.h"
#include "land/DataMode.h"
#include "land/Function.h"
#include "land/WndMain.h"
#include "land/frameCategory.h"

#include <QComboBox>
#include <QSet>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

TaxGridLayout taxLayout(const TTaxTab::GridLayout& g) {
    return {g.name, g.fields, g.editable, g.groups, g.nameColumns, g.shownColumns};
}

} // namespace

// Every column but the row number may be chosen.
TTaxTab::TTaxTab(const GridLayout& gridLayout, QWidget* parent)
    : TTaxTabForm(taxLayout(gridLayout), 1, parent), m_gridLayout(gridLayout) {
    // Construction leaves an empty tool bar. AddFramesAndViewButtons has to run before IdleUpdate
    // or a connected ReloadData, as both use the frames without a null test.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar = new QToolBar(this);
    ToolBar->setIconSize(QSize(20, 20));
    layout->addWidget(ToolBar);
}

QToolButton* TTaxTab::AddButton(const QString& name, const QString& hint, int icon, bool checkable) {
    return AddToolBarButton(ToolBar, name, hint, icon, checkable);
}

void TTaxTab::AddFramesAndViewButtons() {
    ToolBar->addSeparator();
    frmCategory = new TfrmCategory(ToolBar);
    frmCategory->setObjectName(QStringLiteral("frmCategory"));
    // The old row may not be listed under the new filter, so the reload does not look for it.
    frmCategory->OnChange = [this](TfrmCategory*, int) { ReloadData(false); };
    AddToolBarFrame(ToolBar, frmCategory);
    frmKLADR = new TfrmKLADR(ToolBar);
    frmKLADR->setObjectName(QStringLiteral("frmKLADR"));
    frmKLADR->setMinimumWidth(260);
    frmKLADR->OnChange = [this](TfrmKLADR*, const QString&, const QString&) { ReloadData(false); };
    AddToolBarFrame(ToolBar, frmKLADR);
    ToolBar->addSeparator();
    tbGridView = AddButton(QStringLiteral("tbGridView"), QStringLiteral("Управление отображением столбцов в таблице"),
                           QStyle::SP_FileDialogListView);
    connect(tbGridView, &QToolButton::clicked, this, [this] { tbGridViewClick(); });
}

bool TTaxTab::connected() const {
    return dm && dm->IsConnected();
}

// --- protocol --------------------------------------------------------------------------------

void TTaxTab::LoadTable() {
    if (!connected()) return;
    ReloadData(true);
    // After a failed opening the dataset is inactive and no grid is built, so a later call tries
    // again; once Grid exists, a call only reloads.
    if (!Grid && DataSet()->active()) {
        BuildGrid();
        ApplyColumnLayout();
        // Built while the opening waits for its login: the grid takes the tab's mode, which the
        // account then settled follows (FollowAccount).
        SetGridEditMode(Grid, IsEditMode());
        // The reload above ran without a grid, and UpdateTotals returns at once in that case, so
        // the browse totals are worked out here.
        if (!IsEditMode()) UpdateTotals();
    }
}

void TTaxTab::ApplyProjectData(const QString& kladr, int categoryId) {
    frmKLADR->SetKLADR(kladr);
    frmCategory->SetCategoryID(categoryId);
}

void TTaxTab::FormShow() {
    // ReloadData clears the flag only after its query has opened, so a failed reload is tried
    // again at the next showing.
    if (NeedsReload) ReloadData(true);
    ApplyColumnLayout();
}

bool TTaxTab::CanLeave() {
    return !connected() || PostGridEdit(Grid);
}

void TTaxTab::IdleUpdate() {
    const db::TDataSet* ds = DataSet();
    const bool open = ds && ds->active() && Grid;
    const bool rows = open && ds->recordCount() > 0;
    const bool mayWrite = !RestrictedMode();
    // The rates tab adds and deletes no row: it has none of these buttons.
    if (tbAdd) tbAdd->setEnabled(open && mayWrite);
    tbEdit->setEnabled(rows && mayWrite);
    for (QToolButton* button : {tbDelete, tbDeleteAll})
        if (button) button->setEnabled(rows && mayWrite);
    const bool editing = open && ds->isEditing();
    // A change in either frame reloads and so closes the dataset, which must not happen under a
    // row still being edited.
    frmCategory->setEnabled(!editing);
    frmKLADR->setEnabled(!editing);
    tbGridView->setEnabled(open && !IsEditMode());
    tbGraph->setEnabled(rows && frmGraph);
    IdleUpdateMore(open, rows);
    // A restricted user browses only; the login has put the tab in browse mode (FollowAccount).
    KeepRestrictedBrowsing(Grid, RestrictedMode(), false);
}

// --- grid ------------------------------------------------------------------------------------

void TTaxTab::BuildGrid() {
    TTaxTabForm::BuildGrid();
    GridBuilt();
}

void TTaxTab::ApplyColumnLayout() {
    ShowTaxColumns();
}

// --- query and totals ------------------------------------------------------------------------

void TTaxTab::ReloadData(bool keepPosition) {
    if (!connected()) return;
    WaitCursor wait;
    db::TDataSet* ds = DataSet();
    TidyUpAtReload();
    TaxQueryOptions options;
    options.viewMode = !IsEditMode();
    options.lenSCCost = ProjectDecimals("LenSCCost", 4);
    options.lenCost = ProjectDecimals("LenCost", 4);
    options.lenRate = ProjectDecimals("LenRate", 2);
    options.lenSbor = ProjectDecimals("LenSbor", 0);
    options.noEdZem = NoEdZem;
    options.noObosUch = NoObosUch;
    options.categoryId = frmCategory->GetCategoryID();
    options.kladr = frmKLADR->GetKLADR();

    const QString idField = RowIdField();
    // Taken before the close, while the current row can still be read. With no open dataset,
    // wanted position or current record it stays null, and the search after opening is skipped.
    const QVariant id =
        ds->active() && keepPosition && ds->recNo() > 0 ? ds->fieldByName(idField)->value() : QVariant();
    if (!RunShowingError([&] {
            // The SQL is built before the old rows are closed, so an exception in BuildQuery
            // leaves the previous result open.
            const SqlText query = BuildQuery(options);
            ds->close();
            // Edit mode keeps the key even in a tab whose browse query repeats rows. With the key
            // left empty, the id is still used to find the row again.
            ds->setKeyField(options.viewMode && BrowseRepeatsRows() ? QString() : idField);
            ds->setCommandText(query.sql, query.params);
            ds->open();
            if (!id.isNull()) ds->locate(idField, {id});
        }))
        return;
    QueryOpened();
    ShowModeTotals();
    NeedsReload = false;
}

bool TTaxTab::TidyUp() {
    // Housekeeping writes: only for an account that may write, never while an opening waits for
    // its login.
    if (!connected() || RestrictedMode()) return false;
    bool removed = false;
    RunShowingError([&] { removed = RemoveUnusedPlaceholder(); });
    return removed;
}

void TTaxTab::UpdateTotals() {
    if (!connected() || !Grid || Grid->Footer.RowCount < 1) return;
    // The weight field and the two decimals set below replace whatever the derived tab put there;
    // the rest of the rule is its own.
    TaxTotalsRule rule = TotalsRule();
    // Land without a specific cost of its own weighs nothing in the average specific costs.
    rule.weightField = QStringLiteral("PricedArea");
    rule.lenSbor = ProjectDecimals("LenSbor", 0);
    rule.lenSCCost = ProjectDecimals("LenSCCost", 4);
    const TaxTotals totals = SumTaxRows(*DataSet(), rule);
    TotalsComputed(totals);
    ShowTaxTotals(Grid, totals, rule, GetValueFormats(QStringLiteral("#")));
}

QList<qint64> TTaxTab::ListedIds() const {
    const db::TDataSet* ds = DataSet();
    QList<qint64> ids;
    QSet<qint64> seen;
    // Needs an open dataset with an ID field. When a browse query repeats a row, IDs 7, 7, 9 give
    // the list 7, 9.
    const int key = ds->fieldByName(QStringLiteral("ID"))->index();
    for (int row = 0; row < ds->recordCount(); ++row) {
        const qint64 id = ds->fieldValueAt(row, key).toLongLong();
        if (!seen.contains(id)) ids << id;
        seen.insert(id);
    }
    return ids;
}

// --- commands --------------------------------------------------------------------------------

void TTaxTab::tbEditClick() {
    if (!connected()) return;
    // The button has already changed when this runs, so IsEditMode tells the mode being entered
    // and the reload fetches that mode's query.
    if (IsEditMode()) {
        ReloadData(true);
        ApplyColumnLayout();
        SetGridEditMode(Grid, !RestrictedMode());
        return;
    }
    // The pending edit has to be stored before the reload closes the dataset. If it is refused,
    // nothing is reloaded and the posted event restores the button.
    if (!PostGridEdit(Grid)) {
        PostAppEvent(this, WM_TAB_EDIT);
        return;
    }
    ReloadData(true);
    ApplyColumnLayout();
    SetGridEditMode(Grid, false);
}

void TTaxTab::EnterEditingAtFirstColumn() {
    tbEdit->setChecked(true);
    SetGridEditMode(Grid, true);
    // Columns count from 0, so with one fixed column (index 0) the cursor goes to column 1.
    if (Grid) Grid->SetCol(Grid->GetFixedCols());
}

void TTaxTab::tbGridViewClick() {
    ChooseTaxColumns();
}

// The grid as a workbook, named after the sheet and the category and territory shown.
void TTaxTab::tbSaveExcelClick() {
    if (!connected() || !Grid) return;
    if (m_gridLayout.postBeforeExport && !PostGridEdit(Grid)) return;
    const QTabWidget* sheets = WndMain ? WndMain->PageControl : nullptr;
    // Sheet "A", category "B" and territory "C" give "A (B, C)" before CleanFileName; without a
    // main window the name starts at the bracket.
    const QString caption = sheets ? sheets->tabText(sheets->indexOf(WndMain->SheetOf(m_gridLayout.form))) : QString();
    ExportGridToExcel(CleanFileName(caption + QStringLiteral(" (") + frmCategory->cbList->currentText() +
                                    QStringLiteral(", ") + ExportTerritory() + u')'),
                      Grid, QString(), m_gridLayout.sheetSetup);
    DataSet()->first();
}

QString TTaxTab::ExportTerritory() const {
    return frmKLADR->GetAddress();
}

// Handles the event of a refused switch to browse mode: the edit query's rows are still loaded, so
// only the button is set back.
void TTaxTab::WmTabEdit() {
    tbEdit->setChecked(true);
}
