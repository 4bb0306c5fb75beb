#include "common/grid/FittedText.h"

#include "common/core/FloatFormat.h"

#include <QFontMetrics>

// A text of few characters fits without being laid out: the grid paints every visible cell.
bool TextFits(const QString& text, const QFontMetrics& metrics, int room) {
    if (text.size() * qsizetype(metrics.maxWidth()) <= room) return true;
    return metrics.horizontalAdvance(text) <= room;
}

// The width is measured first: a text that fits, nearly every one, is never parsed.
QString FittedCellText(const QString& text, const QFontMetrics& metrics, int room, CellContent value) {
    if (TextFits(text, metrics, room)) return text;
    const bool number = value == CellContent::Number || (value == CellContent::ByLook && ParseFloatText(text));
    return number ? QString::fromUtf16(kNoRoomMark) : text;
}
