#pragma once

#include "common/core/CadastralNo.h"
#include "common/db/DeferredIndexes.h"

#include <QString>

namespace db {
class Connection;
}

// How a valuation-list load writes its table at a region's size. Once the first objects are read
// the size of the list is estimated: a list of at least 50 000 objects, and of at least as many as
// the table holds, is a large load, whose connection takes a larger page cache. A large load whose
// objects come in the order of their numbers, as lists are written, keeps the table's secondary
// indexes: each object's entries land beside the previous one's (or at the end of their value's
// run), which costs less than building the indexes anew. A large load in another order has them
// set aside while it is written and built once at its end (sorting once costs far less than
// updating them at random places row by row).
//
// Made inside the load's transaction, so that a rollback brings set-aside indexes back with
// everything else (db::DeferredIndexes); Finish() before every commit.
class TLargeLoad {
public:
    TLargeLoad(db::Connection& connection, const QString& table);

    // Each object with a number, as it is written; objectsRead and readShare: the objects the
    // list's reader has read so far and the share of the file they took.
    void Note(const CadastralNumber& number, qint64 objectsRead, double readShare);
    // Builds the indexes set aside again; the load may go on writing after it.
    void Finish() { m_indexes.Rebuild(); }

private:
    bool Ordered() const { return m_descents * 100 <= m_seen; }

    db::Connection& m_connection;
    db::DeferredIndexes m_indexes;
    qint64 m_tableRows = 0;
    bool m_estimated = false;
    bool m_large = false;
    // The order of the numbers so far: at most one in a hundred going below the one before it
    // still counts as ordered.
    quint64 m_last = 0;
    qint64 m_descents = 0;
    qint64 m_seen = 0;
};
