#pragma once

#include <QString>

class QFontMetrics;

// What a cell of a grid (a record's cell or a footer cell) shows of its text in `room` pixels. A
// number that does not fit is never cut: the digits left would read as another figure. The cell
// shows kNoRoomMark instead, as spreadsheets do, and its hint the whole number. Any other text is
// shown as it is and cut at the cell's edge, its hint giving the whole text.
inline constexpr char16_t kNoRoomMark[] = u"###";
// Pixels kept clear on each side of a record cell's text.
inline constexpr int kCellTextMargin = 2;

bool TextFits(const QString& text, const QFontMetrics& metrics, int room);

QString FittedCellText(const QString& text, const QFontMetrics& metrics, int room);
