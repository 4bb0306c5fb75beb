#pragma once

#include <QStringList>
#include <QStringView>

// How a number text fits a field's edit format ("+###.##", "#####0.00"): a sign first says that
// values may not be negative ("+") or not positive ("-"); each "#" or "0" (or "9") is a place for
// one digit, before the point for the whole part and after it for the decimals. The text is read
// as the grids read a typed number: blanks, a sign, digits, one decimal comma or point, blanks
// between digit groups. A text still being typed ("-", "12,") fits as far as it goes.
//
// Decimals are counted without their trailing zeros: "0,100" is the figure 0,1. A value stored
// with more decimals than the format has (imports keep every decimal) stays editable: `before`
// holds the texts the edit may have started from (the value as shown), and a text with more
// decimals than the format's places fits when its decimals are exactly those of one of them, so
// that the whole part can be edited. Every other text with too many decimals is refused: one
// with a decimal added, removed or changed, and a new value that merely ends as the shown one.
struct EditFormatFit {
    enum class Fault { None, Sign, IntegerDigits, Decimals };
    Fault fault = Fault::None;
    int allowed = 0; // the places the format has where the text has too many digits
    bool negativeRefused = true; // Sign: the format refuses negative values (else positive ones)
    bool fits() const { return fault == Fault::None; }
};

// An empty format takes every text.
EditFormatFit FitEditFormat(QStringView format, QStringView text, const QStringList& before = {});

// The decimals of a number text, trailing zeros not counted: 2 for "0,120", 0 for "5,00".
int SignificantDecimals(QStringView text);
