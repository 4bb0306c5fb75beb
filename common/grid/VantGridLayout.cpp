/*
 * Keeps the cells of header and footer and merges them into spans. The templates in the anonymous
 * namespace do the work for both cell types, and the class methods forward to them. A span hangs
 * on its anchor, the bottom left cell: covered cells find it through Left and Bottom, and the
 * anchor holds the full extent in Right and Top. Rebuild comes before any merge, since it replaces
 * all cells with single ones.
 */
#include "common/grid/VantGridLayout.h"

#include <algorithm>

namespace {

// Gives null for a position outside the rows, which the other templates rely on instead of
// checking themselves. The pointer is valid only until the next rebuild or clear.
template <class Cell> Cell* cellAt(TVantCellRows<Cell>& rows, int col, int row) {
    if (row < 0 || row >= int(rows.size()) || col < 0 || col >= int(rows[size_t(row)].size())) return nullptr;
    return &rows[size_t(row)][size_t(col)];
}

template <class Cell> void makeSingle(Cell& cell, int col, int row) {
    cell.Left = cell.Right = col;
    cell.Top = cell.Bottom = row;
}

template <class Cell> void rebuildRows(TVantCellRows<Cell>& rows, int rowCount, int cols) {
    rows.assign(size_t(std::max(0, rowCount)), std::vector<Cell>(size_t(std::max(0, cols))));
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < cols; ++c)
            makeSingle(rows[size_t(r)][size_t(c)], c, r);
}

// The span reaches to the right of the anchor and upward from it.
template <class Cell>
void mergeCells(TVantCellRows<Cell>& rows, int col, int row, int extraCols, int extraRows) {
    Cell* anchor = cellAt(rows, col, row);
    if (!anchor) return;
    const int cols = int(rows[size_t(row)].size());
    // Dissolve the anchor's old span.
    const int oldLeft = anchor->Left, oldRight = anchor->Right, oldTop = anchor->Top,
              oldBottom = anchor->Bottom;
    // Without this, cells left out of a smaller new span would still point to the anchor. Only the
    // coordinates are reset; texts and styles stay.
    for (int r = std::max(0, oldTop); r <= oldBottom && r < int(rows.size()); ++r)
        for (int c = std::max(0, oldLeft); c <= oldRight && c < cols; ++c)
            makeSingle(rows[size_t(r)][size_t(c)], c, r);
    // In a header of 5 columns, col 3 with 4 extra columns is clipped to right = 4. Negative
    // extras count as 0, so merging with 0 and 0 just dissolves the old span.
    const int right = std::clamp(col + std::max(0, extraCols), col, cols - 1);
    const int top = std::clamp(row - std::max(0, extraRows), 0, row);
    for (int r = top; r <= row; ++r)
        for (int c = col; c <= right; ++c) {
            Cell& cell = rows[size_t(r)][size_t(c)];
            cell.Left = col;
            cell.Top = r;
            cell.Right = c;
            cell.Bottom = row;
        }
    // The loop has just given the anchor its own column and row as Right and Top, so the full
    // extent is written after it.
    anchor->Right = right;
    anchor->Top = top;
}

template <class Cell> const Cell* anchorOf(const TVantCellRows<Cell>& rows, int col, int row) {
    auto& mutableRows = const_cast<TVantCellRows<Cell>&>(rows);
    const Cell* cell = cellAt(mutableRows, col, row);
    if (!cell) return nullptr;
    const Cell* anchor = cellAt(mutableRows, cell->Left, cell->Bottom);
    return anchor ? anchor : cell;
}

template <class Cell> std::pair<int, int> spanOf(const TVantCellRows<Cell>& rows, int col, int row) {
    const Cell* cell = cellAt(const_cast<TVantCellRows<Cell>&>(rows), col, row);
    if (!cell) return {0, 0};
    // A covered cell gives its distance from the anchor, not the size of the span.
    return {cell->Right - cell->Left, cell->Bottom - cell->Top};
}

} // namespace

void TVantHeader::Rebuild(int rows, int cols) {
    rebuildRows(Cells, rows, cols);
    TitleRow = rows - 1;
}

void TVantHeader::Clear() {
    Cells.clear();
}

TVantHeaderColumn* TVantHeader::Cell(int col, int row) {
    return cellAt(Cells, col, row);
}

const TVantHeaderColumn* TVantHeader::Cell(int col, int row) const {
    return cellAt(const_cast<TVantCellRows<TVantHeaderColumn>&>(Cells), col, row);
}

const TVantHeaderColumn* TVantHeader::Anchor(int col, int row) const {
    return anchorOf(Cells, col, row);
}

void TVantHeader::MergeCells(int col, int row, int extraCols, int extraRows) {
    mergeCells(Cells, col, row, extraCols, extraRows);
}

std::pair<int, int> TVantHeader::GetCellSpan(int col, int row) const {
    return spanOf(Cells, col, row);
}

QString TVantHeader::GroupCaption(int col) const {
    // Going through Anchor finds captions merged over several columns: if a group covers columns 2
    // to 4 in the row above, column 3 resolves to the text held in column 2.
    const TVantHeaderColumn* title = Anchor(col, TitleRow);
    if (TitleRow < 1 || !title) return {};
    if (title->Top < TitleRow && title->Right == title->Left) return {};
    const TVantHeaderColumn* above = Anchor(col, TitleRow - 1);
    // When the title's own span covers the row above, above is the title itself and there is no
    // caption.
    return above && above != title ? above->Text : QString();
}

void TVantFooter::Rebuild(int cols) {
    // The number of rows comes from RowCount, so set it first; with 0 rows Built stays false.
    rebuildRows(Cells, RowCount, cols);
}

TVantFooterColumn* TVantFooter::Cell(int col, int row) {
    return cellAt(Cells, col, row);
}

const TVantFooterColumn* TVantFooter::Cell(int col, int row) const {
    return cellAt(const_cast<TVantCellRows<TVantFooterColumn>&>(Cells), col, row);
}

const TVantFooterColumn* TVantFooter::Anchor(int col, int row) const {
    return anchorOf(Cells, col, row);
}

void TVantFooter::MergeCells(int col, int row, int extraCols, int extraRows) {
    mergeCells(Cells, col, row, extraCols, extraRows);
}

std::pair<int, int> TVantFooter::GetCellSpan(int col, int row) const {
    return spanOf(Cells, col, row);
}
