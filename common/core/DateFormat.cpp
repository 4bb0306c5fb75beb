/*
 * Converts between day numbers, calendar dates and text. DateTimeFromDays and DaysFromDateTime
 * hold the rule for the fraction of a day. FormatDate turns a day number into a date and time,
 * then walks the picture run by run, the length of a run choosing the form that dayRun, monthRun,
 * yearRun or timeRun writes. The three parsers differ in how much they tolerate around the date,
 * but all build a QDate, check it and return its day number through DaysFromDate.
 */
#include "common/core/DateFormat.h"

#include <QList>
#include <QRegularExpression>

#include <array>
#include <cmath>

namespace {

constexpr std::array<const char16_t*, 12> kMonthNames = {u"Январь",   u"Февраль", u"Март",   u"Апрель",
                                                         u"Май",      u"Июнь",    u"Июль",   u"Август",
                                                         u"Сентябрь", u"Октябрь", u"Ноябрь", u"Декабрь"};
constexpr std::array<const char16_t*, 12> kMonthShortNames = {u"янв", u"фев", u"мар", u"апр", u"май", u"июн",
                                                              u"июл", u"авг", u"сен", u"окт", u"ноя", u"дек"};
// Month names as they follow a day number ("5 мая").
constexpr std::array<const char16_t*, 12> kMonthGenitiveNames = {
    u"января", u"февраля", u"марта",    u"апреля",  u"мая",    u"июня",
    u"июля",   u"августа", u"сентября", u"октября", u"ноября", u"декабря"};
// Monday first, as QDate::dayOfWeek counts.
constexpr std::array<const char16_t*, 7> kDayNames = {u"понедельник", u"вторник", u"среда",      u"четверг",
                                                      u"пятница",     u"суббота", u"воскресенье"};
constexpr std::array<const char16_t*, 7> kDayShortNames = {u"Пн", u"Вт", u"Ср", u"Чт", u"Пт", u"Сб", u"Вс"};

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

void skipBlanks(QStringView text, qsizetype& pos) {
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
}

// The whole number at `pos` after blanks, moving past it; none without a digit. A number too long
// for any date part stays too large to make one.
std::optional<int> readDatePart(QStringView text, qsizetype& pos) {
    skipBlanks(text, pos);
    const qsizetype start = pos;
    int value = 0;
    while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
        // Growth stops once the value reaches 100000, so it stays below a million and cannot
        // overflow, while the remaining digits are still passed over.
        if (value < 100000) value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
    }
    if (pos == start) return std::nullopt;
    return value;
}

QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString shortDate(QDate d) {
    return twoDigits(d.day()) + u'.' + twoDigits(d.month()) + u'.' + QString::number(d.year());
}

QString longDate(QDate d) {
    return QString::number(d.day()) + u' ' + QString::fromUtf16(kMonthGenitiveNames[d.month() - 1]) + u' ' +
           QString::number(d.year()) + QStringLiteral(" г.");
}

// The run length picks the form; six letters or more all give the long date.
QString dayRun(qsizetype len, QDate d) {
    switch (len) {
    case 1:
        return QString::number(d.day());
    case 2:
        return twoDigits(d.day());
    case 3:
        return QString::fromUtf16(kDayShortNames[d.dayOfWeek() - 1]);
    case 4:
        return QString::fromUtf16(kDayNames[d.dayOfWeek() - 1]);
    case 5:
        return shortDate(d);
    default:
        return longDate(d);
    }
}

QString monthRun(qsizetype len, QDate d) {
    switch (len) {
    case 1:
        return QString::number(d.month());
    case 2:
        return twoDigits(d.month());
    case 3:
        return QString::fromUtf16(kMonthShortNames[d.month() - 1]);
    default:
        return QString::fromUtf16(kMonthNames[d.month() - 1]);
    }
}

// One or two letters give the year within its century, 2013 as "13"; longer runs pad to four
// digits, so year 13 becomes "0013".
QString yearRun(qsizetype len, QDate d) {
    if (len <= 2) return twoDigits(d.year() % 100);
    return QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
}

QString timeRun(qsizetype len, int n) {
    return len == 1 ? QString::number(n) : twoDigits(n);
}

} // namespace

QDate DayZero() {
    return QDate(1899, 12, 30);
}

QDate DateFromDays(double days) {
    return DateTimeFromDays(days).date();
}

QDateTime DateTimeFromDays(double days) {
    // 9999-12-31 is the last day a date picture can show.
    constexpr double kLastDay = 2958465.0;
    // Infinities and NaN must go before the cast to an integer below. The limit applies to both
    // signs, and what is refused comes back as an invalid QDateTime, which FormatDate turns into
    // an empty text.
    if (!std::isfinite(days) || std::fabs(days) >= kLastDay + 1.0) return {};
    // The whole part counts days, the fraction is the time of that day also
    // for days before the epoch (-1.25 is 29.12.1899 06:00).
    const double whole = std::trunc(days);
    // Rounded to whole milliseconds, as a binary fraction rarely hits one exactly. A fraction that
    // rounds up to a full 86400000 moves on to midnight of the next day.
    const qint64 msecs = std::llround(std::fabs(days - whole) * 86400000.0);
    // UTC has no clock changes, so adding milliseconds to midnight gives exactly that time of day.
    return QDateTime(DayZero().addDays(static_cast<qint64>(whole)), QTime(0, 0), Qt::UTC).addMSecs(msecs);
}

