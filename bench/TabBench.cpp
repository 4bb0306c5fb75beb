/*
 * Gives the tab benchmarks their two measures: a grid painted before the call returns, and a
 * query's keys stepped through on a connection opened before the clock starts, so opening the
 * database is not counted.
 */
#include "bench/TabBench.h"

#include "bench/BenchReport.h"
#include "common/db/Connection.h"
#include "common/db/Statement.h"
#include "common/grid/VantDBGrid.h"

#include <QApplication>
#include <QTableView>

#include <cstdio>

namespace bench {

void Paint(TVantDBGrid* grid) {
    QApplication::processEvents();
    // repaint() paints at once, where update() would only queue it.
    grid->View()->viewport()->repaint();
}

double KeysSeconds(const QString& path, const QString& sql, const QVariantList& params) {
    db::Connection connection(path);
    return Seconds([&] {
        db::Statement st(connection, QStringLiteral("SELECT q.ID FROM (") + sql + QStringLiteral(") AS q"));
        st.bindAll(params);
        qint64 keys = 0;
        while (st.step())
            keys += st.columnInt64(0) > 0;
        if (keys == 0) std::fprintf(stderr, "no keys\n");
    });
}

} // namespace bench
