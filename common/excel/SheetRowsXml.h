#pragma once

#include "common/excel/ExcelSheet.h"

#include <string>
#include <vector>

namespace excel {

// The rows of a worksheet as the sheet part of an .xlsx holds them (the <row> elements of
// <sheetData>), appended straight to a byte buffer: numbers in the shortest form that reads back
// as the same value, texts inline and escaped as the part's XML and the format require, every cell
// with its reference and cell format.
class SheetRowsXml {
public:
    // `xfOfStyle`: the workbook's cell format number of each style of the layout.
    SheetRowsXml(const SheetLayout& layout, std::vector<int> xfOfStyle);

    // Appends the row (counted from 0) with its height; an empty cell without a style is left
    // out, and a row with no cells and no height of its own is not written at all. Throws
    // ExcelError for a cell whose style is none of the layout's.
    void Append(std::string& out, int row, const std::vector<Cell>& cells);

private:
    const SheetLayout& m_layout;
    std::vector<std::string> m_styleAttributes; // ` s="N"` of each style
    std::vector<std::string> m_columnNames;     // "A", "B", ... "AA", grown as needed
};

// The letters of a column counted from 0: "A", ..., "Z", "AA", ...
std::string ColumnLetters(int column);

// Appends `text` to `out` as the content of an inline string's <t> element, the element
// included: UTF-8, the XML's special characters as entities, control characters and the
// characters XML cannot hold in the format's _xHHHH_ form, and blanks at either end kept.
void AppendInlineText(std::string& out, const QString& text);

} // namespace excel
