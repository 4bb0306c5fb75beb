/*
 * Picks the guard once, in the constructor: exactly one of the two optionals is filled, and
 * release() ends that one.
 */
#include "common/db/BulkSavepoint.h"

#include "common/db/Connection.h"

namespace db {

BulkSavepoint::BulkSavepoint(Connection& connection) {
    if (connection.inTransaction())
        m_savepoint.emplace(connection);
    else
        m_transaction.emplace(connection, Transaction::Bulk);
}

void BulkSavepoint::release() {
    if (m_savepoint) m_savepoint->release();
    if (m_transaction) m_transaction->commit();
}

} // namespace db
