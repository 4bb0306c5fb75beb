#include "building/formMaxRates.h"

#include "building/DataMode.h"
#include "building/Function.h"
#include "building/WindowMain.h"
#include "building/formVRI.h"
#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/dialogs/DatabaseSession.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/ErrorMessage.h"
#include "common/ui/ToolBarButtons.h"

#include <QLabel>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmMaxRates* frmMaxRates = nullptr;

namespace {
constexpr const char* kColumns[] = {"No", "Name", "Rate", "NewRate"};
} // namespace

TfrmMaxRates::TfrmMaxRates(QWidget* parent) : TTabForm(parent) {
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
    tbEdit = AddToolBarButton(ToolBar, "tbEdit", "Редактировать таблицу ставок налогов",
                              QStyle::SP_FileDialogDetailedView, true);
    layout->addWidget(ToolBar);
    connect(tbEdit, &QToolButton::clicked, this, [this] { tbEditClick(); });
    if (!frmMaxRates) frmMaxRates = this;
    if (WndMain) WndMain->DockForm(BuildingForm::MaxRates, this);
}

TfrmMaxRates::~TfrmMaxRates() {
    if (frmMaxRates == this) frmMaxRates = nullptr;
}

void TfrmMaxRates::LoadTable() {
    if (!dm || !dm->IsConnected()) return;
    ReloadData();
    if (!Grid) BuildGrid();
}

void TfrmMaxRates::BuildGrid() {
    db::TDataSet* ds = dm->adsMaxRates;
    Grid = new TVantDBGrid(this);
    Grid->setObjectName(QStringLiteral("DBMaxRates"));
    layout()->addWidget(Grid);
    Grid->SetColCount(4);
    Grid->SetDefaultRowHeight(18);
    Grid->SetFixedCols(1);
    Grid->SetFixedRows(3);
    Grid->Header.TitleRow = 1;
    TGridOptions options = Grid->OptionsCopy | goTabs | goDrawFocusSelected | goColSizing;
    options &= ~TGridOptions(goRangeSelect | goEditing);
    Grid->SetOptions(options);
    Grid->SetRowHeight(0, 24);
    Grid->SetRowHeight(1, 24);
    for (int col = 0; col < 4; ++col)
        Grid->Column(col).Field.SetField(ds->fieldByName(QString::fromLatin1(kColumns[col])));
    Grid->Column(1).Field.SetReadOnly(true);
    Grid->Header.MergeCells(0, 1, 0, 1);
    Grid->Header.MergeCells(1, 1, 0, 1);
    Grid->Header.MergeCells(2, 0, 1, 0);
    Grid->GetHeaderCell(2, 0)->Text = QStringLiteral("Ставка налога, %");
    Grid->SetDataSource(ds);
    for (int col = 0; col < 4; ++col) {
        Grid->GetHeaderCell(col, 2)->Text = QString::asprintf("%02d", col + 1);
        Grid->SetColWidth(col, Grid->CharWidth() * Grid->Column(col).Field.GetDisplayWidth());
    }
    Grid->OnClick = [this](TVantDBGrid*) { GridClick(); };
    Grid->OnDblClick = [this](TVantDBGrid*) { GridClick(); };
}

void TfrmMaxRates::ReloadData() {
    if (!dm || !dm->IsConnected()) return;
    WaitCursor wait;
    db::TDataSet* ds = dm->adsMaxRates;
    try {
        ds->close();
        // Group 0 is no group to choose or to rate.
        ds->setCommandText(QStringLiteral("SELECT * FROM VRIs WHERE \"No\" <> 0 ORDER BY VRIs.\"No\""));
        ds->open();
    } catch (const db::SqlError& e) {
        ShowError(e);
    }
    NeedsReload = false;
}

void TfrmMaxRates::FormShow() {
    if (NeedsReload) ReloadData();
}

void TfrmMaxRates::tbEditClick() {
    if (!dm || !dm->IsConnected()) return;
    const bool editing = tbEdit->isChecked() && !RestrictedMode;
    if (!SetGridEditMode(Grid, editing)) {
        tbEdit->setChecked(true);
        return;
    }
    if (editing && Grid && Grid->Col() < 2) Grid->SetCol(2);
}

void TfrmMaxRates::IdleUpdate() {
    const db::TDataSet* ds = dm ? dm->adsMaxRates : nullptr;
    tbEdit->setEnabled(ds && ds->active() && Grid && ds->recordCount() > 0 && !RestrictedMode);
    // A restricted user never writes the maximum rates, also after a login in edit mode.
    if (Grid && RestrictedMode && tbEdit->isChecked()) {
        SetGridEditMode(Grid, false);
        tbEdit->setChecked(false);
    }
}

void TfrmMaxRates::GridClick() {
    if (frmVRI && frmVRI->isVisible()) frmVRI->done(QDialog::Accepted);
}
