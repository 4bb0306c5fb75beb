#pragma once

// Routines of the land program that touch no widget, so that its data module and workers may use
// them on any thread: the placeholder rows, the rates of a new municipality and the KLADR
// condition of a query.
#include "common/db/Municipalities.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace db {
class Connection;
} // namespace db

using db::FindUnspecifiedMO;
using db::UnspecifiedMOName;

// --- placeholders and rates (any thread; all SQL runs on the connection passed in) ----------

// Inserts one Rates row per use kind for the municipality, category by category and by segment
// number, with the use kind's maximum rates as its current and planned rates. SQL errors pass
// to the caller.
void CopyRatesToMO(int moId, db::Connection& connection);

// Id of the placeholder municipality, created with its rates when missing (in one transaction
// of its own unless the connection is already in one). An error of the insert or of the rates
// passes to the caller, and no placeholder is left behind.
int GetUnspecifiedMO(db::Connection& connection);

// Id of the region's placeholder settlement (KLADR = region + "00000000011"), or -1 when there
// is none; a query error passes to the caller.
// regionCode: the project's region (first two characters of ProjectData.KLADR); a worker passes
// the region it took when it started. The overloads without it read the region of dm.
int FindUnspecifiedPosel(db::Connection& connection, const QString& regionCode);
int FindUnspecifiedPosel(db::Connection& connection);
// Id of the placeholder settlement, created under municipality moId when missing.
int GetUnspecifiedPosel(db::Connection& connection, int moId, const QString& regionCode);
int GetUnspecifiedPosel(db::Connection& connection, int moId);

// --- KLADR conditions of a query (any thread) -----------------------------------------------

// The objects under a KLADR code as a condition on `column` that the column's index serves
// (KLADRToRange), appended to `where` with its values in `params`. With no code every row whose
// column holds a code is selected, as the mask "%" would.
void AddKLADRCondition(const QString& column, const QString& kladr, QStringList& where, QVariantList& params);
