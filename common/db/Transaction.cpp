#include "common/db/Transaction.h"

#include "common/db/Connection.h"

#include <atomic>

namespace db {

Transaction::Transaction(Connection& connection, Kind kind) : m_connection(connection), m_kind(kind) {
    // What earlier transactions committed goes into the database while the disk still has room for
    // it: a rollback of this one (after a full disk) then has nothing to copy before it cuts the
    // journal, and gives the disk its space back.
    if (m_kind == Bulk) m_connection.releaseJournalSpace();
    m_connection.exec(QStringLiteral("BEGIN IMMEDIATE"));
    m_active = true;
}

Transaction::~Transaction() {
    if (!m_active) return;
    try {
        m_connection.exec(QStringLiteral("ROLLBACK"));
    } catch (...) {
        // A failed rollback during unwinding leaves SQLite to roll back on close; after a full disk
        // or an I/O error the engine has rolled back already.
    }
    m_connection.releaseJournalSpace();
}

void Transaction::commit() {
    if (!m_active) return;
    m_connection.exec(QStringLiteral("COMMIT"));
    m_active = false;
}

void Transaction::rollback() {
    if (!m_active) return;
    m_active = false;
    m_connection.exec(QStringLiteral("ROLLBACK"));
    m_connection.releaseJournalSpace();
}

void Transaction::commitAndContinue() {
    commit();
    if (m_kind == Bulk) m_connection.releaseJournalSpace(); // the batches before this one, as above
    m_connection.exec(QStringLiteral("BEGIN IMMEDIATE"));
    m_active = true;
}

static QString nextSavepointName() {
    static std::atomic<quint64> counter{0};
    return QStringLiteral("sp_%1").arg(++counter);
}

Savepoint::Savepoint(Connection& connection) : m_connection(connection), m_name(nextSavepointName()) {
    m_connection.exec(QStringLiteral("SAVEPOINT ") + m_name);
    m_active = true;
}

Savepoint::~Savepoint() {
    if (!m_active) return;
    try {
        rollback();
    } catch (...) {
    }
}

void Savepoint::release() {
    if (!m_active) return;
    m_connection.exec(QStringLiteral("RELEASE ") + m_name);
    m_active = false;
}

void Savepoint::rollback() {
    if (!m_active) return;
    m_active = false;
    m_connection.exec(QStringLiteral("ROLLBACK TO ") + m_name);
    m_connection.exec(QStringLiteral("RELEASE ") + m_name);
}

} // namespace db
