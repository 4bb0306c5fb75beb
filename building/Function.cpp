/*
 * Wraps the shared grid editing and tax total routines, supplying this program's connection state,
 * validation flag and decimal settings.
 */
#include "building/Function.h"

#include "building/DataMode.h"
#include "common/db/DataSet.h"
#include "common/dialogs/ProjectDecimals.h"

bool PostGridEdit(TVantDBGrid* grid) {
    if (!dm || !dm->IsConnected()) return true;
    return PostPendingGridEdit(grid, true, dm->ValidationFailed);
}

bool SetGridEditMode(TVantDBGrid* grid, bool edit) {
    return SwitchGridEditing(grid, edit, true);
}

TaxTotals ShowTabTotals(TVantDBGrid* grid, db::TDataSet& ds, TaxTotalsRule rule) {
    // The rule is a by-value copy, so these decimals do not reach the caller's; they are set
    // before the summing and the footer use them.
    rule.lenSbor = ProjectDecimals(dm, "LenSbor", 0);
    rule.lenSCCost = ProjectDecimals(dm, "LenSCCost", 4);
    const TaxTotals totals = SumTaxRows(ds, rule);
    ds.first();
    ShowTaxTotals(grid, totals, rule,
                  GetValueFormats(rule.lenSCCost, ProjectDecimals(dm, "LenCost", 4), ProjectDecimals(dm, "LenRate", 2),
                                  rule.lenSbor, QStringLiteral("#")));
    return totals;
}
