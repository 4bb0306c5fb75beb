#include "common/db/BatchDelete.h"

#include "common/db/Connection.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/db/Transaction.h"

#include <algorithm>

namespace db {

void DeleteRowsInBatches(Connection& connection, const QString& table, const QString& keyColumn,
                         const std::vector<qint64>& keys, int batchSize, int reportEvery,
                         const std::function<bool(qint64 deleted)>& afterRows, qint64& deleted) {
    deleted = 0;
    if (keys.empty()) return;
    const std::size_t batch = std::size_t(std::max(1, batchSize));
    const std::size_t report = std::size_t(std::max(1, reportEvery));
    Transaction transaction(connection, Transaction::Bulk);
    Statement remove(connection, QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + keyColumn +
                                     QStringLiteral(" = ?"));
    qint64 pending = 0; // deleted since the last commit
    const auto commit = [&] {
        transaction.commitAndContinue();
        deleted += pending;
        pending = 0;
    };
    for (std::size_t i = 0; i < keys.size(); ++i) {
        remove.reset();
        remove.bind(1, keys[i]);
        remove.step();
        pending += connection.changes();
        const std::size_t done = i + 1;
        const bool last = done == keys.size();
        if (done % batch == 0 || last) commit();
        if (done % report != 0 && !last) continue;
        if (afterRows && !afterRows(deleted + pending)) {
            commit();
            break;
        }
    }
    transaction.commit();
}

ItemBatches::ItemBatches(Connection& connection, qint64 batchRows, qint64& committed)
    : m_connection(connection), m_batchRows(std::max<qint64>(1, batchRows)), m_committed(committed) {
    m_transaction.emplace(m_connection, Transaction::Bulk);
}

void ItemBatches::add(qint64 rows, qint64 items) {
    m_rows += rows;
    m_pending += items;
    if (m_rows >= m_batchRows) commit(true);
}

void ItemBatches::commit(bool next) {
    m_transaction->commit();
    // Counted only now that the file holds it.
    m_committed += m_pending;
    m_pending = 0;
    m_rows = 0;
    // A new bulk transaction first moves the batch just committed into the database.
    if (next) m_transaction.emplace(m_connection, Transaction::Bulk);
}

void DeleteItemsInBatches(Connection& connection, qint64 batchRows, qint64& committed,
                          const std::function<void(ItemBatches&)>& write) {
    committed = 0;
    ItemBatches batches(connection, batchRows, committed);
    try {
        write(batches);
    } catch (const SqlError&) {
        // What went before the failure stays, when the engine kept it: a full disk or an I/O error
        // undoes the whole transaction, and the items of this batch with it.
        if (connection.inTransaction()) {
            try {
                batches.commit(false);
            } catch (const SqlError&) {
                // The failure that stopped the run is the one told; this batch is not counted.
            }
        }
        throw;
    }
    batches.commit(false);
}

std::vector<qint64> ReadKeys(Connection& connection, const QString& sql, const QVariantList& params) {
    Statement st(connection, sql);
    st.bindAll(params);
    std::vector<qint64> keys;
    while (st.step())
        keys.push_back(st.columnInt64(0));
    return keys;
}

} // namespace db
