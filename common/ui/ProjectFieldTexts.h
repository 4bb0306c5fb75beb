#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace db {
class Connection;
class TField;
} // namespace db

// How both programs' data modules show and read the fields of the tables every project database
// has.

// The running number of the row shown ("№ п/п"): its record number, empty while unknown.
void SetRunningNumberText(db::TField* field);
// A settlement code shows as an empty text when it is the region's placeholder settlement.
void HidePlaceholderSettlementCode(db::TField* field);
// The export date of a row: shown "dd.mm.yyyy", empty below 4 days; a typed "d.m.yyyy" is
// refused with a message when the row's cadastral number already has a date within 0.1 day of
// it in table (the edited row's own date included); an empty text clears the date unless another
// row of the number has none; any other text, or a day the calendar lacks, is refused as no date
// (SqlError). table is one of the program's own names.
void SetDateSaveXMLTexts(db::TField* field, db::Connection& connection, const QString& table);

// Whether a row of table other than exceptId already holds cadastralNo with an export date within
// 0.1 day of date, or with no date when date is none: the pair of number and date is the key of
// imports. table is one of the program's own names.
bool DateSaveXMLTaken(db::Connection& connection, const QString& table, const QString& cadastralNo,
                      std::optional<double> date, qint64 exceptId = -1);
// What a refused export date says.
QString DateSaveXMLTakenText();
