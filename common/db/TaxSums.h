#pragma once

#include <QString>

#include <vector>

namespace db {

// A read-only table function that sums the tax potential of a table's rows per pair of keys (a
// settlement and a use kind or group) in one pass over the table in its stored order, the rates
// held in memory; the tax tabs roll its rows up in SQL. Reading the rows through an index in the
// order of their keys, or sorting them for a GROUP BY, costs many times more at a region's size.
//
// Its columns: the two keys, then Sbor, NewSbor, MinSCCost, MaxSCCost, AreaSCCost, MinNewSCCost,
// MaxNewSCCost, AreaNewSCCost, Area, PricedArea and the count of rows, where AreaSCCost and
// AreaNewSCCost sum each row's area times its specific cost rounded to LenSCCost, PricedArea sums
// the areas of the rows that have specific costs of their own (the weight of an average specific
// cost), and a sum over no value is null, as SQL's sums are. A row without specific costs of its
// own adds its levies, area and count only. A row's levy is its taxed cost rounded to LenCost
// times its rate / 100, rounded to LenSbor; a row that pays no tax adds 0, and without a rate it
// adds nothing.
struct TaxSumsSource {
    const char* name;        // the function's name
    const char* keyColumns;  // the two key columns with their types: "PoselsID INTEGER, VRIsID INTEGER"
    const char* countColumn; // the number of rows summed
    // The function's arguments in call order (all of them must be given); the decimals LenSCCost,
    // LenCost and LenSbor are among them. ?N in the statements below is the N-th argument.
    std::vector<const char*> arguments;
    // The rows, in this column order: the two keys, whether the row pays (not 0), whether it has
    // specific costs of its own (not 0), Area, SCCost, NewSCCost, the taxed cost and the taxed
    // planned cost, and, without groupsSql, the row's own Rate and NewRate.
    QString rowsSql;
    // The pairs of keys summed, with their rates: the two keys, Rate and NewRate (a pair listed
    // twice counts once, at its first rates); the rows of any other pair are left out. Empty: every
    // pair the rows have, each row at its own rates.
    QString groupsSql;
    // True: a levy only on a taxed cost above 0, any other cost (none too) pays 0. False: a paying
    // row pays on its cost as it is, and nothing without one.
    bool levyOnPositiveCostOnly = false;
    // True: the minimum specific costs are the least ones above 0 (null without one). False: the
    // least ones.
    bool minimumAboveZero = false;
};

// Registers the function for every connection the process opens afterwards. The source must live
// as long as the process; registering it again does nothing.
void RegisterTaxSums(const TaxSumsSource& source);

} // namespace db
