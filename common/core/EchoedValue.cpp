#include "common/core/EchoedValue.h"

#include <algorithm>

namespace {

const QChar kEllipsis(0x2026);

// `value` cut to kEchoedLength units with "…", also when `more` follows it unseen.
QString cut(QStringView value, bool more) {
    if (value.size() <= kEchoedLength && !more) return value.toString();
    qsizetype keep = std::min(value.size(), kEchoedLength);
    if (keep < value.size() && value[keep - 1].isHighSurrogate()) --keep;
    return value.first(keep).toString() + kEllipsis;
}

} // namespace

QString EchoedValue(QStringView value) {
    return cut(value, false);
}

QString EchoedValue(QByteArrayView utf8) {
    // A character takes at most four bytes: this much holds more characters than are quoted.
    constexpr qsizetype kRoom = 4 * (kEchoedLength + 1);
    if (utf8.size() <= kRoom) return cut(QString::fromUtf8(utf8), false);
    qsizetype end = kRoom;
    while (end > 0 && (uchar(utf8[end]) & 0xC0) == 0x80) // not inside a character
        --end;
    return cut(QString::fromUtf8(utf8.first(end)), true);
}
