#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

#include <optional>

// The characters a formatted number is written with.
struct NumberSymbols {
    QChar decimalSeparator;
    QChar thousandSeparator;
};

// What the user sees: decimal comma and a non-breaking space between
// thousands, whatever the machine's locale.
inline constexpr NumberSymbols kRussianNumbers{u',', u'\u00A0'};
// SQL text and XML documents.
inline constexpr NumberSymbols kCNumbers{u'.', u','};

// Formats a value with a float picture of up to three sections separated by
// ";": positive, negative and zero.
//  - "0" is a required digit, "#" an optional one, the first "." places the
//    decimal separator, a "," anywhere turns on thousand grouping;
//  - text in single or double quotes and any other character are copied;
//  - the value is rounded half to even (on its decimal value) to the number
//    of decimal places of the section; a value that rounds to zero takes the
//    zero section when there is one, and an empty zero section gives "";
//  - a negative value takes the negative section, written with the absolute
//    value, or the positive section with a leading "-" when the negative
//    section is missing or empty.
// An empty picture writes the value with up to 15 significant digits.
QString FormatFloat(const QString& picture, double value, const NumberSymbols& symbols = kRussianNumbers);

// A value with every digit it holds, as plain digits: the shortest decimal that reads back as the
// same value, never in exponent form ("1234567890123456", "0,1", "-0,00000025" for -2.5e-7),
// without grouping. A workbook cell's figure in full, where its shown text rounds it to 15 digits.
QString WholeNumberText(double value, const NumberSymbols& symbols = kRussianNumbers);

// The Excel number format code that shows values as the picture does: sections, literals (quoted)
// and thousand grouping keep their meaning, and a section whose decimals are all optional shows
// at least one ("0.#" would leave a bare point behind whole numbers in Excel). The code is
// Excel's own, with "." and ",", whatever the decimal separator of the machine that opens it.
QString ExcelNumberFormat(const QString& picture);

// Reads a number the user typed: blanks around it, an optional sign, digits
// with an optional decimal comma or period, and blanks or non-breaking spaces
// between digit groups. Anything else (letters, two separators, an exponent,
// no digit at all) gives no value.
std::optional<double> ParseFloatText(QStringView text);

// Display formats built from the project's decimal settings.
struct CostFormats {
    QString specificCost; // from LenSCCost
    QString cost;         // from LenCost
};

struct ValueFormats {
    QString specificCost; // from LenSCCost
    QString cost;         // from LenCost
    QString rate;         // from LenRate
    QString sbor;         // from LenSbor (the tax levy)
};

// "0." and n zeros, ";-0." and n zeros, ";0" for each setting; a setting of 0
// or less gives "0;-0;0".
CostFormats GetCostFormats(int lenSCCost, int lenCost);

// "0." and n zeros, ";-0." and n zeros, ";" and the zero section for each
// setting; a setting of 0 or less gives "0;-0;" and the zero section. The
// windows pass "#" so that zero shows as an empty text.
ValueFormats GetValueFormats(int lenSCCost, int lenCost, int lenRate, int lenSbor,
                             const QString& zeroSection);
