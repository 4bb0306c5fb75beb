#pragma once

// Routines the building program's forms, data module and workers share. The rules both programs
// have live in common/ and are included here, so that one include gives them all.
#include "common/core/CadastralNo.h"
#include "common/core/Kladr.h"
#include "common/core/Scramble.h"
#include "common/core/XmlFileKind.h"
#include "common/db/Municipalities.h"
#include "common/grid/GridEditing.h"
#include "common/grid/TaxTotals.h"
#include "common/ui/AppMessageBox.h"

#include <QString>
#include <QVariant>

class TVantDBGrid;

namespace db {
class Connection;
class TDataSet;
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

// --- GUI thread ----------------------------------------------------------------------------

// Writes the in-place editor's text and posts the grid's edited or inserted row. False when the
// row stays unposted: a rule rejected it (its message shown) or the database refused it (shown
// here). No grid, no database or nothing pending: true.
bool PostGridEdit(TVantDBGrid* grid);
// Switches the grid between editing and browsing, keeping the current column on a shown one.
// Editing off posts a pending row first; when that fails the result is false and the grid stays
// in editing. No grid: true.
bool SetGridEditMode(TVantDBGrid* grid, bool edit);

// Sums the loaded rows of a tax tab's dataset by the rule, with the project's decimals, and shows
// the totals in the grid's footer; the dataset is back on its first row. Returns the totals.
TaxTotals ShowTabTotals(TVantDBGrid* grid, db::TDataSet& dataSet, TaxTotalsRule rule);
