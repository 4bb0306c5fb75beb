#pragma once

#include "common/grid/VantGridOptions.h"

#include <QString>
#include <QStringList>

#include <span>

class QWidget;
class TVantDBGrid;
class TVantField;

namespace db {
class TDataSet;
}

// How the tabs' data grids are set up, and which columns each mode shows.

// A data grid named `name` in the form's layout: `columns` columns, rows 18 pixels high, one fixed
// column, headerRows header rows of which titleRow shows the titles; Tab moves between cells, the
// focused cell is drawn, columns can be sized, no range selection, no editing yet.
TVantDBGrid* CreateDataGrid(QWidget* form, const QString& name, int columns, int headerRows, int titleRow,
                            const TVantGridProfile& profile = TVantGridProfile::Land());
// The same frame given again to a grid that exists (its columns, header rows and options).
void ShapeDataGrid(TVantDBGrid* grid, int columns, int headerRows, int titleRow);

// A column of a tab's table of grid columns.
struct TDataGridColumn {
    const char* field;
    int readOnly = -1;     // -1: the field's flag; 0 or 1 set by the tab
    bool ellipsis = false; // an edit button that opens a picker
    const char* keyField = nullptr;
    bool pickList = false; // a pick list (its items set by the tab or filled on demand)
};

// Binds the grid's columns, in order, to the dataset's fields as the table says.
void BindGridColumns(TVantDBGrid* grid, db::TDataSet* dataSet, std::span<const TDataGridColumn> columns);

// Header row numberRow numbers every column "01", "02", ...; each column is as wide as its
// field's display width in the grid's digits.
void NumberAndSizeGridColumns(TVantDBGrid* grid, int numberRow);

// The computed columns of a tab (by field name), which browse mode alone shows: the change to
// edit mode hides them and the return to browse mode shows them again. Between two changes of
// mode the column chooser's choice stays, however often the tab lays its columns out.
class TBrowseModeColumns {
public:
    // numberRow: the header row that numbers the shown columns.
    TBrowseModeColumns(QStringList fields, int numberRow);

    // Lays the grid's columns out for the mode and numbers the shown ones. No grid: nothing
    // happens.
    void Show(TVantDBGrid* grid, bool editMode);
    // Whether the mode keeps the column hidden, so that the column chooser does not offer it.
    bool HiddenByMode(const TVantField& field) const;

private:
    QStringList m_fields;
    int m_numberRow;
    bool m_laidOutForEditing = false; // a grid is built with every column shown
};

// On every idle pass: the grid knows whether the user is restricted, and a restricted user's grid
// leaves editing whatever mode its tab is in. No grid: nothing happens.
void KeepRestrictedBrowsing(TVantDBGrid* grid, bool restricted, bool keepVisibleColumn);
