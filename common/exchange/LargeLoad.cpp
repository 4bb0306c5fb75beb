#include "common/exchange/LargeLoad.h"

#include "common/db/Connection.h"

#include <algorithm>

namespace {

// Objects read before the size of the list is estimated.
constexpr qint64 kEstimateAfter = 1000;
constexpr double kLargeLoadObjects = 50000;
// The page cache of a large load: the pages its kept indexes are written at, or the sorts that
// build the indexes set aside (which keep their runs in memory up to the cache's size).
constexpr int kKeptIndexesCacheKiB = 64 * 1024;
constexpr int kDeferredIndexesCacheKiB = 256 * 1024;

} // namespace

TLargeLoad::TLargeLoad(db::Connection& connection, const QString& table, Indexes indexes)
    : m_connection(connection), m_indexes(connection, table), m_rule(indexes) {
    // The table is one of the programs' own, never a name from outside.
    m_tableRows = connection.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
}

bool TLargeLoad::Note(const CadastralNumber& number, qint64 objectsRead, double readShare) {
    const quint64 key = CadastralNoKey(number);
    if (key < m_last) ++m_descents;
    m_last = key;
    ++m_seen;
    bool estimatedNow = false;
    if (!m_estimated && m_seen >= kEstimateAfter) {
        m_estimated = estimatedNow = true;
        const double expected = double(objectsRead) / std::max(readShare, 1e-9);
        m_expected = qint64(std::min(expected, 1e12));
        m_large = expected >= kLargeLoadObjects && expected >= double(m_tableRows);
        if (m_large) m_connection.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kKeptIndexesCacheKiB));
    }
    if (m_large && !m_indexes.IsDropped() && (m_rule == Indexes::Deferred || !Ordered())) {
        m_connection.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kDeferredIndexesCacheKiB));
        m_indexes.Drop();
    }
    return estimatedNow;
}
