#pragma once

#include <QByteArray>

// The drop-down buttons of a BIFF8 sheet's AutoFilter. The filter's own records (the hidden
// filter-database name, AUTOFILTERINFO) say where the filter is, but office applications draw its
// buttons from drawing objects: one combo box a column, anchored on the column's cell of the
// filter row, kept in the sheet's drawing, which the workbook's drawing group must count. A
// workbook here has one sheet, so there is one drawing.
namespace biff8 {

// The drawing group (an MSODRAWINGGROUP record) of a workbook whose one sheet has `buttons`
// buttons; it belongs in the workbook globals after the names.
QByteArray FilterDrawingGroup(int buttons);

// The sheet's drawing (MSODRAWING records, each followed by the OBJ record of its button) of the
// buttons on row `row`, columns `firstCol` to `lastCol`; it belongs after the cells.
QByteArray FilterButtons(int row, int firstCol, int lastCol);

} // namespace biff8
