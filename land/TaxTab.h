#pragma once

#include "common/dialogs/TaxTabForm.h"
#include "common/exchange/SaveExcel.h"
#include "land/TabForm.h"
#include "land/TaxQuery.h"
#include "common/grid/TaxTotals.h"

#include <array>
#include <vector>

class QToolBar;
class QToolButton;
class TfrmCategory;
class TfrmKLADR;
class TVantDBGrid;

namespace db {
class TDataSet;
}

// What the municipalities and settlements tabs share: a grid of rows with their current and
// planned tax potential, its change, the plots' area and the minimum, average and maximum
// specific cost, narrowed by category and address, with a footer of totals. In edit mode (tbEdit
// down, as the tab starts) the rows come without sums and only their names are shown and edited;
// in browse mode the sums and the totals show, the columns chosen by ColumnVisible.
class TTaxTab : public TTaxTabForm {
    Q_OBJECT
public:
    // --- tool bar (the commands of a derived tab go between tbDeleteAll and the frames, or at
    // the end) ---
    QToolBar* ToolBar = nullptr;
    QToolButton* tbAdd = nullptr;
    QToolButton* tbDelete = nullptr;
    QToolButton* tbDeleteAll = nullptr;
    TfrmCategory* frmCategory = nullptr;

    // Whether each column shows in browse mode; the column chooser changes it.
    TaxColumnVisibility& ColumnVisible = m_shownColumns;

    // --- the tab protocol ---
    void LoadTable() override;
    void FormShow() override;
    bool CanLeave() override;
    void IdleUpdate() override;
    TfrmCategory* CategoryFrame() override { return frmCategory; }
    void ApplyProjectData(const QString& kladr, int categoryId) override;

    // The tab's query for its mode, category and address; reopened at the same row when
    // keepPosition is set; the totals follow in browse mode.
    void ReloadData(bool keepPosition);
    bool TidyUp() override;
    void UpdateTotals() override;
    // Edit mode (and a narrowed view): the name columns only and no footer label; browse mode:
    // the columns of ColumnVisible and "Итого".
    void ApplyColumnLayout();

    void tbEditClick();
    void tbGridViewClick();
    void tbSaveExcelClick();

    using HeaderGroup = TaxGridLayout::HeaderGroup;
    struct GridLayout {
        const char* name;                 // the grid's object name
        LandForm form;                    // the tab's place in the main window
        std::vector<const char*> fields;  // the columns, in order
        std::vector<const char*> editable; // fields the user may edit; the others read-only
        std::vector<HeaderGroup> groups;
        int nameColumns;   // columns 1..nameColumns: what edit mode shows; the footer label spans 0..nameColumns
        int shownColumns;  // columns 0..shownColumns-1 show in browse mode at first
        SetupSheetProc sheetSetup;
        bool postBeforeExport; // the pending edit is posted before the export
    };

protected:
    TTaxTab(const GridLayout& gridLayout, QWidget* parent);

    virtual SqlText BuildQuery(const TaxQueryOptions& options) const = 0;
    virtual TaxTotalsRule TotalsRule() const = 0;
    // The field that names a row in both modes; the rows are held by it unless the browse query
    // lists a row more than once.
    virtual QString RowIdField() const { return QStringLiteral("ID"); }
    // True when the browse query can list a row more than once (a municipality once per district
    // of its settlements): the rows are then held by position, so that none hides another.
    virtual bool BrowseRepeatsRows() const { return false; }
    // Removes the tab's placeholder row (municipality or settlement) once nothing refers to it;
    // true when it did.
    virtual bool RemoveUnusedPlaceholder() = 0;
    // The grid is built: the derived tab's column settings and events.
    virtual void GridBuilt() {}
    // The tab's query has just been opened anew (before the totals).
    virtual void QueryOpened() {}
    // The totals of the rows, before they are shown.
    virtual void TotalsComputed(const TaxTotals& totals) { Q_UNUSED(totals); }
    // The territory in the name of an export: the address shown.
    virtual QString ExportTerritory() const;
    // Extra button states of the derived tab (rows: the dataset is open and has rows).
    virtual void IdleUpdateMore(bool open, bool rows) {
        Q_UNUSED(open);
        Q_UNUSED(rows);
    }

    void WmTabEdit() override;
    bool connected() const override;
    QToolButton* AddButton(const QString& name, const QString& hint, int icon, bool checkable = false);
    // Appends the frames and the view, export and chart buttons to the tool bar.
    void AddFramesAndViewButtons();
    // Puts the tab in edit mode with the grid editing at the first non-fixed column (after an add).
    void EnterEditingAtFirstColumn();
    // The IDs of the rows the tab lists, each once, in order.
    QList<qint64> ListedIds() const;

    GridLayout m_gridLayout;

    void EditModeButtonChanged() override { tbEditClick(); }

private:
    void BuildGrid();
};
