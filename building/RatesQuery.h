#pragma once

#include "common/db/SqlText.h"

#include <QString>

// The query of the tax rates tab: the rate rows of one municipality, one per functional group,
// and in browse mode beside them what the objects of the chosen territory yield per group (the
// sums of TaxQuery.h).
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
