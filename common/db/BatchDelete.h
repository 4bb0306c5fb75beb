#pragma once

#include <QString>
#include <QVariantList>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <vector>

#include "common/db/Transaction.h"

namespace db {

class Connection;

// The items of a run that deletes item by item, each item whole, in a bulk transaction committed in
// batches (see DeleteItemsInBatches). An item counts once the commit that holds it is through, so
// that a count told to the user is what the file holds.
class ItemBatches {
public:
    // An item written, with the rows it took (as the caller counts them) and how many items it
    // counts as (0 for work that is kept but is no item of the count, as the settlements deleted
    // before a stop of a municipality that stays). The batch is committed once it holds
    // `batchRows` rows.
    void add(qint64 rows, qint64 items = 1);

private:
    friend void DeleteItemsInBatches(Connection&, qint64, qint64&, const std::function<void(ItemBatches&)>&);
    ItemBatches(Connection& connection, qint64 batchRows, qint64& committed);
    // Commits the items since the last commit; `next` begins the next batch.
    void commit(bool next);

    Connection& m_connection;
    std::optional<Transaction> m_transaction;
    qint64 m_batchRows;
    qint64& m_committed;
    qint64 m_rows = 0;    // written since the last commit
    qint64 m_pending = 0; // items written since the last commit
};

// Runs `write`, which deletes item by item and hands each item done to ItemBatches::add, in one
// bulk transaction committed every `batchRows` rows and at the end (also after a stop: `write`
// returns), so that a long run neither syncs once per item nor holds a whole project in one batch,
// and a full disk gives the journal back. `committed` holds the items the file no longer holds,
// also when a database error is thrown: an item that failed is undone by the caller (a savepoint);
// the items before it are committed when the engine kept the transaction, and are not counted when
// it has undone it (a full disk, an I/O error) or when that commit fails too.
void DeleteItemsInBatches(Connection& connection, qint64 batchRows, qint64& committed,
                          const std::function<void(ItemBatches&)>& write);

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
