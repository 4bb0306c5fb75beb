#pragma once

#include <array>
#include <vector>

class QWidget;
class TVantDBGrid;

namespace db {
class TDataSet;
}

// The grid of a tax-potential tab (municipalities, settlements, rates): a fixed first column,
// three header rows (captions over column pairs, titles, column numbers), one footer row whose
// first cells hold "Итого", and the columns a user may show or hide in browse mode.
struct TaxGridLayout {
    // Two columns under one caption in header row 0.
    struct HeaderGroup {
        int first;
        const char* caption;
    };
    const char* name;                  // the grid's object name
    std::vector<const char*> fields;   // the columns, in order
    std::vector<const char*> editable; // fields the user may edit; the others read-only
    std::vector<HeaderGroup> groups;
    int nameColumns;  // columns 1..nameColumns: what edit mode shows; the footer label spans 0..nameColumns
    int shownColumns; // columns 0..shownColumns-1 show in browse mode at first
};

// Whether each column shows in browse mode.
using TaxColumnVisibility = std::array<bool, 30>;

// Builds the grid over the dataset as the layout says, in the parent's layout, and sets which
// columns show at first.
TVantDBGrid* BuildTaxGrid(QWidget* parent, const TaxGridLayout& layout, db::TDataSet* dataSet,
                          TaxColumnVisibility& visible);

// The column chooser over columns first..last, each named by its group caption and title; after
// OK the grid shows the chosen ones and visible keeps the choice.
void ChooseTaxGridColumns(TVantDBGrid* grid, const TaxGridLayout& layout, int first, int last,
                          TaxColumnVisibility& visible);
