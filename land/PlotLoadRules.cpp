/*
 * Converts the texts of a plot's element into the forms the import stores, keeping no state
 * between calls. Integers are read leniently: a text without leading digits gives 0 and a huge one
 * is clamped, and the category rule builds on that. Names and inner numbers are trimmed before
 * they are looked up or joined.
 */
#include "land/PlotLoadRules.h"

#include "common/core/ListCodeTables.h"

#include <QVarLengthArray>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

bool IsDigit(QChar c) {
    // ASCII digits alone pass: QChar::isDigit also accepts other scripts' digits, for which
    // subtracting u'0' would give a wrong value.
    return c >= u'0' && c <= u'9';
}

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Reads the digits at `pos` into `value` (saturating at `limit + 1`); false when there are none.
bool ReadDigits(QStringView text, qsizetype& pos, qint64& value, qint64 limit) {
    const qsizetype start = pos;
    value = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
        // Growth stops once the value exceeds the limit, which keeps it far inside 64 bits, but
        // the position still moves past the remaining digits.
        if (value <= limit) value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
    }
    return pos > start;
}

} // namespace

QString CutToColumn(const QString& text, int size) {
    return text.size() > size ? text.left(size) : text;
}

int ReadListInteger(QStringView text) {
    qsizetype pos = 0;
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) negative = text[pos++] == u'-';
    qint64 value = 0;
    constexpr qint64 limit = std::numeric_limits<int>::max();
    if (!ReadDigits(text, pos, value, limit)) return 0;
    // For "-2147483648" the digits exceed the limit by one, so the clamp itself gives the exact
    // minimum.
    if (negative) return value > limit ? std::numeric_limits<int>::min() : int(-value);
    return value > limit ? std::numeric_limits<int>::max() : int(value);
}

int CategoryIdOfCode(QStringView categoryCode) {
    // In "003002000000" characters 4 to 6 are "002", so n is 2 and the category is 3. A code too
    // short to have them reads as 0 and gives -1.
    const int n = ReadListInteger(categoryCode.mid(3, 3));
    if (n == 1) return 1;
    if (n >= 2 && n <= 8) return n + 1;
    return -1;
}

XMLTextView ParcelNameText(const XMLTextView& name) {
    const XMLTextView trimmed = name.Trimmed();
    if (const char* kind = FindCodeTextUtf8(ParcelNameKinds(), trimmed.Utf8()))
        return XMLTextView(QByteArrayView(kind, qsizetype(std::strlen(kind))));
    return trimmed;
}

QString JoinInnerNumbers(const QStringList& texts) {
    QStringList kept;
    for (const QString& text : texts) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty()) kept << trimmed;
    }
    return kept.join(QStringLiteral("; "));
}

void AppendAddressPart(QByteArray& address, const XMLTextView& type, const XMLTextView& name,
                       bool blankOnly) {
    QByteArray part;
    part.reserve(type.Utf8().size() + name.Utf8().size() + 2);
    part.append(type.Utf8())
        .append(blankOnly || type.Utf8().contains('-') ? QByteArrayView(" ") : QByteArrayView(". "))
        .append(name.Utf8());
    const XMLTextView trimmed = XMLTextView(part).Trimmed();
    if (trimmed.IsEmpty()) return;
    if (!address.isEmpty()) address += ", ";
    address += trimmed.Utf8();
}
