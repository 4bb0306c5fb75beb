/*
 * Recognises and decodes the "_xHHHH_" escapes that stand for single UTF-16 units in workbook
 * text. IsEscapeAt is the one test of what counts as an escape, shared by DecodeEscapes here and
 * by the code that writes cell texts, so both sides agree.
 */
#include "common/excel/TextEscapes.h"

namespace excel {

namespace {

constexpr qsizetype kEscapeSize = 7; // "_xHHHH_"

int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

// Call only where IsEscapeAt holds: hexValue's -1 for another character would spoil the result.
// "_x0041_" gives 0x41, "A".
char16_t escapedUnit(const char16_t* p) {
    char16_t unit = 0;
    for (int i = 2; i < 6; ++i)
        unit = char16_t(unit << 4 | hexValue(p[i]));
    return unit;
}

// Replaces each surrogate without its pair by U+FFFD.
void replaceUnpairedSurrogates(QString& text) {
    char16_t* const data = reinterpret_cast<char16_t*>(text.data());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (QChar::isHighSurrogate(data[i]) && i + 1 < size && QChar::isLowSurrogate(data[i + 1])) ++i;
        else if (QChar::isSurrogate(data[i])) data[i] = 0xFFFD;
    }
}

} // namespace

bool IsEscapeAt(const char16_t* p, const char16_t* end) {
    // The length is checked first, so the reads up to p[6] stay before end.
    return end - p >= kEscapeSize && p[0] == u'_' && p[1] == u'x' && hexValue(p[2]) >= 0 && hexValue(p[3]) >= 0 &&
           hexValue(p[4]) >= 0 && hexValue(p[5]) >= 0 && p[6] == u'_';
}

QString DecodeEscapes(QString text) {
    const qsizetype first = text.indexOf(QLatin1StringView("_x"));
    if (first < 0) return text;
    const char16_t* const begin = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = begin + text.size();
    QString decoded;
    decoded.reserve(text.size());
    decoded.append(QStringView(begin, first));
    // Judged after the loop, because two escapes in a row, "_xD83D__xDE00_", may form one valid
    // pair.
    bool surrogate = false;
    for (const char16_t* p = begin + first; p < end;) {
        if (IsEscapeAt(p, end)) {
            const char16_t unit = escapedUnit(p);
            surrogate = surrogate || QChar::isSurrogate(unit);
            decoded.append(QChar(unit));
            // Steps over the closing "_" too, so it cannot open another escape: "_x005F_x0041_"
            // decodes to "_x0041_", not further to "A".
            p += kEscapeSize;
        } else {
            decoded.append(QChar(*p++));
        }
    }
    if (surrogate) replaceUnpairedSurrogates(decoded);
    return decoded;
}

} // namespace excel
