#pragma once

#include "common/db/Transaction.h"

#include <optional>

namespace db {

class Connection;

// A piece of work that may write much (a rule that moves every object of a settlement, a column
// filled over a whole table) and must stay whole: inside a transaction, a savepoint of it; outside
// one, a bulk transaction, since a savepoint alone would be a short one and would keep the journal
// the work filled on a full disk. Undone at destruction unless release() ran.
class BulkSavepoint {
public:
    explicit BulkSavepoint(Connection& connection);
    BulkSavepoint(const BulkSavepoint&) = delete;
    BulkSavepoint& operator=(const BulkSavepoint&) = delete;

    void release();

private:
    std::optional<Transaction> m_transaction;
    std::optional<Savepoint> m_savepoint;
};

} // namespace db
