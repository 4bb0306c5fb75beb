/*
 * Writes numbers as text by a picture, turns the same picture into an Excel code, and reads typed
 * numbers back. FormatFloat takes the split and parsed picture from a per-thread cache, picks a
 * section by sign, rounds to that section's decimals and only then looks for a zero section.
 * render walks the section's tokens and places the digits that decimalDigits supplies.
 * ExcelNumberFormat shares the splitting and parsing but bypasses the cache. ParseFloatText stands
 * apart and uses no picture.
 */
#include "common/core/FloatFormat.h"

#include "common/core/Rounding.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// One piece of a picture section.
struct Token {
    enum Kind { Literal, IntegerDigit, Point, FractionDigit } kind;
    QString text; // Literal only
};

// Tokens keep the order of the picture; the counts alone remember which places were "0" and which
// "#". "#,##0.0#" gives integerPlaces 4, minIntegerDigits 1, maxDecimals 2, minDecimals 1 and
// grouping.
struct Section {
    std::vector<Token> tokens;
    int integerPlaces = 0;    // "0" and "#" before the point
    int minIntegerDigits = 0; // placeholders from the first integer "0" to the point
    int maxDecimals = 0;
    int minDecimals = 0; // up to the last "0" after the point
    bool grouping = false;
    bool hasPlaceholders() const { return integerPlaces > 0 || maxDecimals > 0; }
};

// Splits at ";" outside quotes; a missing section stays absent.
std::vector<QString> splitSections(const QString& picture) {
    // Starting with one element means even an empty picture yields a section, so sections[0]
    // exists for callers.
    std::vector<QString> sections(1);
    QChar quote;
    for (QChar c : picture) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            sections.emplace_back();
            continue;
        }
        // Quotes stay in the text because parseSection needs them to tell literals from
        // placeholders.
        sections.back() += c;
    }
    return sections;
}

Section parseSection(const QString& text) {
    Section s;
    bool afterPoint = false;
    bool zeroSeen = false;
    auto literal = [&s](const QString& t) {
        if (!s.tokens.empty() && s.tokens.back().kind == Token::Literal)
            s.tokens.back().text += t;
        else
            s.tokens.push_back({Token::Literal, t});
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = text.indexOf(c, i + 1);
            // An unclosed quote takes the rest of the section as text; setting i to stop then ends
            // the loop.
            const qsizetype stop = end < 0 ? text.size() : end;
            literal(text.mid(i + 1, stop - i - 1));
            i = stop;
        } else if (c == u'0' || c == u'#') {
            if (afterPoint) {
                ++s.maxDecimals;
                // A required place makes the places before it required too, so "0.0#0" ends with
                // both counts at 3.
                if (c == u'0') s.minDecimals = s.maxDecimals;
                s.tokens.push_back({Token::FractionDigit, {}});
            } else {
                ++s.integerPlaces;
                zeroSeen |= c == u'0';
                if (zeroSeen) ++s.minIntegerDigits;
                s.tokens.push_back({Token::IntegerDigit, {}});
            }
        } else if (c == u'.' && !afterPoint) {
            afterPoint = true;
            s.tokens.push_back({Token::Point, {}});
        } else if (c == u',') {
            s.grouping = true;
        } else {
            literal(QString(c));
        }
    }
    return s;
}

