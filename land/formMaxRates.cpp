#include "land/formMaxRates.h"

#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/ErrorMessage.h"
#include "land/DataMode.h"
#include "land/Function.h"
#include "land/WndMain.h"
#include "land/formVRI.h"
#include "land/frameCategory.h"

#include <QApplication>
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
    QFont bold = Panel1->font();
    bold.setBold(true);
    Panel1->setFont(bold);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setMinimumHeight(24);
    layout->addWidget(Panel1);

    ToolBar = new QToolBar(this);
    tbEdit = new QToolButton(ToolBar);
    tbEdit->setObjectName(QStringLiteral("tbEdit"));
    tbEdit->setCheckable(true);
    tbEdit->setToolTip(QStringLiteral("Редактировать таблицу ставок налогов"));
    tbEdit->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    ToolBar->addWidget(tbEdit);
    frmCategory = new TfrmCategory(ToolBar);
    frmCategory->OnChange = [this](TfrmCategory*, int) { ReloadData(); };
    ToolBar->addWidget(frmCategory);
    tsEnter = ToolBar->addSeparator();
    tbEnter = new QToolButton(ToolBar);
    tbEnter->setObjectName(QStringLiteral("tbEnter"));
    tbEnter->setText(QStringLiteral("Выбрать"));
    tbEnter->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    tbEnter->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar->addWidget(tbEnter);
    tsEnter->setVisible(false);
    SetToolVisible(tbEnter, false);
    layout->addWidget(ToolBar);

    connect(tbEdit, &QToolButton::clicked, this, [this] { tbEditClick(); });
    connect(tbEnter, &QToolButton::clicked, this, [this] { tbEnterClick(); });
    if (!frmMaxRates) frmMaxRates = this;
    if (WndMain) WndMain->DockForm(LandForm::MaxRates, this);
}

TfrmMaxRates::~TfrmMaxRates() {
    if (frmMaxRates == this) frmMaxRates = nullptr;
}

void TfrmMaxRates::SetToolVisible(QWidget* control, bool visible) {
    for (QAction* action : ToolBar->actions())
        if (ToolBar->widgetForAction(action) == control) action->setVisible(visible);
}

void TfrmMaxRates::ApplyProjectData(const QString&, int categoryId) {
    frmCategory->SetCategoryID(categoryId);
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
    options &= ~TGridOptions(goRangeSelect);
    Grid->SetOptions(options);
    Grid->SetRowHeight(0, 24);
    Grid->SetRowHeight(1, 24);
    for (int col = 0; col < 4; ++col)
        Grid->Column(col).Field.SetField(ds->fieldByName(QString::fromLatin1(kColumns[col])));
    Grid->Column(1).Field.SetReadOnly(true);
    Grid->Header.MergeCells(0, 1, 0, 1);
    Grid->Header.MergeCells(1, 1, 0, 1);
    Grid->Header.MergeCells(2, 0, 1, 0);
    Grid->GetHeaderCell(2, 0)->Text = QStringLiteral("Ставка земельного налога, %");
    Grid->SetDataSource(ds);
    for (int col = 0; col < 4; ++col) {
        Grid->GetHeaderCell(col, 2)->Text = QString::asprintf("%02d", col + 1);
        Grid->SetColWidth(col, Grid->CharWidth() * Grid->Column(col).Field.GetDisplayWidth());
    }
    Grid->OnDblClick = [this](TVantDBGrid*) { GridDblClick(); };
}

void TfrmMaxRates::ReloadData() {
    if (!dm || !dm->IsConnected()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    db::TDataSet* ds = dm->adsMaxRates;
    const int category = frmCategory->GetCategoryID();
    try {
        ds->close();
        // Segment 0 is the category itself, never a use kind to choose.
        if (category <= 0)
            ds->setCommandText(QStringLiteral("SELECT * FROM VRIs WHERE VRIs.ID = 0"));
        else
            ds->setCommandText(
                QStringLiteral("SELECT * FROM VRIs WHERE CategoryID = ? AND \"No\" <> 0 ORDER BY VRIs.\"No\""),
                {category});
        ds->open();
    } catch (const db::SqlError& e) {
        ShowError(e);
    }
    QApplication::restoreOverrideCursor();
}

void TfrmMaxRates::tbEditClick() {
    db::TDataSet* ds = dm->adsMaxRates;
    const bool editing = tbEdit->isChecked() && !RestrictedMode;
    if (!SetGridEditMode(Grid, editing)) {
        tbEdit->setChecked(true);
        return;
    }
    try {
        if (editing && ds->active() && ds->recNo() > 0) ds->edit();
    } catch (const db::SqlError& e) {
        ShowError(e);
    }
}

void TfrmMaxRates::IdleUpdate() {
    db::TDataSet* ds = dm ? dm->adsMaxRates : nullptr;
    tbEdit->setEnabled(ds && ds->active() && Grid && ds->recordCount() > 0 && !RestrictedMode);
    if (Grid && RestrictedMode && Grid->OptionsCopy.testFlag(goEditing)) {
        SetGridEditMode(Grid, false);
        tbEdit->setChecked(false);
    }
}

void TfrmMaxRates::tbEnterClick() {
    if (frmVRI && frmVRI->isVisible()) frmVRI->done(QDialog::Accepted);
}

void TfrmMaxRates::GridDblClick() {
    tbEnterClick();
}
