#pragma once

#include <QString>

namespace db {

class Connection;

// RAII transaction: BEGIN IMMEDIATE at construction, ROLLBACK at destruction unless commit()
// ran. Bulk work commits in batches with commitAndContinue(). Before it begins, what waits in the
// journal goes into the database, and a rollback gives back the disk space the undone work took
// in the journal (both through Connection::releaseJournalSpace, neither waiting for other
// connections), so that a run that failed on a full disk leaves the disk as it found it: cutting
// the journal after a rollback would first have to copy what was committed before into the
// database, which a full disk no longer lets grow. Batches committed by commitAndContinue() stay
// in the journal until the engine's own checkpoints take them.
class Transaction {
public:
    explicit Transaction(Connection& connection);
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