// The integer and the fraction digits (exactly `decimals` of them) of a
// non-negative value as it reads with 15 significant digits, so that no
// binary noise shows beyond them.
// Plain characters: a value is formatted many times over in the exports, so its digits are kept
// out of the heap.
std::pair<std::string, std::string> decimalDigits(double value, int decimals) {
    if (value == 0.0) return {"0", std::string(std::size_t(decimals), '0')};
    char buf[40];
    // Precision 14 means one digit before the point and 14 after it. 0.1 + 0.2 becomes
    // "3.00000000000000e-01", which loses the stray 4 in its seventeenth decimal.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    std::string mantissa;
    const char* p = buf;
    for (; p != res.ptr && *p != 'e'; ++p)
        if (*p != '.') mantissa += *p;
    int exponent = 0;
    if (p != res.ptr) {
        ++p;
        if (*p == '+') ++p;
        std::from_chars(p, res.ptr, exponent);
    }
    // Index 0 is the first significant digit, and positions outside the mantissa read as zero. For
    // 0.05 the exponent is -2, so the first decimal asks for index -1 and gets "0", the second
    // asks for index 0 and gets "5".
    auto digitAt = [&](long long i) { return i >= 0 && i < (long long)mantissa.size() ? mantissa[std::size_t(i)] : '0'; };
    std::string integer;
    for (long long i = 0; i <= exponent; ++i)
        integer += digitAt(i);
    if (integer.empty()) integer.push_back('0');
    std::string fraction;
    // Digits are cut off here, not rounded, so the caller must round first: 2.678 with two
    // decimals would give "67".
    for (int j = 1; j <= decimals; ++j)
        fraction += digitAt(static_cast<long long>(exponent) + j);
    return {integer, fraction};
}

// Writes a non-negative value, already rounded, into the section.
QString render(const Section& s, double value, bool minus, const NumberSymbols& symbols) {
    if (!s.hasPlaceholders()) {
        // A section of text alone shows no digits.
        QString out = minus ? QStringLiteral("-") : QString();
        for (const Token& token : s.tokens)
            out += token.text;
        return out;
    }

    // Plain variables, not a structured binding: the lambdas below capture them.
    std::string integer, fraction;
    std::tie(integer, fraction) = decimalDigits(value, s.maxDecimals);
    // A lone zero is dropped so that "#" shows nothing for it; the padding below puts it back
    // where a "0" asks for it.
    if (integer == "0") integer.clear();
    if (qsizetype(integer.size()) < s.minIntegerDigits)
        integer = std::string(std::size_t(s.minIntegerDigits) - integer.size(), '0') + integer;
    while (qsizetype(fraction.size()) > s.minDecimals && !fraction.empty() && fraction.back() == '0')
        fraction.pop_back();

    QString out;
    out.reserve(qsizetype(integer.size() + fraction.size()) + 8);
    const qsizetype n = qsizetype(integer.size());
    // fromRight is 0 for the units digit, so a separator follows the digits at 3, 6 and so on:
    // 1234567 breaks after "1" and after "4".
    auto putDigit = [&](qsizetype fromRight) {
        out += QLatin1Char(integer[std::size_t(n - 1 - fromRight)]);
        if (s.grouping && fromRight > 0 && fromRight % 3 == 0) out += symbols.thousandSeparator;
    };
    bool signWritten = !minus;
    // The sign waits for the first integer place or the point, so text ahead of the number stays
    // ahead: "'N '0" with a minus gives "N -5".
    auto writeSign = [&] {
        if (!signWritten) out += u'-';
        signWritten = true;
    };

    int integerSeen = 0;
    int fractionSeen = 0;
    for (const Token& token : s.tokens) {
        switch (token.kind) {
        case Token::Literal:
            out += token.text;
            break;
        case Token::IntegerDigit: {
            writeSign();
            const qsizetype fromRight = s.integerPlaces - 1 - integerSeen;
            if (integerSeen == 0) {
                // The first place also takes the digits that exceed the picture: 12345 under "000"
                // writes "123" here, then "4" and "5" at the other places. With fewer digits than
                // places the loop does not run.
                for (qsizetype p = n - 1; p >= fromRight; --p)
                    putDigit(p); // all leading digits go here
            } else if (fromRight < n) {
                putDigit(fromRight);
            }
            ++integerSeen;
            break;
        }
        case Token::Point:
            writeSign();
            // With no integer place the point itself brings out the integer digits, so 12.5 under
            // ".00" keeps its 12.
            if (s.integerPlaces == 0)
                for (qsizetype p = n - 1; p >= 0; --p)
                    putDigit(p);
            // With the optional zeros trimmed there may be no decimals left, and 5 under "0.##"
            // reads "5" without a separator.
            if (!fraction.empty()) out += symbols.decimalSeparator;
            break;
        case Token::FractionDigit:
            if (fractionSeen < qsizetype(fraction.size())) out += QLatin1Char(fraction[std::size_t(fractionSeen)]);
            ++fractionSeen;
            break;
        }
    }
    return out;
}

