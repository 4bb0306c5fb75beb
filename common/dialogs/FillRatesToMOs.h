#pragma once

#include <QList>

namespace db {
class Connection;
class TDataSet;
}

// Spreads the rates a rates tab shows to other municipalities: for each row of rates, its
// current and planned rate go to the Rates rows of the same group (groupColumn: the column
// that names it in both the dataset and Rates) of every municipality of the region
// (wholeRegion) or of the municipalities moIds. One transaction: a database error is shown and
// nothing is written. A restricted user, and an empty list of municipalities (shown with
// emptyScopeFlags), are refused with a message. The dataset's controls are off meanwhile and
// on again on every exit. True when the rates were written.
bool FillRatesToMOs(db::Connection& connection, db::TDataSet* rates, const char* groupColumn, bool wholeRegion,
                    const QList<int>& moIds, int emptyScopeFlags);
