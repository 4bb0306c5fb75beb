#include "common/db/BatchDelete.h"

#include "common/db/Connection.h"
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

std::vector<qint64> ReadKeys(Connection& connection, const QString& sql, const QVariantList& params) {
    Statement st(connection, sql);
    st.bindAll(params);
    std::vector<qint64> keys;
    while (st.step())
        keys.push_back(st.columnInt64(0));
    return keys;
}

} // namespace db
