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

// Digits of the whole part and of the decimals, and whether any digit is not zero.
struct Digits {
    int whole = 0;
    int decimals = 0;
    bool nonZero = false;
};

Digits countDigits(QStringView text) {
    Digits d;
    bool afterPoint = false;
    for (const QChar c : text) {
        if (isSeparator(c)) afterPoint = true;
        if (!isDigit(c)) continue;
        ++(afterPoint ? d.decimals : d.whole);
        if (c != u'0') d.nonZero = true;
    }
    return d;
}

} // namespace

EditFormatFit FitEditFormat(QStringView format, QStringView text) {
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
    if (digits.decimals > decimalPlaces) return {EditFormatFit::Fault::Decimals, decimalPlaces};
    return {};
}
