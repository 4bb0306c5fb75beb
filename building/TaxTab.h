#pragma once

#include "common/dialogs/TabForm.h"
#include "common/dialogs/TaxGrid.h"

#include <QString>

class QToolBar;
class QToolButton;
class TfrmKLADR;
class TVantDBGrid;
class TWndMain;

namespace db {
class TDataSet;
}

// What the building program's tax tabs (municipalities, settlements, tax rates) share: a tool bar
// with the edit-mode button, the territory frame and the column, export and chart buttons, each
// tab putting them in its own order; a tax grid whose sum columns show only in browse mode (those
// ShownColumns keeps) with "Итого" under the names; the switch between the modes; the export of
// the grid named after the tab's sheet and territory, and the chart window over the tab's rows.
class TTaxTab : public TTabForm {
    Q_OBJECT
public:
    QToolBar* ToolBar2 = nullptr;
    QToolButton* tbEdit = nullptr; // down: edit mode (the tab starts in it)
    TfrmKLADR* frmKLADR = nullptr;
    QToolButton* tbGridView = nullptr;
    QToolButton* tbSaveExcel = nullptr;
    QToolButton* tbGraph = nullptr;

    TVantDBGrid* Grid = nullptr; // built by the first LoadTable over an open dataset
    TaxColumnVisibility ShownColumns;

    bool CanLeave() override;
    TVantDBGrid* DataGrid() const override { return Grid; }
    TfrmKLADR* AddressFrame() override { return frmKLADR; }
    // The project's territory after an opening, without a change event.
    void ApplyProjectData(const QString& kladr, int categoryId) override;

    bool IsEditMode() const;
    // Edit mode: the name columns only and no footer label; browse mode: the sum columns that
    // ShownColumns keeps and "Итого".
    void ApplyColumnVisibility();
    // The territory chosen in the frame (code: its KLADR code).
    virtual void TerritoryChanged(const QString& code) = 0;

    // The button's state has already changed: the pending row is posted on leaving edit mode (a
    // refusal keeps the tab in edit mode), the columns follow and the tab reloads.
    void tbEditClick();
    void tbGridViewClick();
    void tbSaveExcelClick();
    void tbGraphClick();

protected:
    // firstSumColumn: the first column shown in browse mode only; sheet: the tab's sheet of the
    // main window, whose caption names an export.
    TTaxTab(const TaxGridLayout& layout, int firstSumColumn, QWidget* TWndMain::*sheet, QWidget* parent);

    // The tab's dataset (adsMOs, adsPosels, adsRates).
    virtual db::TDataSet* DataSet() const = 0;
    // The mode has changed (tbEditClick): reload for it.
    virtual void ModeChanged() = 0;
    // The name columns only: edit mode, and a picker that borrows the tab.
    virtual bool NarrowLayout() const { return IsEditMode(); }
    // The territory in an export's name: the address shown in the frame.
    virtual QString ExportTerritory() const;

    // The tool bar's parts, in the order the derived tab calls them.
    QToolButton* AddButton(const char* name, const char* hint, int icon, bool checkable = false);
    void AddEditButton(const char* hint);
    void AddTerritoryFrame();
    void AddGridViewButton();
    void AddExportButtons();

    // Builds the grid over the dataset, in the mode the tab is in.
    void BuildGrid();
    bool connected() const;
    // Neither the restricted user nor a read-only file writes.
    bool mayWrite() const;

    // The pending edit is posted before an export (the tabs whose names are edited).
    bool m_postBeforeExport = false;

private:
    const TaxGridLayout& m_layout;
    int m_firstSumColumn;
    QWidget* TWndMain::*m_sheet;
};
