/*
 * Checks the conversions between day numbers, dates and text. A day number is a double whose whole
 * part counts days from 30 December 1899 and whose fraction is the time of day. FormatDate turns
 * it into text by a picture, and XMLDateFormatToPattern makes such a picture from Russian letters.
 * Three parsers go the other way and differ in what they allow after the date; their tests share
 * compareParsed, which turns the parsed number back into a date.
 */
#include "common/core/DateFormat.h"

#include <QtTest>

class TestDateFormat : public QObject {
    Q_OBJECT

    // The day the parser reads from the row's text, or none, as the row expects.
    static void compareParsed(std::optional<double> (*parse)(QStringView)) {
        // QFETCH looks up the running row by column name, so each table used with this helper must
        // have columns named text and date.
        QFETCH(QString, text);
        QFETCH(QDate, date);
        const auto days = parse(text);
        // An invalid QDate in the row means that the parser must return no value.
        QCOMPARE(days.has_value(), date.isValid());
        if (days) QCOMPARE(DateFromDays(*days), date);
    }

private Q_SLOTS:
    void dayNumbers() {
        QCOMPARE(DateFromDays(0.0), QDate(1899, 12, 30));
        QCOMPARE(DateFromDays(3.0), QDate(1900, 1, 2));
        QCOMPARE(DaysFromDate(QDate(2013, 5, 20)), 41414.0);
        QCOMPARE(DateTimeFromDays(41414.75), QDateTime(QDate(2013, 5, 20), QTime(18, 0), Qt::UTC));
        // Below zero the fraction still counts forward from midnight: -1 is 29 December and .25
        // adds six hours. Plain subtraction from day zero would give 28 December, 18:00.
        QCOMPARE(DateTimeFromDays(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC));
        QCOMPARE(DaysFromDateTime(DateTimeFromDays(-1.25)), -1.25);
        QVERIFY(!DateFromDays(std::numeric_limits<double>::quiet_NaN()).isValid());
        // Half a day into the last supported day is still that day, so the upper limit must not be
        // compared with the bare whole number.
        QCOMPARE(DateFromDays(2958465.5), QDate(9999, 12, 31));
        // Numbers far outside the calendar must be caught before they are converted to an integer,
        // where they would not fit. FormatDate gives empty text for them.
        QVERIFY(!DateFromDays(1e300).isValid());
        QCOMPARE(FormatDate("dd.mm.yyyy", -1e300), QString());
    }

