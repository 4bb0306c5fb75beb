#pragma once

// Routines the building program's forms share. The rules both programs have live in common/, and
// the routines that touch no widget in FunctionData.h; all are included here, so that one include
// gives a form them all.
#include "building/FunctionData.h"
#include "common/core/CadastralNo.h"
#include "common/core/Kladr.h"
#include "common/core/Scramble.h"
#include "common/core/XmlFileKind.h"
#include "common/grid/GridEditing.h"
#include "common/grid/TaxTotals.h"
#include "common/ui/AppMessageBox.h"

class TVantDBGrid;

namespace db {
class TDataSet;
} // namespace db

// --- GUI thread ----------------------------------------------------------------------------

// Writes the in-place editor's text and posts the grid's edited or inserted row. False when the
// row stays unposted: a rule rejected it (its message shown) or the database refused it (shown
// here). No grid, no database or nothing pending: true.
bool PostGridEdit(TVantDBGrid* grid);
// Switches the grid between editing and browsing, keeping the current column on a shown one.
// Editing off posts a pending row first; when that fails the result is false and the grid stays
// in editing. No grid: true.
bool SetGridEditMode(TVantDBGrid* grid, bool edit);

// Sums the loaded rows of a tax tab's dataset by the rule, with the project's decimals, and shows
// the totals in the grid's footer; the dataset is back on its first row. Returns the totals.
TaxTotals ShowTabTotals(TVantDBGrid* grid, db::TDataSet& dataSet, TaxTotalsRule rule);
