/*
 * Turns raw workbook numbers into typed cells with the text they show, and decides which number
 * formats mean dates. DateStyles settles this per style, from the workbook's own format code if
 * there is one and from the built-in number otherwise. DateCell shifts a day number to the count
 * from 1899-12-30 and passes it to DateText, or falls back to NumberCell when the value cannot be
 * shown as a date.
 */
#include "common/excel/CellText.h"

#include <QDate>

#include <charconv>
#include <cmath>

namespace excel {

namespace {

constexpr double kPlainDigitsLimit = 1e15;
constexpr double kSecondsPerDay = 86400;
// The last day a spreadsheet shows: 31.12.9999.
constexpr double kLastSerial = 2958466;
// Day 1 of the 1904 system, counted from 1899-12-30.
constexpr double k1904Offset = 1462;
// The 1900 system counts a 29th of February 1900, day 60; days before it are one less than
// the days from 1899-12-30.
constexpr double kFakeLeapDay = 60;

} // namespace

QString NumberText(double value) {
    // The limit keeps the cast to qint64 in range. Infinity and NaN fail this test and are left to
    // to_chars.
    if (std::trunc(value) == value && std::fabs(value) < kPlainDigitsLimit)
        return QString::number(qint64(value));
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15).ptr;
    QString text = QString::fromLatin1(buffer, end - buffer);
    for (QChar& c : text) {
        if (c == u'.') c = u',';
        else if (c == u'e') c = u'E';
    }
    return text;
}

QString DateText(double serial) {
    double days = std::floor(serial);
    qint64 seconds = std::llround((serial - days) * kSecondsPerDay);
    // Rounding to whole seconds can fill up the day: 2.999999 gives 86400 seconds, which becomes
    // day 3 at 00:00:00 instead of an hour of 24.
    if (seconds >= qint64(kSecondsPerDay)) {
        days += 1;
        seconds -= qint64(kSecondsPerDay);
    }
    const QString time = QStringLiteral("%1:%2:%3")
                             .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                             .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    // A value below one day has no date part, so 0.5 shows as "12:00:00" while 2.5 shows as
    // "01.01.1900 12:00:00".
    if (days < 1 && serial < 1) return time;
    const QString date = QDate(1899, 12, 30).addDays(qint64(days)).toString(QStringLiteral("dd.MM.yyyy"));
    return seconds ? date + QLatin1Char(' ') + time : date;
}

bool IsBuiltInDateFormat(int id) {
    // 14-22 dates and times, 45-47 times; 27-36 and 50-58 the East Asian date formats.
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

// Looks for the first letter that counts as a date part and skips what is literal. In [Red]0.00"d"
// the bracket is passed over because its letters differ and the quoted d is jumped, so the result
// is false.
bool IsDateFormatCode(const QString& code) {
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        switch (c.unicode()) {
        case u';':
            return false; // only the first section decides
        case u'"':
            i = code.indexOf(QLatin1Char('"'), i + 1);
            if (i < 0) return false;
            break;
        case u'\\':
        case u'_':
        case u'*':
            ++i; // the next character is shown, padded or repeated, not interpreted
            break;
        case u'[': {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0) return false;
            const QString inside = code.mid(i + 1, end - i - 1).toLower();
            // Elapsed time ([h], [mm], [ss]) is a time; colours, conditions and locales are not.
            if (!inside.isEmpty() && inside.count(inside[0]) == inside.size() &&
                (inside[0] == u'h' || inside[0] == u'm' || inside[0] == u's'))
                return true;
            i = end;
            break;
        }
        default:
            switch (c.toLower().unicode()) {
            case u'd':
            case u'm':
            case u'y':
            case u'h':
            case u's':
                return true;
            default:
                break;
            }
        }
    }
    return false;
}

std::vector<bool> DateStyles(const std::vector<int>& formatOfStyle, const std::map<int, QString>& codes) {
    std::vector<bool> dates;
    dates.reserve(formatOfStyle.size());
    for (const int id : formatOfStyle) {
        // The workbook's own code is looked up first because it may give a built-in number another
        // meaning.
        const auto own = codes.find(id);
        dates.push_back(own != codes.end() ? IsDateFormatCode(own->second) : IsBuiltInDateFormat(id));
    }
    return dates;
}

SheetCell NumberCell(double value) {
    return SheetCell{CellKind::Number, value, NumberText(value)};
}

SheetCell BooleanCell(bool value) {
    return SheetCell{CellKind::Boolean, value ? 1.0 : 0.0, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE")};
}

SheetCell DateCell(double workbookValue, bool system1904) {
    double serial = workbookValue;
    // In the 1904 system day 0 becomes 1462, which is 01.01.1904. In the 1900 system days 1 to 59
    // move up by one, so 1 becomes 2 (01.01.1900) and 59 becomes 60 (28.02.1900), while 61 already
    // fits and stays.
    if (system1904) serial += k1904Offset;
    else if (workbookValue == kFakeLeapDay) return NumberCell(workbookValue);
    else if (workbookValue >= 1 && workbookValue < kFakeLeapDay) serial += 1;
    // Written as a negation so that NaN is turned away too. The fallback keeps the workbook's
    // value, not the shifted serial.
    if (!(workbookValue >= 0) || serial >= kLastSerial) return NumberCell(workbookValue);
    return SheetCell{CellKind::Date, serial, DateText(serial)};
}

} // namespace excel
