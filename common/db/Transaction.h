#pragma once

#include <QString>

namespace db {

class Connection;

// RAII transaction: BEGIN IMMEDIATE at construction, ROLLBACK at destruction unless commit()
// ran. Bulk work commits in batches with commitAndContinue(); a loop writes one transaction, not
// one per item (a Savepoint keeps an item whole within it).
//
// A short transaction (a command's or a post's few rows) costs what a plain BEGIN ... COMMIT costs:
// the commit does not wait for the disk, and what it wrote waits in the journal until the engine's
// own checkpoint moves it into the database. A bulk transaction (a worker's run, a file or workbook
// of an import, the delete-all of plots or objects) may fill the disk: before it begins, and after
// each batch it commits, what waits in the journal goes into the database while the disk still has
// room for it (Connection::releaseJournalSpace, which waits for the disk: once per run or batch).
// Either kind, rolled back, makes the same call to give back the space the undone work took. It
// cuts the journal only once what earlier commits left there is in the database: after a bulk
// transaction that failed on a full disk it does, as nothing committed is left to copy into a
// database that could no longer grow; after a short one it may not (nor may the close), as those
// commits may need the database file to grow. So whatever may write up to a whole project (a
// delete-all, a rule over every row of a table, a column added to an older project) is bulk, or a
// BulkSavepoint.
class Transaction {
public:
    enum Kind { Short, Bulk };

    explicit Transaction(Connection& connection, Kind kind = Short);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    // Commits what was written so far and begins a new transaction at once.
    void commitAndContinue();
    bool isActive() const { return m_active; }

private:
    Connection& m_connection;
    Kind m_kind;
    bool m_active = false;
};

// RAII savepoint, usable inside or outside a transaction: rolled back to and released at
// destruction unless release() ran. Names are generated, so savepoints nest freely.
class Savepoint {
public:
    explicit Savepoint(Connection& connection);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    void release();
    // Undoes what was written since the savepoint and ends it.
    void rollback();
    bool isActive() const { return m_active; }

private:
    Connection& m_connection;
    QString m_name;
    bool m_active = false;
};

} // namespace db
