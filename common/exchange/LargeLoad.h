#pragma once

#include "common/core/CadastralNo.h"
#include "common/db/DeferredIndexes.h"

#include <QString>

namespace db {
class Connection;
}

// How a valuation-list load writes its table at a region's size. Once the first objects are read
// the size of the list is estimated: a list of at least 50 000 objects, and of at least as many as
// the table holds, is a large load. A large load takes a larger page cache for its connection and
// has the table's secondary indexes set aside while it is written, to be built once at its end:
// sorting each index once costs less than updating it row by row. The unique indexes stay, so
// that every row is still checked as it is written.
//
// A table whose every index takes the entries of a list in its order at the end of a run (the
// number first, or values that few objects share) may keep its indexes while a list comes in the
// order of its numbers, as lists are written: then each row's entries cost an append, less than
// building the indexes anew. Such a load gives Indexes::KeptWhenOrdered; once the numbers leave
// their order, the indexes are set aside all the same.
//
// Made inside the load's transaction, so that a rollback brings set-aside indexes back with
// everything else (db::DeferredIndexes); Finish() before every commit.
class TLargeLoad {
public:
    enum class Indexes { Deferred, KeptWhenOrdered };

    TLargeLoad(db::Connection& connection, const QString& table, Indexes indexes = Indexes::Deferred);

    // Each object with a number, as it is written; objectsRead and readShare: the objects the
    // list's reader has read so far and the share of the file they took. True for the object
    // with which the list's size was estimated (ExpectedObjects).
    bool Note(const CadastralNumber& number, qint64 objectsRead, double readShare);
    // Builds the indexes set aside again; the load may go on writing after it.
    void Finish() { m_indexes.Rebuild(); }

    // Whether the load was found large.
    bool IsLarge() const { return m_large; }
    // The objects the whole list is expected to hold, once estimated; 0 before.
    qint64 ExpectedObjects() const { return m_expected; }

private:
    bool Ordered() const { return m_descents * 100 <= m_seen; }

    db::Connection& m_connection;
    db::DeferredIndexes m_indexes;
    const Indexes m_rule;
    qint64 m_tableRows = 0;
    bool m_estimated = false;
    qint64 m_expected = 0;
    bool m_large = false;
    // The order of the numbers so far: at most one in a hundred going below the one before it
    // still counts as ordered.
    quint64 m_last = 0;
    qint64 m_descents = 0;
    qint64 m_seen = 0;
};
