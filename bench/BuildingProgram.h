#pragma once

// What the benchmarks of the building program's tabs share: the program's objects offscreen over
// a generated region's database (with the painting and key reading of TabBench.h).

#include "bench/TabBench.h"

#include <QString>

#include <functional>

class QDir;

namespace bench {

// The data module, the main window (1400 x 900, shown offscreen), the region tree and the progress
// dialog over the project database at path, with the settings file in folder; createTabs makes the
// tabs the benchmark measures before the database is opened. False when the database does not open.
bool StartBuildingProgram(const QString& path, const QDir& folder, const std::function<void()>& createTabs);

} // namespace bench
