// The land program's grid routines: the shared ones with the land tabs' choices.
#include "land/Function.h"

#include "common/db/SqlError.h"
#include "common/grid/GridEditing.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/ErrorMessage.h"
#include "land/DataMode.h"

bool SetGridEditMode(TVantDBGrid* grid, bool editing) {
    return SwitchGridEditing(grid, editing, false);
}

bool PostGridEdit(TVantDBGrid* grid) {
    // An inserted row is a placeholder the land tabs finish themselves.
    static const bool noRule = false;
    return PostPendingGridEdit(grid, false, dm ? dm->ValidationFailed : noRule);
}

bool DeleteAndReopen(db::TDataSet* ds, TVantDBGrid* grid, const std::function<bool()>& remove, bool markTables) {
    try {
        if (!remove()) return false;
        ReopenDataSet(ds);
    } catch (const db::SqlError& e) {
        ShowError(e);
        return false;
    }
    if (grid && grid->isVisible()) grid->setFocus();
    if (markTables) MarkTablesChanged();
    return true;
}
