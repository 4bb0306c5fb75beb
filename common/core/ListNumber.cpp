#include "common/core/ListNumber.h"

#include <QVarLengthArray>

#include <cmath>

namespace {

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

} // namespace

namespace {

// ReadListNumber over the characters of a QString or the bytes of a UTF-8 text: every character
// it takes is ASCII, so both read the same number.
QChar CharAt(QStringView text, qsizetype i) {
    return text[i];
}
QChar CharAt(QByteArrayView utf8, qsizetype i) {
    return QChar(char16_t(uchar(utf8[i])));
}

// The length of a blank that separates digit groups at i (a space or a no-break space), 0 when
// there is none.
qsizetype GroupSeparatorAt(QStringView text, qsizetype i) {
    return text[i] == u' ' || text[i] == u'\u00A0' ? 1 : 0;
}
qsizetype GroupSeparatorAt(QByteArrayView utf8, qsizetype i) {
    if (utf8[i] == ' ') return 1;
    return i + 1 < utf8.size() && uchar(utf8[i]) == 0xC2 && uchar(utf8[i + 1]) == 0xA0 ? 2 : 0;
}

// `whole`: only the sign and the digits (with their group blanks), as an integer column reads a
// text: "7,9" is 7 and "1e3" is 1.
template <class Text> std::optional<double> ReadNumber(Text text, bool whole = false) {
    const auto at = [text](qsizetype i) { return CharAt(text, i); };
    qsizetype pos = 0;
    while (pos < text.size() && IsBlank(at(pos)))
        ++pos;
    QVarLengthArray<char, 64> number;
    if (pos < text.size() && (at(pos) == u'+' || at(pos) == u'-')) number.append(char(at(pos++).unicode()));
    bool digits = false;
    while (pos < text.size() && IsDigit(at(pos))) {
        number.append(char(at(pos++).unicode()));
        digits = true;
        // "1 234 567,5": a blank followed by a group of exactly three digits continues the number.
        if (pos < text.size() && !IsDigit(at(pos))) {
            const qsizetype blank = GroupSeparatorAt(text, pos);
            const qsizetype group = pos + blank;
            const auto digitAt = [&](qsizetype i) { return i < text.size() && IsDigit(at(i)); };
            if (blank > 0 && digitAt(group) && digitAt(group + 1) && digitAt(group + 2) && !digitAt(group + 3))
                pos = group;
        }
    }
    if (!whole && pos < text.size() && (at(pos) == u'.' || at(pos) == u',')) {
        qsizetype after = pos + 1;
        const qsizetype point = number.size();
        number.append('.');
        while (after < text.size() && IsDigit(at(after)))
            number.append(char(at(after++).unicode()));
        if (digits || after > pos + 1) {
            digits = true;
            pos = after;
        } else {
            number.resize(point);
        }
    }
    if (!digits) return std::nullopt;
    if (!whole && pos < text.size() && (at(pos) == u'e' || at(pos) == u'E')) {
        qsizetype after = pos + 1;
        const qsizetype mark = number.size();
        number.append('e');
        if (after < text.size() && (at(after) == u'+' || at(after) == u'-'))
            number.append(char(at(after++).unicode()));
        const qsizetype first = after;
        while (after < text.size() && IsDigit(at(after)))
            number.append(char(at(after++).unicode()));
        if (after == first) number.resize(mark);
    }
    bool ok = false;
    const double value = QByteArrayView(number.constData(), number.size()).toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

} // namespace

double ReadListNumber(QStringView text) {
    return ReadNumber(text).value_or(0);
}

double ReadListNumber(QByteArrayView utf8) {
    return ReadNumber(utf8).value_or(0);
}

std::optional<double> ParseListNumber(QByteArrayView utf8) {
    return ReadNumber(utf8);
}

std::optional<double> ParseListNumber(QStringView text) {
    return ReadNumber(text);
}

std::optional<double> ParseListWholeNumber(QStringView text) {
    return ReadNumber(text, true);
}
