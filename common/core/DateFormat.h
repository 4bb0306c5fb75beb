#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

// Dates are stored as days since 1899-12-30 (the day number of Excel serials
// as well); the fraction is the time of day.
QDate DayZero();

QDate DateFromDays(double days);
QDateTime DateTimeFromDays(double days);
double DaysFromDate(QDate date);
double DaysFromDateTime(const QDateTime& dateTime);

// Formats a day number with a date picture of the class library:
//  d, dd       day without / with a leading zero; ddd, dddd short and full
//              day name; ddddd the short date (dd.mm.yyyy); dddddd the long
//              date ("5 мая 2013 г.");
//  m, mm       month without / with a leading zero; mmm, mmmm short and full
//              month name (an "m" right after an hour means minutes);
//  yy, yyyy    two or four digits of the year (runs of 1-2 and 3+ letters);
//  h, hh, n, nn, s, ss   hours, minutes and seconds;
//  /  the date separator ".", :  the time separator;
//  text in single or double quotes is copied, as is every other character.
// Letters are read in either case. Names are Russian.
QString FormatDate(const QString& picture, double days);

// Turns a date picture written with the Russian letters Г, М and Д (as the
// project keeps it for the XML exports) into a picture for FormatDate: trims
// it and replaces each capital Г, М, Д by y, m, d; everything else, lower-case
// Russian letters included, stays as it is. "ГГГГ-ММ-ДД" gives "yyyy-mm-dd".
QString XMLDateFormatToPattern(const QString& picture);

// Reads a date the user typed as day, month and year separated by points
// ("5.3.2013", blanks around the numbers allowed) and gives its day number.
// Anything else, or a day that the calendar does not have (31.02.2013), gives
// no value.
std::optional<double> ParseDateText(QStringView text);

// A date as a sheet cell holds it in text: as ParseDateText, or such a date followed by a time
// of day ("01.02.2019 10:00", "1.2.2019 0:00:00"), as other programs write dates out; the day is
// what it gives, the time is dropped.
std::optional<double> ParseCellDateText(QStringView text);

// A date at the start of a text: day, month and year as three whole numbers joined by points
// (blanks around each allowed), whatever follows the year left unread, so "15.03.2023x" and
// "1.2.2019 10:00" give their days. No such three numbers, or a day that the calendar does not
// have, give no value.
std::optional<double> ParseLeadingDateText(QStringView text);
