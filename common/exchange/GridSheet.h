#pragma once

#include "common/excel/ExcelSheet.h"
#include "common/grid/VantGridLayout.h"

#include <vector>

// What the data cells of a sheet column hold: the grid's texts, numbers in the column's number
// format, or days (from 1899-12-30) in the date format.
enum class SheetValues { Text, Number, Date };

// A grid as a worksheet: the grid's header rows, then the data rows of one workbook, then its
// footer rows, in the grid's visible columns (hidden columns leave no gap). The header keeps its
// merged and turned cells, every merged span merged once and showing its anchor's text; columns
// keep their widths and turn their display formats into Excel number formats; header and data
// carry thin borders, the last header row a filter, and the page header names the file and the
// page. A footer text that reads as a number (a sum) is that number, in its column's number
// format, so that it sorts and adds up as the data above it.
struct GridSheet {
    excel::SheetLayout Layout;
    std::vector<int> GridColumns; // grid column of each sheet column
    std::vector<std::vector<excel::Cell>> HeaderRows;
    std::vector<std::vector<excel::Cell>> FooterRows;
    std::vector<int> DataStyles;     // style of each sheet column's data cells
    std::vector<SheetValues> DataValues; // what each sheet column's data cells hold
    int DataRows = 0;

    int HeaderRowCount() const { return int(HeaderRows.size()); }
    int FooterRowCount() const { return int(FooterRows.size()); }
    int Columns() const { return int(GridColumns.size()); }
    int TotalRows() const { return HeaderRowCount() + DataRows + FooterRowCount(); }
};

// charWidth: pixels of one character of the grid's font; a column is its width in pixels divided
// by it (whole characters).
GridSheet BuildGridSheet(const TVantGridLayout& grid, int charWidth, int dataRows);

// The number format of date columns.
inline const QString kGridSheetDateFormat = QStringLiteral("dd.mm.yyyy");

// The page header of every exported sheet: the file's name on the left, the page on the right.
inline const QString kGridSheetPageHeader = QStringLiteral("&L&F&RСтраница &P");
