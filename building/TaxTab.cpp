/*
 * Gives the tax tabs their tool bar, the switch between editing and browsing, and the export of
 * the grid to Excel. The constructor creates an empty bar, which a derived tab fills by calling
 * the Add methods in the order it wants; the buttons they add lead to the click handlers here. The
 * state of tbEdit carries the mode, and a switch passes through posting, then the columns, then
 * the derived tab's ModeChanged.
 */
#include "building/TaxTab.h"

#include "building/DataMode.h"
#include "building/Function.h"
#include "building/WindowMain.h"
#include "common/db/DataSet.h"
#include "common/dialogs/DatabaseSession.h"
#include "common/exchange/SaveExcel.h"
#include "common/exchange/SheetSetups.h"
#include "common/grid/VantDBGrid.h"
#include "common/kladr/frameKLADR.h"
#include "common/ui/ToolBarButtons.h"

#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

// The sum columns follow the name columns; the chooser offers only them.
TTaxTab::TTaxTab(const TaxGridLayout& layout, QWidget* TWndMain::*sheet, QWidget* parent)
    : TTaxTabForm(layout, layout.nameColumns + 1, parent), m_sheet(sheet) {
    ToolBar2 = CreateTabToolBar(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
}

QToolButton* TTaxTab::AddButton(const char* name, const char* hint, int icon, bool checkable) {
    return AddToolBarButton(ToolBar2, name, hint, icon, checkable);
}

void TTaxTab::AddEditButton(const char* hint) {
    tbEdit = AddButton("tbEdit", hint, QStyle::SP_FileDialogDetailedView, true);
    // The tab starts in edit mode. Setting the state emits no clicked signal, so tbEditClick does
    // not run while the tab is still being built.
    tbEdit->setChecked(true);
    connect(tbEdit, &QToolButton::clicked, this, [this] { tbEditClick(); });
}

void TTaxTab::AddTerritoryFrame() {
    frmKLADR = new TfrmKLADR(ToolBar2);
    frmKLADR->setObjectName(QStringLiteral("frmKLADR"));
    frmKLADR->setMinimumWidth(260);
    frmKLADR->OnChange = [this](TfrmKLADR*, const QString& code, const QString&) { TerritoryChanged(code); };
    AddToolBarFrame(ToolBar2, frmKLADR);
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
    return !RestrictedMode();
}

// Needs AddTerritoryFrame to have run, as ExportTerritory does; the category is not used here.
void TTaxTab::ApplyProjectData(const QString& kladr, int) {
    frmKLADR->SetKLADR(kladr);
}

// Without an open database there is nothing to post, so leaving is not refused.
bool TTaxTab::CanLeave() {
    return !connected() || PostGridEdit(Grid);
}

void TTaxTab::BuildGrid() {
    TTaxTabForm::BuildGrid();
    ApplyColumnVisibility();
    SetGridEditMode(Grid, IsEditMode());
}

void TTaxTab::ApplyColumnVisibility() {
    ShowTaxColumns();
}

void TTaxTab::tbEditClick() {
    if (!connected()) return;
    if (Grid) Grid->UpdateData();
    // The click has already toggled the button, so IsEditMode gives the mode being entered. On a
    // refusal the button is set back without a second clicked signal, and the columns and data
    // stay as they were.
    if (!SetGridEditMode(Grid, IsEditMode())) {
        // The pending row could not be posted: stay in edit mode with it.
        tbEdit->setChecked(true);
        return;
    }
    ApplyColumnVisibility();
    ModeChanged();
}

void TTaxTab::tbGridViewClick() {
    // Edit mode offers nothing to choose.
    ChooseTaxColumns();
}

QString TTaxTab::ExportTerritory() const {
    return frmKLADR->GetAddress();
}

void TTaxTab::tbSaveExcelClick() {
    if (!connected() || !Grid) return;
    if (m_postBeforeExport && !PostGridEdit(Grid)) return;
    const QTabWidget* sheets = WndMain ? WndMain->PageControl : nullptr;
    // The caption is read at export time through the member pointer: a sheet "МО" with the address
    // "Район" gives "МО (Район)" before cleaning. Without a main window the tab's own title
    // serves.
    const QString caption = sheets ? sheets->tabText(sheets->indexOf(WndMain->*m_sheet)) : windowTitle();
    ExportGridToExcel(CleanFileName(caption + QStringLiteral(" (") + ExportTerritory() + u')'), Grid,
                      QString(), SetupMOsSheet);
    // The dataset ends on its first row, whichever row was current before the export.
    DataSet()->first();
}
