#pragma once

// What the benchmarks of the land program's tabs share: the program's objects offscreen over a
// generated region's database, a grid painted as the user would see it, and a query's keys read by
// SQLite alone.

#include <QString>
#include <QVariantList>

#include <functional>

class QDir;
class TVantDBGrid;

namespace bench {

// The data module, the main window (1400 x 900, shown offscreen), the region tree and the progress
// dialog over the project database at path, with the settings file in folder; createTabs makes the
// tabs the benchmark measures before the database is opened. False when the database does not open.
bool StartLandProgram(const QString& path, const QDir& folder, const std::function<void()>& createTabs);

// Lets the pending events run and paints the grid's visible rows.
void Paint(TVantDBGrid* grid);

// Seconds that SQLite alone takes to step through the keys (column ID) of the query.
double KeysSeconds(const QString& path, const QString& sql, const QVariantList& params);

} // namespace bench
