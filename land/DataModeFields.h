#pragma once

#include "common/db/DataSetDef.h"

#include <QString>

#include <vector>

// The datasets of the land data module and their persistent fields, as tables: one row per
// field. Tdm builds its datasets from them.

using LandFieldDef = db::FieldDef;
using LandDataSetDef = db::DataSetDef;

// In the order the data module declares its datasets; adtProjectData first.
const std::vector<LandDataSetDef>& LandDataSetDefs();
