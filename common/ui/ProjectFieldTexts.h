#pragma once

#include <QString>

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
// it in table (the edited row's own date included). table is one of the program's own names.
void SetDateSaveXMLTexts(db::TField* field, db::Connection& connection, const QString& table);
