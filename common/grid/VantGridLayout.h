#pragma once

#include <QRgb>
#include <QString>
#include <vector>

// The grid's layout without widgets: header cells with their spans, the footer and, as a copy
// taken by TVantDBGrid::Layout(), the visible columns. An export or preview running in a worker
// reads a TVantGridLayout copy and never touches the grid itself.

// Alignment numbers are the class library's: 0 left, 1 right, 2 centre. Layout: 0 top,
// 1 bottom, 2 centre.

// One header cell. A merged span records its anchor (column Left, row Bottom) in every cell it
// covers; the anchor itself records the whole span.
struct TVantHeaderColumn {
    QString Text; // lines separated by CR LF
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Alignment = 2;
    int Layout = 2;
    bool Vertical = false; // text turned 90 degrees, rising from bottom to top
    QRgb FontColor = 0;    // 0 = black
};

// One footer cell; footer rows are counted from 0.
struct TVantFooterColumn {
    QString Text;
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Alignment = 2;
};

template <class Cell> using TVantCellRows = std::vector<std::vector<Cell>>;

// The header cells, FixedRows rows of ColCount cells.
class TVantHeader {
public:
    TVantCellRows<TVantHeaderColumn> Cells;
    int TitleRow = 0; // the row that shows column titles and the sort mark

    // Single cells for rows x cols; TitleRow becomes the last row.
    void Rebuild(int rows, int cols);
    void Clear();
    int RowCount() const { return int(Cells.size()); }
    int ColCount() const { return Cells.empty() ? 0 : int(Cells.front().size()); }
    TVantHeaderColumn* Cell(int col, int row);
    const TVantHeaderColumn* Cell(int col, int row) const;
    // The cell whose text and style are painted for (col, row): its span's anchor.
    const TVantHeaderColumn* Anchor(int col, int row) const;
    // Merges columns col..col+extraCols and rows row-extraRows..row; (col, row) is the anchor.
    // The anchor's previous span is dissolved first. Spans are clipped to the header.
    void MergeCells(int col, int row, int extraCols, int extraRows);
    // (Right - Left, Bottom - Top) of the cell: (extraCols, extraRows) for an anchor.
    std::pair<int, int> GetCellSpan(int col, int row) const;
    // The caption a column stands under: the text of the cell above its title, unless the title
    // reaches up into that row by itself.
    QString GroupCaption(int col) const;
};

// The footer cells, RowCount rows of ColCount cells once rebuilt.
class TVantFooter {
public:
    TVantCellRows<TVantFooterColumn> Cells;
    int RowCount = 0;

    void Rebuild(int cols);
    void Clear() { Cells.clear(); }
    bool Built() const { return !Cells.empty(); }
    int ColCount() const { return Cells.empty() ? 0 : int(Cells.front().size()); }
    TVantFooterColumn* Cell(int col, int row);
    const TVantFooterColumn* Cell(int col, int row) const;
    const TVantFooterColumn* Anchor(int col, int row) const;
    void MergeCells(int col, int row, int extraCols, int extraRows);
    std::pair<int, int> GetCellSpan(int col, int row) const;
};

// What an export needs of one column.
struct TVantColumnLayout {
    QString Title;         // lines separated by CR LF
    QString FieldName;     // bound field, "" for an unbound column
    QString DisplayFormat; // TVantField::GetDisplayFormat
    int Kind = 8;
    int Alignment = 0;
    int DisplayWidth = 0; // characters
    int Width = 0;        // pixels; -1 hidden
    bool IsDate = false;  // the bound field holds dates (days since 1899-12-30)
    bool Shown() const { return Width > 0; }
};

// A copy of a grid's layout, safe to read from any thread.
struct TVantGridLayout {
    int FixedRows = 0;
    int FixedCols = 0;
    int DefaultRowHeight = 0;
    std::vector<int> HeaderRowHeights;
    TVantHeader Header;
    TVantFooter Footer;
    std::vector<TVantColumnLayout> Columns;
    QString SortFieldName;
    bool SortAscending = false;
};
