#pragma once

#include <QString>

#include <span>

class QWidget;
class TVantDBGrid;

namespace db {
class TDataSet;
}

// One column of a table tab's grid: its field, a turned title, and a pick list that writes the
// chosen item's key into keyField (its items from pickListSQL, a fixed query of our own, or
// filled by the tab on demand when there is none).
struct TabGridColumn {
    const char* field;
    bool vertical = false;
    const char* keyField = nullptr;
    const char* pickListSQL = nullptr;
};

// The header of such a grid: its rows, the row of the titles and that row's height. The last
// header row numbers the columns "01", "02", ...
struct TabGridHeader {
    int rows;
    int titleRow;
    int titleHeight;
};

// Creates the grid `name` of a soils or land-users tab in the form's layout, bound to dataSet with
// the columns in order: one fixed column, rows 18 pixels high, tab keys and column sizing, no
// range selection; each column as wide as its field's display width.
TVantDBGrid* CreateTabGrid(QWidget* form, const QString& name, db::TDataSet* dataSet,
                           std::span<const TabGridColumn> columns, const TabGridHeader& header);

// The column chooser over the grid's columns from the first unfixed one; on OK each column is
// shown or hidden by its tick.
void ChooseGridColumns(TVantDBGrid* grid);
