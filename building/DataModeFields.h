#pragma once

#include "common/db/DataSetDef.h"

#include <vector>

// The datasets of the building data module and their persistent fields, as tables: one row per
// field, in the order the data module creates them (adtProjectData first).
const std::vector<db::DataSetDef>& BuildingDataSetDefs();
