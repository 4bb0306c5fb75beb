#pragma once

#include "common/db/DataSetDef.h"

// The settings dataset adtProjectData over the one-row table ProjectData, which both programs'
// databases have: its fields are the columns both share (the region, the cost document, sender
// and recipient, the decimals, the XML options and the accounts), followed by programFields, the
// program's own columns.
namespace db {

DataSetDef ProjectDataSetDef(const std::vector<FieldDef>& programFields);

} // namespace db
