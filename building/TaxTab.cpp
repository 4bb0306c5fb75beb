#include "building/TaxTab.h"

#include "building/DataMode.h"
#include "building/Function.h"
#include "building/WindowMain.h"
#include "common/db/DataSet.h"
#include "common/dialogs/DatabaseSession.h"
#include "common/dialogs/formGraph.h"
#include "common/exchange/SaveExcel.h"
#include "common/exchange/SheetSetups.h"
#include "common/grid/VantDBGrid.h"
#include "common/kladr/frameKLADR.h"
#include "common/ui/ToolBarButtons.h"

#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

TTaxTab::TTaxTab(const TaxGridLayout& layout, int firstSumColumn, QWidget* TWndMain::*sheet, QWidget* parent)
    : TTabForm(parent), m_layout(layout), m_firstSumColumn(firstSumColumn), m_sheet(sheet) {
    ShownColumns.fill(true);
    ToolBar2 = CreateTabToolBar(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
}

QToolButton* TTaxTab::AddButton(const char* name, const char* hint, int icon, bool checkable) {
    return AddToolBarButton(ToolBar2, name, hint, icon, checkable);
}

void TTaxTab::AddEditButton(const char* hint) {
    tbEdit = AddButton("tbEdit", hint, QStyle::SP_FileDialogDetailedView, true);
    tbEdit->setChecked(true);
    connect(tbEdit, &QToolButton::clicked, this, [this] { tbEditClick(); });
}

void TTaxTab::AddTerritoryFrame() {
    frmKLADR = new TfrmKLADR(ToolBar2);
    frmKLADR->setObjectName(QStringLiteral("frmKLADR"));
    frmKLADR->setMinimumWidth(260);
    frmKLADR->OnChange = [this](TfrmKLADR*, const QString& code, const QString&) { TerritoryChanged(code); };
    ToolBar2->addWidget(frmKLADR);
}

void TTaxTab::AddGridViewButton() {
    tbGridView =
        AddButton("tbGridView", "Управление отображением столбцов в таблице", QStyle::SP_FileDialogListView);
    connect(tbGridView, &QToolButton::clicked, this, [this] { tbGridViewClick(); });
}

void TTaxTab::AddExportButtons() {
    tbSaveExcel = AddButton("tbSaveExcel", "Выгрузить данные в Excel", QStyle::SP_ArrowUp);
    tbGraph = AddButton("tbGraph", "Диаграммы", QStyle::SP_FileDialogInfoView);
    connect(tbSaveExcel, &QToolButton::clicked, this, [this] { tbSaveExcelClick(); });
    connect(tbGraph, &QToolButton::clicked, this, [this] { tbGraphClick(); });
}

bool TTaxTab::connected() const {
    return dm && dm->IsConnected();
}

bool TTaxTab::mayWrite() const {
    return !RestrictedMode && !ReadOnlyDatabase;
}

bool TTaxTab::IsEditMode() const {
    return tbEdit->isChecked();
}

void TTaxTab::ApplyProjectData(const QString& kladr, int) {
    frmKLADR->SetKLADR(kladr);
}

bool TTaxTab::CanLeave() {
    return !connected() || PostGridEdit(Grid);
}

void TTaxTab::BuildGrid() {
    Grid = BuildTaxGrid(this, m_layout, DataSet(), ShownColumns);
    ApplyColumnVisibility();
    SetGridEditMode(Grid, IsEditMode());
}

void TTaxTab::ApplyColumnVisibility() {
    if (!Grid) return;
    const bool edit = NarrowLayout();
    for (int col = m_firstSumColumn; col < Grid->GetColCount(); ++col)
        Grid->Column(col).Field.SetVisible(!edit && ShownColumns[std::size_t(col)]);
    Grid->Footer.Cell(0, 0)->Text = edit ? QString() : QStringLiteral("Итого");
    Grid->Refresh();
}

void TTaxTab::tbEditClick() {
    if (!connected()) return;
    if (Grid) Grid->UpdateData();
    if (!SetGridEditMode(Grid, IsEditMode())) {
        // The pending row could not be posted: stay in edit mode with it.
        tbEdit->setChecked(true);
        return;
    }
    ApplyColumnVisibility();
    ModeChanged();
}

void TTaxTab::tbGridViewClick() {
    if (!connected() || !Grid) return;
    // Edit mode offers nothing to choose.
    const int last = IsEditMode() ? m_firstSumColumn - 1 : Grid->GetColCount() - 1;
    ChooseTaxGridColumns(Grid, m_layout, m_firstSumColumn, last, ShownColumns);
}

QString TTaxTab::ExportTerritory() const {
    return frmKLADR->GetAddress();
}

void TTaxTab::tbSaveExcelClick() {
    if (!connected() || !Grid) return;
    if (m_postBeforeExport && !PostGridEdit(Grid)) return;
    const QTabWidget* sheets = WndMain ? WndMain->PageControl : nullptr;
    const QString caption = sheets ? sheets->tabText(sheets->indexOf(WndMain->*m_sheet)) : windowTitle();
    ExportGridToExcel(CleanFileName(caption + QStringLiteral(" (") + ExportTerritory() + u')'), Grid,
                      QString(), SetupMOsSheet);
    DataSet()->first();
}

void TTaxTab::tbGraphClick() {
    if (!connected() || !frmGraph) return;
    frmGraph->DataSet = DataSet();
    frmGraph->exec();
}
