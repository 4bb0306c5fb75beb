#pragma once

#include "common/dialogs/TabForm.h"
#include "common/dialogs/TaxGrid.h"

class QToolButton;
class TfrmKLADR;
class TVantDBGrid;

namespace db {
class TDataSet;
}

// What the tax tabs of both programs (municipalities, settlements, tax rates) share: a tax grid
// over the tab's dataset whose name columns show in edit mode and whose other columns show in
// browse mode as the column chooser leaves them, with "Итого" under the names; the edit-mode
// button, the territory frame and the view and chart buttons, which each program's tab puts on
// its tool bar in its own order; the chart window over the tab's rows.
class TTaxTabForm : public TTabForm {
    Q_OBJECT
public:
    QToolButton* tbEdit = nullptr; // down: edit mode
    TfrmKLADR* frmKLADR = nullptr;
    QToolButton* tbGridView = nullptr;
    QToolButton* tbSaveExcel = nullptr;
    QToolButton* tbGraph = nullptr;
    TVantDBGrid* Grid = nullptr; // built by the first LoadTable over an open dataset

    TVantDBGrid* DataGrid() const override { return Grid; }
    TfrmKLADR* AddressFrame() override { return frmKLADR; }

    bool IsEditMode() const;
    // The tab's dataset (adsMOs, adsPosels, adsRates).
    virtual db::TDataSet* DataSet() const = 0;
    // Sums the loaded rows into the footer.
    virtual void UpdateTotals() = 0;
    void tbGraphClick();

protected:
    // firstChosenColumn: the first column the chooser offers in browse mode; the columns before
    // it always show there.
    TTaxTabForm(const TaxGridLayout& layout, int firstChosenColumn, QWidget* parent);

    QToolButton* EditModeButton() const override { return tbEdit; }
    // Whether the program has a database open.
    virtual bool connected() const = 0;
    // The name columns only: edit mode, and a picker that borrows the tab.
    virtual bool NarrowLayout() const { return IsEditMode(); }

    // Builds the grid over the dataset.
    void BuildGrid();
    // The narrow layout: the name columns only and no footer label; otherwise the columns chosen
    // and "Итого".
    void ShowTaxColumns();
    // The column chooser: in browse mode the columns from the first chosen one on, in edit mode
    // those of them that are name columns.
    void ChooseTaxColumns();
    // Empties the footer's totals: the rows of edit mode carry no sums, and a total must never
    // outlive the rows it was summed from.
    void ClearTotals();
    // The footer for the mode the rows were loaded in: empty in edit mode, the rows' sums in
    // browse mode.
    void ShowModeTotals();

    // Whether each column shows in browse mode.
    TaxColumnVisibility m_shownColumns;

private:
    TaxGridLayout m_layout;
    int m_firstChosenColumn;
};
