#pragma once

#include <QString>

class QFontMetrics;

// What a cell of a grid (a record's cell or a footer cell) shows of its text in `room` pixels. A
// number that does not fit is never cut: the digits left would read as another figure. The cell
// shows kNoRoomMark instead, as spreadsheets do, and its hint the whole number. Any other text is
// shown as it is and cut at the cell's edge, its hint giving the whole text.
inline constexpr char16_t kNoRoomMark[] = u"###";

// What a cell holds, as far as its shown text goes. A cell whose kind is known says so: a text of
// digits (a code kept as text in a workbook) is a text and is cut like any other. A dataset's cell
// and a footer line hold what a field's format wrote, a number exactly when it reads as one.
enum class CellContent { ByLook, Text, Number };
// Pixels kept clear on each side of a record cell's text.
inline constexpr int kCellTextMargin = 2;

bool TextFits(const QString& text, const QFontMetrics& metrics, int room);

QString FittedCellText(const QString& text, const QFontMetrics& metrics, int room,
                       CellContent value = CellContent::ByLook);
