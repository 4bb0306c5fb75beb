#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <optional>

// A decimal number at the start of a text of a valuation list: leading blanks skipped, then the
// longest part that forms a number (sign, digits, a decimal point or comma, digits, an exponent).
// A text without one reads as 0. The comma is read as the decimal separator, so "12,5" is 12.5,
// not 12; a blank or no-break space between groups of three digits separates them, so
// "1 234,56" is 1234.56, not 1. No locale is consulted.
double ReadListNumber(QStringView text);
// The same over a UTF-8 text.
double ReadListNumber(QByteArrayView utf8);
// The same, where a text without a number at its start gives none.
std::optional<double> ParseListNumber(QByteArrayView utf8);
std::optional<double> ParseListNumber(QStringView text);
// The whole number at the start of a text: blanks, a sign and the digits (blanks between groups of
// three included), up to the first other character, so "7,9" is 7 and "1e3" is 1; none without
// digits.
std::optional<double> ParseListWholeNumber(QStringView text);
