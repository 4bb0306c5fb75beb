/*
 * Lists maximum tax rates in a grid that starts in browse mode and is edited in place once tbEdit
 * is pressed. LoadTable runs the derived form's query and builds the grid the first time;
 * afterwards ReloadData only refreshes the rows. The name column is refitted whenever the viewport
 * or the set of visible columns changes. Edit mode lives in both the grid and tbEdit, so the
 * methods that switch one also bring the other into line.
 */
#include "common/dialogs/MaxRatesForm.h"

#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/dialogs/DatabaseSession.h"
#include "common/grid/DataGridSetup.h"
#include "common/grid/GridEditing.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/ErrorMessage.h"
#include "common/ui/ToolBarButtons.h"

#include <QAction>
#include <QLabel>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// kNameColumn and kFirstRateColumn are positions in this table. SetPickerMode treats everything
// from kFirstRateColumn to the end as a rate column, so a column of another kind belongs before
// it.
constexpr TDataGridColumn kColumns[] = {{"No"}, {"Name", 1}, {"Rate"}, {"NewRate"}};
constexpr int kColumnCount = int(std::size(kColumns));
constexpr int kNameColumn = 1;
constexpr int kFirstRateColumn = 2;
constexpr int kNarrowestName = 20; // digits: narrower than this the column scrolls sideways
} // namespace