    void formatDate_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("expected");
        // 2013-05-05 07:08:09, a Sunday
        QTest::newRow("grid") << "dd.mm.yyyy"
                              << "05.05.2013";
        QTest::newRow("xml default") << "yyyy-mm-dd"
                                     << "2013-05-05";
        QTest::newRow("file name") << "ddmmyyyy"
                                   << "05052013";
        // An unquoted slash stands for the date separator and comes out as a period; only the
        // quoted slash further down is printed as such.
        QTest::newRow("no leading zeros") << "d/m/yy"
                                          << "5.5.13";
        // The short and the full month name differ here only in the capital letter, and the long
        // date below needs the genitive form instead.
        QTest::newRow("names") << "ddd dddd mmm mmmm"
                               << "Вс воскресенье май Май";
        QTest::newRow("short and long date") << "ddddd|dddddd"
                                             << "05.05.2013|5 мая 2013 г.";
        QTest::newRow("upper case letters") << "DD.MM.YYYY"
                                            << "05.05.2013";
        // The same letters mean the month in a date, so the formatter has to remember that an hour
        // came before them: 08 here, not 05.
        QTest::newRow("time, m after h is minutes") << "hh:mm:ss"
                                                    << "07:08:09";
        QTest::newRow("time with n") << "h:nn"
                                     << "7:08";
        // Quotes keep the d and y of the word from being read as day and year, and are themselves
        // left out.
        QTest::newRow("quoted text") << "yyyy'/'mm'/'dd 'day'"
                                     << "2013/05/05 day";
        QTest::newRow("three y are four digits") << "yyy"
                                                 << "2013";
        QTest::newRow("empty") << ""
                               << "";
    }
    void formatDate() {
        QFETCH(QString, picture);
        QFETCH(QString, expected);
        // UTC keeps the local time zone from shifting the hour. The seconds show whether the
        // fraction is rounded properly, as a truncated one could print 08 instead of 09.
        const double when = DaysFromDateTime(QDateTime(QDate(2013, 5, 5), QTime(7, 8, 9), Qt::UTC));
        QCOMPARE(FormatDate(picture, when), expected);
    }

    void xmlDateFormatToPattern_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("default") << "ГГГГ-ММ-ДД"
                                 << "yyyy-mm-dd";
        QTest::newRow("blanks around") << "  ДД.ММ.ГГГГ "
                                       << "dd.mm.yyyy";
        QTest::newRow("lower case stays") << "гггг-мм-дд"
                                          << "гггг-мм-дд";
        // Capital letters are replaced inside quotes as well, so the translation goes letter by
        // letter and knows nothing of quoted text.
        QTest::newRow("other letters stay") << "ДД 'Д' x"
                                            << "dd 'd' x";
        QTest::newRow("empty") << ""
                               << "";
    }
    void xmlDateFormatToPattern() {
        QFETCH(QString, picture);
        QFETCH(QString, pattern);
        QCOMPARE(XMLDateFormatToPattern(picture), pattern);
    }

    void parseDateText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("full") << "20.05.2013" << QDate(2013, 5, 20);
        QTest::newRow("short numbers, blanks") << " 5. 3 .2013 " << QDate(2013, 3, 5);
        QTest::newRow("leap day") << "29.02.2012" << QDate(2012, 2, 29);
        // The parts are numbers of fitting size, but the day does not exist, and it must not roll
        // over into March.
        QTest::newRow("no such day") << "31.02.2013" << QDate();
        QTest::newRow("month 13") << "01.13.2013" << QDate();
        QTest::newRow("two parts") << "20.05" << QDate();
        QTest::newRow("four parts") << "1.2.3.4" << QDate();
        QTest::newRow("slashes") << "20/05/2013" << QDate();
        QTest::newRow("sign") << "-1.05.2013" << QDate();
        QTest::newRow("trailing text") << "20.05.2013x" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }
    void parseDateText() { compareParsed(ParseDateText); }

    // A sheet's text dates: every date a user types, and such a date followed by a time of day.
    void parseCellDateText_data() {
        // Called as a plain function, this adds the two columns and all rows of the typed dates
        // first. A row added there is therefore tested against both parsers.
        parseDateText_data();
        QTest::newRow("hours and minutes") << "20.05.2013 10:30" << QDate(2013, 5, 20);
        QTest::newRow("seconds, blanks around") << " 1.2.2019  0:00:00 " << QDate(2019, 2, 1);
        QTest::newRow("no such day with a time") << "31.02.2019 10:00" << QDate();
        QTest::newRow("time alone") << "10:00" << QDate();
        QTest::newRow("text after the date") << "20.05.2013 утро" << QDate();
        // A time needs at least hours and minutes; a lone number after the date makes the whole
        // text fail.
        QTest::newRow("time without minutes") << "20.05.2013 10" << QDate();
        QTest::newRow("slashes with a time") << "20/05/2013 10:00" << QDate();
    }
    void parseCellDateText() { compareParsed(ParseCellDateText); }

    // A date at the start of a text: what follows the year is left unread.
    void parseLeadingDateText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("full") << "20.05.2013" << QDate(2013, 5, 20);
        QTest::newRow("short numbers, blanks") << " 5. 3 .2013 " << QDate(2013, 3, 5);
        QTest::newRow("letter after the year") << "15.03.2023x" << QDate(2023, 3, 15);
        QTest::newRow("time after the year") << "1.2.2019 10:00" << QDate(2019, 2, 1);
        // The strict parser refuses four parts, but here reading stops after the year, whatever
        // follows.
        QTest::newRow("a fourth part") << "1.2.2013.4" << QDate(2013, 2, 1);
        QTest::newRow("no such day, text after") << "31.02.2013x" << QDate();
        // The year's digits are taken as a whole. Stopping after four would wrongly return 2023.
        QTest::newRow("year beyond the calendar") << "1.2.20231" << QDate();
        QTest::newRow("two parts") << "20.05" << QDate();
        QTest::newRow("letter inside") << "20.0x5.2013" << QDate();
        QTest::newRow("slashes") << "20/05/2013" << QDate();
        QTest::newRow("sign") << "-1.05.2013" << QDate();
        QTest::newRow("text") << "abc" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }
    void parseLeadingDateText() { compareParsed(ParseLeadingDateText); }
};

QTEST_APPLESS_MAIN(TestDateFormat)
#include "tst_dateformat.moc"