// A picture taken apart once: the exports and the grid format many values with one picture, so
// each thread keeps the last pictures it met.
struct ParsedPicture {
    QString picture;
    std::vector<QString> sectionTexts;
    std::vector<Section> sections;
};

// The reference points into the thread's own vector and holds until this thread's next call that
// adds a picture, which may move or erase elements. At eight entries the one added first goes; a
// hit does not renew its place.
const ParsedPicture& parsedPicture(const QString& picture) {
    constexpr std::size_t kKept = 8;
    thread_local std::vector<ParsedPicture> kept;
    for (const ParsedPicture& p : kept)
        if (p.picture == picture) return p;
    if (kept.size() == kKept) kept.erase(kept.begin());
    ParsedPicture parsed{picture, splitSections(picture), {}};
    for (const QString& text : parsed.sectionTexts)
        parsed.sections.push_back(parseSection(text));
    kept.push_back(std::move(parsed));
    return kept.back();
}

// Works like printf's "%.15g": trailing zeros are dropped, and very large or small values take an
// exponent, 1e20 reading as "1e+20".
QString generalFormat(double value, const NumberSymbols& symbols) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    QString text = QString::fromLatin1(buf, res.ptr - buf);
    text.replace(u'.', symbols.decimalSeparator);
    return text;
}

// The "-" of the second section is literal text, so render is not asked to add a minus. Two
// decimals with "#" give "0.00;-0.00;#".
QString decimalsFormat(int n, const QString& zeroSection) {
    if (n <= 0) return QStringLiteral("0;-0;") + zeroSection;
    const QString zeros(n, u'0');
    return QStringLiteral("0.") + zeros + QStringLiteral(";-0.") + zeros + u';' + zeroSection;
}

// Text shown as it stands: the characters Excel takes bare, the others in quotes.
QString excelLiteral(const QString& text) {
    static const QString kBare = QStringLiteral("$-+/():!^&'~{}<>= ");
    QString out;
    bool quoted = false;
    // Writes a quote mark only when the state changes, so a run of characters shares one pair:
    // кг/м becomes "кг"/"м".
    auto quote = [&](bool open) {
        if (quoted != open) out += u'"';
        quoted = open;
    };
    for (QChar c : text) {
        if (c == u'"') {
            quote(false);
            out += QStringLiteral("\\\"");
        } else {
            quote(!kBare.contains(c));
            out += c;
        }
    }
    quote(false);
    return out;
}

// One section as an Excel code: the digit placeholders are written out again from the section's
// counts, so that a grouping comma stands where Excel expects it.
QString excelSection(const Section& s) {
    if (!s.hasPlaceholders() && s.tokens.empty()) return QString();
    QString integer = QString(s.integerPlaces - s.minIntegerDigits, u'#') + QString(s.minIntegerDigits, u'0');
    if (s.grouping) {
        // The comma needs a place on its left, so "0" is widened to "###0" and becomes "#,##0".
        if (integer.size() < 4) integer = QString(4 - integer.size(), u'#') + integer;
        integer.insert(integer.size() - 3, u',');
    }
    const int minDecimals = std::max(s.minDecimals, s.maxDecimals > 0 ? 1 : 0);
    const QString fraction = QString(minDecimals, u'0') + QString(s.maxDecimals - minDecimals, u'#');
    QString out;
    bool integerWritten = false;
    for (const Token& token : s.tokens) {
        switch (token.kind) {
        case Token::Literal:
            out += excelLiteral(token.text);
            break;
        case Token::IntegerDigit:
            if (!integerWritten) out += integer;
            integerWritten = true;
            break;
        case Token::Point:
            // A picture such as ",.00" has no integer place, yet grouping has built "#,###" for
            // it, which goes out before the point.
            if (!integerWritten && s.grouping) out += integer;
            integerWritten = true;
            if (!fraction.isEmpty()) out += u'.' + fraction;
            break;
        case Token::FractionDigit:
            break;
        }
    }
    return out;
}

} // namespace

