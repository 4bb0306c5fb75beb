#pragma once

#include <QString>
#include <QVariantList>
#include <QtGlobal>

#include <functional>
#include <vector>

namespace db {

class Connection;

// Deletes the rows of `table` whose `keyColumn` holds one of `keys`, in the keys' order, in one
// transaction committed every `batchSize` rows, so that a long run neither syncs once per row nor
// loses what it did before a stop. Every `reportEvery` rows (and at the end)
// `afterRows(deleted)` is called with the rows deleted so far; it returns false to stop there,
// and what was deleted is committed. `deleted` holds the committed count also when a database
// error is thrown (the batch in progress is rolled back). table and keyColumn are names of our
// own, never user text.
void DeleteRowsInBatches(Connection& connection, const QString& table, const QString& keyColumn,
                         const std::vector<qint64>& keys, int batchSize, int reportEvery,
                         const std::function<bool(qint64 deleted)>& afterRows, qint64& deleted);

// The integer first column of every row of a query of our own, in its order: the keys of the rows
// a table tab shows, to act on exactly those rows.
std::vector<qint64> ReadKeys(Connection& connection, const QString& sql, const QVariantList& params);

} // namespace db
