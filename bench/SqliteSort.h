#pragma once

// The baseline of the dataset's sorts: the same order taken from SQLite alone, as the keys of a
// query under ORDER BY, read to the last row.

#include "bench/BenchReport.h"
#include "common/db/Connection.h"
#include "common/db/Statement.h"

#include <QString>
#include <vector>

namespace bench {

// Seconds SQLite takes to give every key (column ID) of `query` in the order of `orderBy` (our
// own fragment, e.g. "Address COLLATE RU_NOCASE"), as the dataset's sort gives its keys.
inline double SqliteSortSeconds(db::Connection& connection, const QString& query, const QString& orderBy) {
    std::vector<qint64> keys;
    return Seconds([&] {
        db::Statement st(connection, QStringLiteral("SELECT ID FROM (") + query +
                                         QStringLiteral(") AS q ORDER BY ") + orderBy);
        while (st.step())
            keys.push_back(st.columnInt64(0));
    });
}

} // namespace bench
