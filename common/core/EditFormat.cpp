#include "common/core/EditFormat.h"

namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isSeparator(QChar c) {
    return c == u',' || c == u'.';
}

int digitPlaces(QStringView part) {
    int places = 0;
    for (const QChar c : part)
        if (c == u'#' || c == u'0' || c == u'9') ++places;
    return places;
}

// The whole part's digit count, the decimals without their trailing zeros, and whether any
// digit is not zero.
struct Digits {
    int whole = 0;
    QString decimals;
    bool nonZero = false;
};

Digits countDigits(QStringView text) {
    Digits d;
    bool afterPoint = false;
    for (const QChar c : text) {
        if (isSeparator(c)) afterPoint = true;
        if (!isDigit(c)) continue;
        if (afterPoint)
            d.decimals += c;
        else
            ++d.whole;
        if (c != u'0') d.nonZero = true;
    }
    while (d.decimals.endsWith(u'0'))
        d.decimals.chop(1);
    return d;
}

// The text's decimals are those of a value shown before, all of them and in their places: the
// user changed none of them (the whole part may have changed). A decimal added, removed or
// changed anywhere makes a new value, and so does a text that only ends as the shown one does.
bool keepsShownDecimals(const QString& decimals, const QStringList& before) {
    for (const QString& shown : before)
        if (countDigits(shown).decimals == decimals) return true;
    return false;
}

} // namespace

EditFormatFit FitEditFormat(QStringView format, QStringView text, const QStringList& before) {
    format = format.trimmed();
    text = text.trimmed();
    if (format.isEmpty()) return {};
    const Digits digits = countDigits(text);
    const bool negative = text.startsWith(u'-') && digits.nonZero;
    const bool positive = !text.startsWith(u'-') && digits.nonZero;
    if (format.startsWith(u'+') && negative) return {EditFormatFit::Fault::Sign, 0, true};
    if (format.startsWith(u'-') && positive) return {EditFormatFit::Fault::Sign, 0, false};
    if (format.startsWith(u'+') || format.startsWith(u'-')) format = format.mid(1);
    const qsizetype point = format.indexOf(u'.');
    const int wholePlaces = digitPlaces(point < 0 ? format : format.left(point));
    const int decimalPlaces = point < 0 ? 0 : digitPlaces(format.mid(point + 1));
    if (digits.whole > wholePlaces) return {EditFormatFit::Fault::IntegerDigits, wholePlaces};
    if (digits.decimals.size() > decimalPlaces && !keepsShownDecimals(digits.decimals, before))
        return {EditFormatFit::Fault::Decimals, decimalPlaces};
    return {};
}

int SignificantDecimals(QStringView text) {
    return int(countDigits(text).decimals.size());
}
