#include "common/db/DeferredIndexes.h"

#include "common/db/Connection.h"
#include "common/db/Schema.h"
#include "common/db/Statement.h"

namespace db {

DeferredIndexes::DeferredIndexes(Connection& connection, const QString& table)
    : m_connection(connection), m_table(table) {}

DeferredIndexes::~DeferredIndexes() {
    try {
        Rebuild();
    } catch (...) {
        // Only reached while a failure unwinds the load, whose transaction is then rolled back.
    }
}

void DeferredIndexes::Drop() {
    if (m_dropped) return;
    // An index made for a UNIQUE or PRIMARY KEY constraint has no statement of its own.
    Statement indexes(m_connection, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' "
                                                   "AND tbl_name = ? AND sql IS NOT NULL ORDER BY name"));
    indexes.bind(1, m_table);
    std::vector<Index> found;
    while (indexes.step()) {
        const QString name = indexes.columnText(0);
        const QString definition = indexes.columnText(1);
        if (!isPlainIdentifier(name) ||
            !definition.startsWith(QStringLiteral("CREATE INDEX "), Qt::CaseInsensitive))
            continue;
        found.push_back({name, definition});
    }
    indexes.reset();
    for (const Index& index : found)
        m_connection.exec(QStringLiteral("DROP INDEX ") + quoteIdentifier(index.name));
    m_indexes = std::move(found);
    m_dropped = true;
}

void DeferredIndexes::Rebuild() {
    if (!m_dropped) return;
    m_dropped = false;
    // Each definition is run as the one statement it is; nothing after it is taken.
    for (const Index& index : m_indexes)
        Statement(m_connection, index.definition).exec();
    m_indexes.clear();
}

} // namespace db
