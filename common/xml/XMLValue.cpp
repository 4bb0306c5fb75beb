/*
 * Converts the raw text of XML values to 32-bit integers and booleans. Blanks around a value are
 * ignored, and text that does not fit the type throws EXMLDocError, with separate messages for
 * text of the wrong form and for a number out of range. Both integer types share one parser and
 * one range check.
 */
#include "common/xml/XMLValue.h"

#include "common/xml/XMLError.h"

#include <QByteArrayView>

#include <cmath>
#include <limits>

namespace {

// The names the messages give the source value and the target types.
constexpr const char* kNullName = "Null";
constexpr const char* kTextName = "OleStr";

[[noreturn]] void throwNotConverted(const char* raw, const char* target) {
    // Only a null pointer or an empty string is reported as Null; a string of blanks fails too,
    // but as text.
    const bool isNull = !raw || !*raw;
    throw EXMLDocError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                           .arg(QLatin1String(isNull ? kNullName : kTextName), QLatin1String(target)));
}

[[noreturn]] void throwOverflow(const char* target) {
    throw EXMLDocError(QStringLiteral("Overflow while converting variant of type (%1) into type (%2)")
                           .arg(QLatin1String(kTextName), QLatin1String(target)));
}

QByteArrayView trimmed(const char* raw) {
    return QByteArrayView(raw ? raw : "").trimmed();
}

// A whole decimal integer (sign allowed); false when the text is anything else.
bool parseWhole(QByteArrayView text, long long& value, bool& overflow) {
    overflow = false;
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return false;
    unsigned long long magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        // Up to this limit, ten times the magnitude plus a digit of 9 still fits. The loop goes on
        // after an overflow, so a later non-digit still makes the text no number at all.
        if (magnitude > (std::numeric_limits<unsigned long long>::max() - 9) / 10)
            overflow = true;
        else
            magnitude = magnitude * 10 + unsigned(c - '0');
    }
    // The cap also keeps the magnitude well within long long, so the cast and the negation below
    // cannot overflow.
    if (magnitude > (1ULL << 40)) overflow = true; // far beyond 32 bits either way
    value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    return true;
}

template <class T> T toBounded(const char* raw, const char* target) {
    long long value = 0;
    bool overflow = false;
    if (!parseWhole(trimmed(raw), value, overflow)) throwNotConverted(raw, target);
    // For the unsigned type the minimum is 0, so "-1" is an overflow, while "-0" gives 0.
    if (overflow || value < static_cast<long long>(std::numeric_limits<T>::min()) ||
        value > static_cast<long long>(std::numeric_limits<T>::max()))
        throwOverflow(target);
    return static_cast<T>(value);
}

} // namespace

qint32 XMLInteger::FromRaw(const char* raw) {
    return toBounded<qint32>(raw, "Integer");
}

quint32 XMLUnsigned::FromRaw(const char* raw) {
    return toBounded<quint32>(raw, "LongWord");
}

bool XMLBoolean::FromRaw(const char* raw) {
    const QByteArrayView text = trimmed(raw);
    if (text.compare("true", Qt::CaseInsensitive) == 0) return true;
    if (text.compare("false", Qt::CaseInsensitive) == 0) return false;
    // Any finite number in the C locale, zero meaning false ("nan" and "inf"
    // are words, not numbers).
    bool ok = false;
    // So "0.0" is false and "-2" is true; a number too large for a double is reported as not
    // converted, not as an overflow.
    const double number = text.toByteArray().toDouble(&ok);
    if (!ok || text.isEmpty() || !std::isfinite(number)) throwNotConverted(raw, "Boolean");
    return number != 0.0;
}
