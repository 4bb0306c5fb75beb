#pragma once

#include "common/excel/SheetReader.h"

#include <QString>

#include <map>
#include <vector>

// What both workbook readers share about cell values: the text a number or date shows, which
// number formats show dates, and how a workbook's day numbers become serial days.
namespace excel {

// "123456789012345" for integral values below 10^15, else up to 15 significant digits with a
// decimal comma ("1234,5", "1,5E+20").
QString NumberText(double value);

// "dd.mm.yyyy", "dd.mm.yyyy hh:mm:ss" or "hh:mm:ss" of a serial day counted from 1899-12-30.
QString DateText(double serial);

// Whether a cell with the built-in number format `id` shows a date or time.
bool IsBuiltInDateFormat(int id);
// Whether the format code (such as "dd/mm/yyyy" or "#,##0.00") shows a date or time: its first
// section holds a day, month, year, hour or second outside quotes, escapes and brackets.
bool IsDateFormatCode(const QString& code);

// Which cell styles show dates, given each style's number format and the workbook's own format
// codes (which may also redefine built-in numbers).
std::vector<bool> DateStyles(const std::vector<int>& formatOfStyle, const std::map<int, QString>& codes);

// A number shown with a date format, as a cell: a Date with the serial counted from 1899-12-30,
// or a Number when the value is no day the spreadsheet can show (negative, past the year 9999, or
// the 29th of February 1900 that only the 1900 system counts).
SheetCell DateCell(double workbookValue, bool system1904);

// A plain number as a cell.
SheetCell NumberCell(double value);

// A boolean as a cell: 1 or 0, "TRUE" or "FALSE".
SheetCell BooleanCell(bool value);

} // namespace excel
