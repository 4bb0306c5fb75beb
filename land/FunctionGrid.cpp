// The land program's grid routines: the shared ones with the land tabs' choices.
#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/grid/GridEditing.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/ErrorMessage.h"
#include "land/DataMode.h"
#include "land/Function.h"

bool SetGridEditMode(TVantDBGrid* grid, bool editing) {
    return SwitchGridEditing(grid, editing, false);
}

bool PostGridEdit(TVantDBGrid* grid) {
    // An inserted row is a placeholder the land tabs finish themselves.
    static const bool noRule = false;
    return PostPendingGridEdit(grid, false, dm ? dm->ValidationFailed : noRule);
}

void ReopenAtLastGridPosition(db::TDataSet* dataSet, TVantDBGrid* grid) {
    if (!dataSet) return;
    try {
        dataSet->close();
        dataSet->open();
    } catch (const db::SqlError& e) {
        ShowError(e);
        return;
    }
    if (!grid || grid->LastRecNo <= 0 || grid->LastRecNo > dataSet->recordCount()) return;
    if (grid->LastCol >= grid->GetFixedCols() && grid->LastCol < grid->GetColCount()) grid->SetCol(grid->LastCol);
    dataSet->setRecNo(grid->LastRecNo);
}
