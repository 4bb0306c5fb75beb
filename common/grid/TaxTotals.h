#pragma once

#include "common/core/FloatFormat.h"

#include <QString>

#include <optional>

namespace db {
class TDataSet;
}
class TVantDBGrid;

// The footer totals of the tax-potential tabs, summed from the rows the tab has loaded (the query
// is not run again). Every row carries the columns Sbor, NewSbor, MinSCCost, MaxSCCost, AVSCCost,
// MinNewSCCost, MaxNewSCCost, AVNewSCCost, an area column and optionally a count column and a
// column of the area its averages are weighted by.
struct TaxTotalsRule {
    QString areaField;           // MOsArea, PoselsArea, VRIsArea
    QString countField = {};     // CountParcels, or none
    // The area each row's averages are weighted by in the total averages (none: areaField), where
    // a row's area takes in land without a specific cost of its own.
    QString weightField = {};
    QString oncePerValueOf = {}; // rows with the same value of this field count once (none: every row)
    bool minimumSkipsZero = false; // a minimum of 0 is no minimum
    bool roundAverages = false;  // each row's average is rounded to LenSCCost before weighting
    double minimumArea = 0;      // totals only when the total area is above this (else empty);
                                 // below 0: whenever there are rows
    int lenSbor = 0;             // each row's levies are rounded to these decimals first
    int lenSCCost = 4;
};

struct TaxTotals {
    bool shown = false; // false: every total cell stays empty
    double sbor = 0;
    double newSbor = 0;
    double changeRub = 0; // 0 unless both levies are above 0
    double changeRaz = 0; // 0 unless the current levy is above 0
    double area = 0;
    double count = 0;
    double minSCCost = 0;
    double maxSCCost = 0;
    double avSCCost = 0;
    double minNewSCCost = 0;
    double maxNewSCCost = 0;
    double avNewSCCost = 0;
};

TaxTotals SumTaxRows(const db::TDataSet& dataSet, const TaxTotalsRule& rule);

// Writes the totals into footer row 0 under the columns bound to the summed fields, in the
// project's formats (formats: GetValueFormats with the zero text "#", so a zero shows as an empty
// cell); every such cell is emptied when the totals are not shown.
void ShowTaxTotals(TVantDBGrid* grid, const TaxTotals& totals, const TaxTotalsRule& rule, const ValueFormats& formats);
