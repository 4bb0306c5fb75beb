#include "common/db/BatchDelete.h"

#include "common/db/Connection.h"
#include "common/db/Statement.h"
#include "common/db/Transaction.h"

#include <algorithm>

namespace db {

void DeleteRowsInBatches(Connection& connection, const QString& table, const QString& keyColumn,
                         const std::vector<qint64>& keys, int batchSize,
                         const std::function<bool(qint64 deleted)>& afterBatch, qint64& deleted) {
    deleted = 0;
    if (keys.empty()) return;
    const qint64 batch = std::max(1, batchSize);
    Transaction transaction(connection);
    Statement remove(connection, QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + keyColumn +
                                     QStringLiteral(" = ?"));
    qint64 pending = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        remove.reset();
        remove.bind(1, keys[i]);
        remove.step();
        pending += connection.changes();
        if (qint64(i + 1) % batch != 0 && i + 1 != keys.size()) continue;
        transaction.commitAndContinue();
        deleted += pending;
        pending = 0;
        if (afterBatch && !afterBatch(deleted)) break;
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
