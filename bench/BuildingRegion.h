#pragma once

#include "bench/RegionGenerator.h"

// A synthetic building project with objects for benchmarks: the project of
// GenerateBuildingDatabase, every municipality's rate rows given banded texts on cost and on area,
// and params.plots objects spread over the settlements and the 13 functional groups, with costs,
// areas and specific costs. The same seed gives the same project.
namespace bench {

// Writes the project at path. Throws db::SqlError on failure.
GeneratedRegion GenerateBuildingObjectsDatabase(const QString& path, const RegionParameters& params);

} // namespace bench