QString ExcelNumberFormat(const QString& picture) {
    if (picture.isEmpty()) return QString();
    QStringList sections;
    for (const QString& section : splitSections(picture))
        sections << excelSection(parseSection(section));
    return sections.join(u';');
}

QString FormatFloat(const QString& picture, double value, const NumberSymbols& symbols) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (picture.isEmpty()) return generalFormat(value == 0.0 ? 0.0 : value, symbols);

    const ParsedPicture& parsed = parsedPicture(picture);
    const bool negative = value < 0;
    const bool ownNegative = negative && parsed.sections.size() >= 2 && !parsed.sectionTexts[1].isEmpty();
    const Section& chosen = parsed.sections[ownNegative ? 1 : 0];
    const double rounded = RoundHalfEven(std::fabs(value), chosen.maxDecimals);

    // Tested after rounding: -0.004 under "0.00;-0.00;#" has become 0 here and shows an empty
    // text. Without a third section the first one is used with no minus, so such a value reads
    // "0.00", not "-0.00".
    if (rounded == 0.0) {
        if (parsed.sections.size() >= 3) return render(parsed.sections[2], 0.0, false, symbols);
        return render(parsed.sections[0], 0.0, false, symbols);
    }
    return render(chosen, rounded, negative && !ownNegative, symbols);
}

QString WholeNumberText(double value, const NumberSymbols& symbols) {
    if (!std::isfinite(value)) return FormatFloat(QString(), value, symbols);
    // The longest fixed form of a double (the smallest subnormal) has some 330 characters.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value == 0.0 ? 0.0 : value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buf, res.ptr - buf);
    text.replace(u'.', symbols.decimalSeparator);
    return text;
}

// Copies the accepted characters into an ASCII buffer, without blanks or a plus sign, and converts
// that. Group sizes are not checked, so "1 2" reads as 12, but a blank must be followed by a
// digit: "1 ,5" is refused.
std::optional<double> ParseFloatText(QStringView text) {
    const QStringView t = text.trimmed();
    std::string ascii;
    ascii.reserve(t.size());
    bool digitSeen = false;
    bool separatorSeen = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.unicode() >= u'0' && c.unicode() <= u'9') {
            ascii += char(c.unicode());
            digitSeen = true;
        } else if ((c == u'-' || c == u'+') && i == 0) {
            if (c == u'-') ascii += '-';
        } else if ((c == u',' || c == u'.') && !separatorSeen) {
            ascii += '.';
            separatorSeen = true;
        } else if ((c == u' ' || c == u'\u00A0') && digitSeen && !separatorSeen) {
            // a group separator between digits of the integer part
            if (i + 1 >= t.size() || !t[i + 1].isDigit()) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (!digitSeen) return std::nullopt;
    double value = 0.0;
    const auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // A number outside the range of a double, or characters left unread, give no value.
    if (res.ec != std::errc() || res.ptr != ascii.data() + ascii.size()) return std::nullopt;
    return value;
}

CostFormats GetCostFormats(int lenSCCost, int lenCost) {
    return {decimalsFormat(lenSCCost, QStringLiteral("0")), decimalsFormat(lenCost, QStringLiteral("0"))};
}

ValueFormats GetValueFormats(int lenSCCost, int lenCost, int lenRate, int lenSbor,
                             const QString& zeroSection) {
    // The members are filled by position, so these calls must keep the order of the struct's
    // fields.
    return {decimalsFormat(lenSCCost, zeroSection), decimalsFormat(lenCost, zeroSection),
            decimalsFormat(lenRate, zeroSection), decimalsFormat(lenSbor, zeroSection)};
}
