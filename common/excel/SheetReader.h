#pragma once

#include "common/excel/ExcelError.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Reading the first worksheet of a workbook (.xlsx or .xls) row after row, as typed cells with the
// text a spreadsheet would show. Only the current row is held: memory does not grow with the sheet
// (an .xlsx keeps its shared-string table, which the cells refer to).
namespace excel {

enum class CellKind { Empty, Number, Text, Boolean, Error, Date };

struct SheetCell {
    CellKind kind = CellKind::Empty;
    // Number: the value. Date: the serial day counted from 1899-12-30 (a workbook in the 1904
    // system is converted), the time of day as the fraction. Boolean: 1 or 0. Otherwise 0.
    double number = 0;
    // What the cell shows:
    // - Number: integral values below 10^15 as plain digits ("123456789012345", "-7"); others
    //   with up to 15 significant digits and a decimal comma ("1234,5", "1,5E+20");
    // - Date: "dd.mm.yyyy", with " hh:mm:ss" when the value has a time of day, and only
    //   "hh:mm:ss" for a time without a date (serial below 1);
    // - Text: the string (rich text runs joined, formula results included);
    // - Boolean: "TRUE" or "FALSE"; Error: the error code as stored ("#N/A", "#DIV/0!", ...);
    // - Empty: "".
    QString text;
};

struct SheetRow {
    int index = 0;           // the sheet row, counted from 0
    std::vector<SheetCell> cells; // from column A; cells missing in the file are Empty
};

// How a reader learns the size of a sheet that declares none.
enum class SheetSizing {
    Count,        // by a first pass over the whole sheet
    DeclaredOnly, // not at all: the size is unknown (-1) unless the workbook declares it
};

class SheetReader {
public:
    virtual ~SheetReader() = default;

    // Opens sheet 1 of the workbook at `path`, chosen by the file's content (not its extension).
    // Throws ReadError for a lock file ("~$name.xlsx"), a file that cannot be opened (held by
    // another program, no right to read), a format that is not a workbook we read (an older .xls,
    // a password-protected workbook, any other file) and damaged content.
    static std::unique_ptr<SheetReader> Open(const QString& path, SheetSizing sizing = SheetSizing::Count);

    // The used range from A1 to the last used cell, as the workbook declares it (or, when it
    // declares nothing, as found by a first pass over the sheet): rows and columns from the first
    // ones, so a sheet used up to C10 has 10 rows and 3 columns. An empty sheet has 0 and 0; a
    // sheet opened with SheetSizing::DeclaredOnly that declares no size has -1 and -1.
    virtual int RowCount() const = 0;
    virtual int ColumnCount() const = 0;

    // The next row holding at least one cell, in sheet order; rows absent from the file are
    // skipped (SheetRow::index tells where a row stands). False after the last row. Throws
    // ReadError on damaged content: the rows given before stay valid.
    virtual bool NextRow(SheetRow& row) = 0;
};

// The first rows of sheet 1, for a preview: the rows above row `maxRows` (counted from 1) that
// hold a cell, read without a pass over the whole sheet.
struct SheetHead {
    std::vector<SheetRow> rows;
    int rowCount = 0;    // the rows to show: the sheet's used rows, at most maxRows
    int columnCount = 0; // the columns to show
};

// Reads the head of the workbook's sheet 1; `cancelled` is asked between rows (the rows read so
// far are kept). Throws ReadError as SheetReader::Open and NextRow do.
SheetHead ReadSheetHead(const QString& path, int maxRows, const std::function<bool()>& cancelled);

} // namespace excel
