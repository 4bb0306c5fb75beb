#pragma once

#include <QString>

#include <vector>

namespace db {

class Connection;

// The secondary indexes of a table, set aside for a bulk load and built again at its end. A load
// that adds many rows to a table writes them faster without its indexes and then sorts each index
// once, instead of updating every index row by row.
//
// Use it inside the load's transaction only: the indexes are dropped and created again in that
// transaction, so a rollback brings them back with everything else and no other connection ever
// sees the table without them. Unique indexes stay, so that every row is still checked against
// them as it is written.
class DeferredIndexes {
public:
    DeferredIndexes(Connection& connection, const QString& table);
    // Builds the indexes again when Rebuild() did not run (the transaction is rolled back anyway
    // when the load failed).
    ~DeferredIndexes();
    DeferredIndexes(const DeferredIndexes&) = delete;
    DeferredIndexes& operator=(const DeferredIndexes&) = delete;

    // Drops the table's indexes that are not unique and were made by a CREATE INDEX of their own.
    void Drop();
    // Creates the dropped indexes again from their definitions.
    void Rebuild();
    bool IsDropped() const { return m_dropped; }

private:
    struct Index {
        QString name;
        QString definition; // the CREATE INDEX statement stored in the schema
    };

    Connection& m_connection;
    QString m_table;
    std::vector<Index> m_indexes;
    bool m_dropped = false;
};

} // namespace db
