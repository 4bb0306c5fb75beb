#pragma once

#include "common/db/SqlText.h"

#include <QString>

// The query of the tax rates tab: the rate rows of one municipality, one per functional group,
// and in browse mode beside them what the objects of the chosen territory yield per group. An
// object's levy is (cost - deduction x specific cost), rounded to LenCost, times its own rate,
// rounded to LenSbor, when it is a payer and that taxed cost is above 0; otherwise 0. The sums
// count objects of groups above 0 only. The average specific cost of a group is weighted by area
// over the group's objects; the minimum skips specific costs of 0.
struct RatesQueryOptions {
    bool viewMode = false; // false: the rate rows with the sums left out (edit mode)
    int moId = -1;         // the chosen municipality; none: the sums cover the whole territory
    int ratesMoId = -1;    // whose rate rows are listed (the chosen one, else the first of MOs)
    QString kladr;         // the territory; empty or a whole region: no condition
    int lenSCCost = 4;
    int lenCost = 4;
    int lenSbor = 0;
};

SqlText BuildRatesQuery(const RatesQueryOptions& options);
