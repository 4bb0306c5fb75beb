#include "common/exchange/GridSheet.h"

#include "common/core/FloatFormat.h"
#include "common/core/TitleText.h"

#include <algorithm>
#include <set>

namespace {

using excel::Cell;
using excel::CellStyle;
using excel::HAlign;

excel::HAlign alignmentOf(int alignment) {
    switch (alignment) {
    case 0:
        return HAlign::Left;
    case 1:
        return HAlign::Right;
    default:
        return HAlign::Center;
    }
}

// The sheet columns a span of grid columns covers: from the first visible column at or after
// left to the last visible one at or before right; empty when all of them are hidden.
std::pair<int, int> sheetColumns(const std::vector<int>& sheetColOf, int left, int right) {
    int first = -1, last = -1;
    for (int c = std::max(0, left); c <= right && c < int(sheetColOf.size()); ++c) {
        if (sheetColOf[size_t(c)] < 0) continue;
        if (first < 0) first = sheetColOf[size_t(c)];
        last = sheetColOf[size_t(c)];
    }
    return {first, last};
}

// Cells of one block of rows (header or footer) with their spans: every cell its own style, each
// span merged once, its anchor's text in its top left cell (the one a merged range shows).
template <class CellRows, class StyleOf, class TextOf>
void fillBlock(const CellRows& rows, int firstSheetRow, const std::vector<int>& gridColumns,
               const std::vector<int>& sheetColOf, std::vector<excel::Range>& merges,
               std::vector<std::vector<Cell>>& out, StyleOf styleOf, TextOf textOf) {
    const int columns = int(gridColumns.size());
    out.assign(rows.size(), std::vector<Cell>(size_t(columns)));
    std::set<std::pair<int, int>> spansDone;
    for (int r = 0; r < int(rows.size()); ++r) {
        const int rowCols = int(rows[size_t(r)].size());
        for (int k = 0; k < columns; ++k) {
            const auto& cell = rows[size_t(r)][size_t(gridColumns[size_t(k)])];
            const int anchorCol = std::clamp(cell.Left, 0, rowCols - 1);
            const int anchorRow = std::clamp(cell.Bottom, 0, int(rows.size()) - 1);
            const auto& anchor = rows[size_t(anchorRow)][size_t(anchorCol)];
            out[size_t(r)][size_t(k)].SetEmpty(styleOf(anchor, r, anchor.Right > anchor.Left));
            if (!spansDone.insert({anchorCol, anchorRow}).second) continue;
            const auto [first, last] = sheetColumns(sheetColOf, anchor.Left, anchor.Right);
            if (first < 0) continue;
            const int top = std::clamp(anchor.Top, 0, anchorRow);
            Cell& shown = out[size_t(top)][size_t(first)];
            // The top row of a span is filled before its anchor's row is reached.
            shown.SetText(textOf(anchor, anchorCol, anchorRow),
                          shown.Style >= 0 ? shown.Style : styleOf(anchor, top, anchor.Right > anchor.Left));
            if (first != last || top != anchorRow)
                merges.push_back({firstSheetRow + top, first, firstSheetRow + anchorRow, last});
        }
    }
}

// Footer texts that read as numbers become those numbers, in the number format of a number
// column and the footer's own look.
void footerNumbers(GridSheet& sheet) {
    excel::SheetLayout& layout = sheet.Layout;
    for (std::vector<Cell>& row : sheet.FooterRows)
        for (int k = 0; k < int(row.size()); ++k) {
            Cell& cell = row[size_t(k)];
            if (cell.Type != Cell::Kind::Text) continue;
            const std::optional<double> number = ParseFloatText(cell.Text);
            if (!number) continue;
            CellStyle style = cell.Style >= 0 ? layout.Styles[size_t(cell.Style)] : CellStyle();
            if (sheet.DataValues[size_t(k)] == SheetValues::Number)
                style.NumberFormat = layout.Styles[size_t(sheet.DataStyles[size_t(k)])].NumberFormat;
            cell.SetNumber(*number, layout.StyleIndex(style));
        }
}

} // namespace

