#pragma once

// Routines of the building program that touch no widget, so that its data module and workers may
// use them on any thread: the values statements bind, the placeholder rows and the rates of a new
// municipality.
#include "common/db/Municipalities.h"

#include <QString>
#include <QVariant>

namespace db {
class Connection;
} // namespace db

using db::FindUnspecifiedMO;
using db::UnspecifiedMOName;

// --- values for SQL (any thread) ------------------------------------------------------------

// The values the statements bind, with the rules of what is stored as NULL: an empty text, a
// date below 3 days (an empty date is 0), a negative number. The imports use -1 for a number
// and 0 for a date they did not read.
QVariant SQLText(const QString& text);
// The date without its time of day.
QVariant SQLDate(double days);
QVariant SQLInt(int value);
QVariant SQLFloat(double value);
QVariant SQLBool(bool value);

// --- placeholders and rates (any thread; all SQL runs on the connection passed in) ----------

// Writes one Rates row per functional group except group 0, in group order, with the group's
// maximum rates as the municipality's first current and planned rate texts. An SQL error passes
// to the caller; CreateMunicipality then writes neither the municipality nor its rates.
void CopyRatesToMO(int moId, db::Connection& connection);

// ID of the placeholder municipality "<Не указано>", created with its rates when missing. An SQL
// error passes to the caller with nothing written.
int GetUnspecifiedMO(db::Connection& connection);

// The code of the region's placeholder settlement (the region's two digits and "00000000011")
// when the settlement exists, else the empty text. regionCode: the project's region (the first
// two characters of ProjectData.KLADR); a worker passes the region it took when it started. A
// query error passes to the caller.
QString FindUnspecifiedPosel(db::Connection& connection, const QString& regionCode);
// The code of the region's placeholder settlement, created under the municipality moId when
// missing. An SQL error passes to the caller.
QString GetUnspecifiedPosel(db::Connection& connection, int moId, const QString& regionCode);