// QDate counts 0 days to an invalid date, the same result as for day zero itself, so the parsers
// test validity before calling this.
double DaysFromDate(QDate date) {
    return static_cast<double>(DayZero().daysTo(date));
}

double DaysFromDateTime(const QDateTime& dateTime) {
    const double whole = DaysFromDate(dateTime.date());
    const double fraction = dateTime.time().msecsSinceStartOfDay() / 86400000.0;
    // Before day zero the time is subtracted, mirroring DateTimeFromDays: 29.12.1899 06:00 has
    // whole = -1 and fraction = 0.25, giving -1.25. Day zero itself always gets a positive
    // fraction, so -0.25 read and written back becomes 0.25.
    return whole < 0 ? whole - fraction : whole + fraction;
}

QString FormatDate(const QString& picture, double days) {
    const QDateTime when = DateTimeFromDays(days);
    const QDate d = when.date();
    const QTime t = when.time();
    if (!d.isValid()) return {};

    QString out;
    bool afterHour = false; // an "m" right after hours means minutes
    for (qsizetype i = 0; i < picture.size();) {
        const QChar c = picture[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = picture.indexOf(c, i + 1);
            // Without a closing quote, everything to the end of the picture is copied.
            const qsizetype stop = end < 0 ? picture.size() : end;
            out += picture.mid(i + 1, stop - i - 1);
            i = stop + 1;
            // Skips the update of afterHour, so quoted text between hours and "m" still leaves the
            // "m" as minutes.
            continue;
        }
        const QChar lower = c.toLower();
        qsizetype len = 1;
        // Runs ignore case, so "Dd" counts as two letters. Other characters are grouped the same
        // way and copied below with their own case.
        while (i + len < picture.size() && picture[i + len].toLower() == lower)
            ++len;
        const char16_t letter = lower.unicode();
        if (letter == u'd') {
            out += dayRun(len, d);
        } else if (letter == u'm') {
            out += afterHour ? timeRun(len, t.minute()) : monthRun(len, d);
        } else if (letter == u'y') {
            out += yearRun(len, d);
        } else if (letter == u'h') {
            out += timeRun(len, t.hour());
        } else if (letter == u'n') {
            out += timeRun(len, t.minute());
        } else if (letter == u's') {
            out += timeRun(len, t.second());
        } else if (letter == u'/') {
            out += QString(len, u'.');
        } else {
            out += picture.mid(i, len);
        }
        // Only colons and blanks keep the flag alive. In "hh:mm dd.mm" the hours set it, the colon
        // keeps it, and the first "mm" gives minutes and clears it, so the last "mm" is the month.
        if (letter == u'h')
            afterHour = true;
        else if (letter != u':' && letter != u' ')
            afterHour = false;
        i += len;
    }
    return out;
}

QString XMLDateFormatToPattern(const QString& picture) {
    QString out = picture.trimmed();
    // Letters are replaced one for one, so the run lengths on which FormatDate bases its choice
    // stay the same.
    for (QChar& c : out) {
        if (c == u'Г')
            c = u'y';
        else if (c == u'М')
            c = u'm';
        else if (c == u'Д')
            c = u'd';
    }
    return out;
}

std::optional<double> ParseDateText(QStringView text) {
    const QList<QStringView> parts = text.split(u'.');
    if (parts.size() != 3) return std::nullopt;
    int numbers[3];
    for (int i = 0; i < 3; ++i) {
        const QStringView part = parts[i].trimmed();
        // Four digits at most keep toInt from overflowing and the year within 9999. The year is
        // taken literally: "5.3.13" is the year 13, not 2013.
        if (part.isEmpty() || part.size() > 4) return std::nullopt;
        for (QChar c : part)
            if (c.unicode() < u'0' || c.unicode() > u'9') return std::nullopt;
        numbers[i] = part.toInt();
    }
    // The text runs day, month, year, while QDate takes the year first.
    const QDate date(numbers[2], numbers[1], numbers[0]);
    if (!date.isValid()) return std::nullopt;
    return DaysFromDate(date);
}

std::optional<double> ParseCellDateText(QStringView text) {
    if (const auto days = ParseDateText(text)) return days;
    // The date must be free of blanks here, unlike in ParseDateText alone, and the time is matched
    // by its shape only, since it is dropped.
    static const QRegularExpression withTime(QStringLiteral("^\\s*(\\S+)\\s+\\d{1,2}:\\d{2}(?::\\d{2})?\\s*$"));
    const QRegularExpressionMatch match = withTime.match(text.toString());
    return match.hasMatch() ? ParseDateText(match.capturedView(1)) : std::nullopt;
}

std::optional<double> ParseLeadingDateText(QStringView text) {
    int numbers[3];
    qsizetype pos = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            // Blanks before the point are skipped here, those after it by readDatePart, so "1 . 2
            // . 2019" is read.
            skipBlanks(text, pos);
            if (pos >= text.size() || text[pos] != u'.') return std::nullopt;
            ++pos;
        }
        const std::optional<int> number = readDatePart(text, pos);
        if (!number) return std::nullopt;
        numbers[i] = *number;
    }
    const QDate date(numbers[2], numbers[1], numbers[0]);
    // readDatePart sets no limit on the digits of a year, so "1.2.20190" arrives as the year 20190
    // and is refused here.
    if (!date.isValid() || date.year() > 9999) return std::nullopt;
    return DaysFromDate(date);
}
