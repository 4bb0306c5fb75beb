#pragma once

// The building program offscreen over a generated region's database, for the benchmarks of its
// tabs (with the painting and key reading of TabBench.h).

#include "bench/TabBench.h"

#include <QString>

#include <functional>

class QDir;

namespace bench {

// StartProgram with the building program's data module and main window.
bool StartBuildingProgram(const QString& path, const QDir& folder, const std::function<void()>& createTabs);

} // namespace bench