GridSheet BuildGridSheet(const TVantGridLayout& grid, int charWidth, int dataRows) {
    GridSheet sheet;
    excel::SheetLayout& layout = sheet.Layout;
    std::vector<int> sheetColOf(grid.Columns.size(), -1);
    for (int c = 0; c < int(grid.Columns.size()); ++c) {
        if (!grid.Columns[size_t(c)].Shown()) continue;
        sheetColOf[size_t(c)] = int(sheet.GridColumns.size());
        sheet.GridColumns.push_back(c);
    }
    const int columns = sheet.Columns();
    const int headerRows = grid.Header.ColCount() == int(grid.Columns.size()) ? grid.Header.RowCount() : 0;
    const int footerRows = grid.Footer.ColCount() == int(grid.Columns.size()) ? int(grid.Footer.Cells.size()) : 0;
    sheet.DataRows = std::max(0, dataRows);
    layout.ColCount = columns;
    layout.RowCount = headerRows + sheet.DataRows + footerRows;
    layout.Page.Header = kGridSheetPageHeader;

    const int width = std::max(1, charWidth);
    for (int c : sheet.GridColumns)
        layout.ColumnWidths.push_back(double(grid.Columns[size_t(c)].Width / width));
    for (int r = 0; r < headerRows; ++r)
        if (r < int(grid.HeaderRowHeights.size())) layout.RowHeights[r] = grid.HeaderRowHeights[size_t(r)];
    // Data and footer rows take the grid's one row height, so that a wrapped text stays in its
    // cell as the grid shows it instead of running over the rows below.
    layout.DefaultRowHeight = grid.DefaultRowHeight;

    // Header: centred, wrapped, bold, turned where the grid turns it; rows under the titles
    // (column numbers such as "01") stay texts.
    const int titleRow = grid.Header.TitleRow;
    auto headerStyle = [&](const TVantHeaderColumn& anchor, int row, bool) {
        CellStyle style;
        style.Horizontal = HAlign::Center;
        style.VCenter = style.Wrap = style.Bold = style.Border = true;
        style.Vertical = anchor.Vertical;
        if (row > titleRow) style.NumberFormat = QStringLiteral("@");
        return layout.StyleIndex(style);
    };
    auto headerText = [&](const TVantHeaderColumn& anchor, int c, int row) {
        QString text = anchor.Text;
        if (text.isEmpty() && row == titleRow) text = grid.Columns[size_t(c)].Title;
        return OneLineTitle(text);
    };
    fillBlock(grid.Header.Cells, 0, sheet.GridColumns, sheetColOf, layout.Merges, sheet.HeaderRows, headerStyle,
              headerText);

    // Footer: bold and wrapped, merged spans aligned as the grid aligns them; no borders.
    auto footerStyle = [&](const TVantFooterColumn& anchor, int, bool merged) {
        CellStyle style;
        style.VCenter = style.Wrap = style.Bold = true;
        if (merged) style.Horizontal = alignmentOf(anchor.Alignment);
        return layout.StyleIndex(style);
    };
    auto footerText = [](const TVantFooterColumn& anchor, int, int) { return anchor.Text; };
    const TVantCellRows<TVantFooterColumn> footer(grid.Footer.Cells.begin(), grid.Footer.Cells.begin() + footerRows);
    fillBlock(footer, headerRows + sheet.DataRows, sheet.GridColumns, sheetColOf, layout.Merges, sheet.FooterRows,
              footerStyle, footerText);

    // Data: the column's number format (dates in the date format), centred vertically, wrapped,
    // bordered.
    for (int c : sheet.GridColumns) {
        const TVantColumnLayout& column = grid.Columns[size_t(c)];
        CellStyle style;
        style.NumberFormat = column.IsDate ? kGridSheetDateFormat : ExcelNumberFormat(column.DisplayFormat);
        style.VCenter = style.Wrap = style.Border = true;
        sheet.DataStyles.push_back(layout.StyleIndex(style));
        sheet.DataValues.push_back(column.IsDate                  ? SheetValues::Date
                                   : style.NumberFormat.isEmpty() ? SheetValues::Text
                                                                  : SheetValues::Number);
    }
    footerNumbers(sheet);

    if (headerRows > 0 && columns > 0) {
        layout.HasAutoFilter = true;
        layout.AutoFilter = {headerRows - 1, 0, headerRows - 1, columns - 1};
    }
    return sheet;
}