// Only the caption and the tool bar are made here. The grid needs the dataset, which comes from a
// pure virtual method that cannot be called during this constructor, so it waits for LoadTable.
TMaxRatesForm::TMaxRatesForm(QWidget* parent, const QString& rateCaption, const TVantGridProfile& gridProfile)
    : TTabForm(parent), m_rateCaption(rateCaption), m_gridProfile(gridProfile) {
    setObjectName(QStringLiteral("frmMaxRates"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel1 = new QLabel(QStringLiteral("Максимальные ставки налогов"), this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    QFont bold = Panel1->font();
    bold.setBold(true);
    Panel1->setFont(bold);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setMinimumHeight(24);
    layout->addWidget(Panel1);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(20, 20)); // as every tab's tool bar
    tbEdit = AddToolBarButton(ToolBar, "tbEdit", "Редактировать таблицу ставок налогов",
                              QStyle::SP_FileDialogDetailedView, true);
    layout->addWidget(ToolBar);
    connect(tbEdit, &QToolButton::clicked, this, [this] { tbEditClick(); });
}

void TMaxRatesForm::SetToolVisible(QWidget* control, bool visible) {
    // A control that is not on the tool bar matches no action, and nothing happens.
    for (QAction* action : ToolBar->actions())
        if (ToolBar->widgetForAction(action) == control) action->setVisible(visible);
}

void TMaxRatesForm::LoadTable() {
    db::TDataSet* ds = MaxRatesDataSet();
    if (!ds) return;
    ReloadData();
    if (!Grid) BuildGrid(ds);
}

void TMaxRatesForm::BuildGrid(db::TDataSet* ds) {
    // Editing waits for tbEdit.
    Grid = CreateDataGrid(this, QStringLiteral("DBMaxRates"), kColumnCount, 3, 1, m_gridProfile);
    Grid->SetRowHeight(0, 24);
    Grid->SetRowHeight(1, 24);
    BindGridColumns(Grid, ds, kColumns);
    Grid->Header.MergeCells(0, 1, 0, 1);
    Grid->Header.MergeCells(1, 1, 0, 1);
    // One heading spans both rate columns; its text goes into the cell at column 2, row 0.
    Grid->Header.MergeCells(kFirstRateColumn, 0, 1, 0);
    Grid->GetHeaderCell(kFirstRateColumn, 0)->Text = m_rateCaption;
    Grid->SetDataSource(ds);
    // Row 2 is the last of the three header rows and takes the column numbers.
    NumberAndSizeGridColumns(Grid, 2);
    // The viewport is watched rather than the form, because its width also changes when a vertical
    // scroll bar appears or goes.
    Grid->View()->viewport()->installEventFilter(this);
    FitNameColumn();
    Grid->OnClick = [this](TVantDBGrid*) { GridClick(); };
    Grid->OnDblClick = [this](TVantDBGrid*) { GridDblClick(); };
}

bool TMaxRatesForm::eventFilter(QObject* watched, QEvent* event) {
    if (Grid && watched == Grid->View()->viewport() && event->type() == QEvent::Resize) FitNameColumn();
    // The event is passed on, not consumed, so the view still handles its own resize.
    return TTabForm::eventFilter(watched, event);
}

void TMaxRatesForm::FitNameColumn() {
    if (!Grid) return;
    int others = 0;
    // A hidden column can have a negative width, which must count as 0 or it would add to the
    // room.
    for (int col = 0; col < kColumnCount; ++col)
        if (col != kNameColumn) others += std::max(0, Grid->GetColWidth(col));
    // With a viewport of 600 and other columns of 200 in total, the name column gets 400. At a
    // viewport of 300 only 100 would be left, so with a CharWidth of 7 the minimum of 140 applies.
    const int room = Grid->View()->viewport()->width() - others;
    Grid->SetColWidth(kNameColumn, std::max(room, kNarrowestName * Grid->CharWidth()));
}

// Returns 0 while there is no grid or the dataset is closed, so a caller has to treat 0 as
// unknown. Otherwise, a longest name of 300 pixels, 20 around the viewport and 200 of other
// columns give 300 + 8 + 20 + 200 = 528.
int TMaxRatesForm::NamesWidth() const {
    db::TDataSet* ds = MaxRatesDataSet();
    if (!Grid || !ds || !ds->active()) return 0;
    const int index = ds->fieldByName(QStringLiteral("Name"))->index();
    const QFontMetrics fm(Grid->View()->font());
    int longest = 0;
    for (int row = 0; row < ds->viewRowCount(); ++row)
        longest = std::max(longest, fm.horizontalAdvance(ds->displayTextAt(row, index)));
    // The cell's text margins, the shown columns and what frames the view.
    int width = longest + 8 + Grid->width() - Grid->View()->viewport()->width();
    for (int col = 0; col < kColumnCount; ++col)
        if (col != kNameColumn) width += std::max(0, Grid->GetColWidth(col));
    return width;
}

void TMaxRatesForm::ReloadData() {
    db::TDataSet* ds = MaxRatesDataSet();
    if (!ds) return;
    WaitCursor wait;
    RunShowingError([&] {
        // SelectRates expects a closed dataset, so this order must stay.
        ds->close();
        SelectRates(ds);
        ds->open();
    });
    // Cleared even after a reported error, so FormShow does not repeat the query by itself.
    NeedsReload = false;
}

void TMaxRatesForm::FormShow() {
    if (NeedsReload) ReloadData();
}

void TMaxRatesForm::tbEditClick() {
    if (!MaxRatesDataSet()) return;
    // For a restricted user this is false whatever the button says, so a click can only lead to
    // browse mode.
    const bool editing = tbEdit->isChecked() && !RestrictedMode();
    if (!SwitchGridEditing(Grid, editing, true)) {
        // A refused switch puts the button back down. setChecked does not emit clicked, so this
        // method is not entered again.
        tbEdit->setChecked(true);
        return;
    }
    if (editing) EditModeEntered();
}

void TMaxRatesForm::IdleUpdate() {
    const db::TDataSet* ds = MaxRatesDataSet();
    // A restricted user never writes the maximum rates; the login has put the panel in browse mode
    // (FollowAccount).
    tbEdit->setEnabled(ds && ds->active() && Grid && ds->recordCount() > 0 && !RestrictedMode());
}

void TMaxRatesForm::SetPickerMode(bool picking) {
    Panel1->setVisible(!picking);
    if (Grid) {
        for (int col = kFirstRateColumn; col < kColumnCount; ++col) Grid->Column(col).Field.SetVisible(!picking);
        // Hiding or showing the rate columns changes the room left for the names.
        FitNameColumn();
    }
    // Changing the button from code does not run tbEditClick, so the grid is switched here
    // explicitly.
    if (picking && tbEdit->isChecked()) {
        SwitchGridEditing(Grid, false, true);
        tbEdit->setChecked(false);
    }
}
