#pragma once

// What the benchmarks of both programs' tabs share: a grid painted as the user would see it, and a
// query's keys read by SQLite alone.

#include <QString>
#include <QVariantList>

class TVantDBGrid;

namespace bench {

// Lets the pending events run and paints the grid's visible rows.
void Paint(TVantDBGrid* grid);

// Seconds that SQLite alone takes to step through the keys (column ID) of the query.
double KeysSeconds(const QString& path, const QString& sql, const QVariantList& params);

} // namespace bench
