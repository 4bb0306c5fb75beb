#pragma once

#include "common/db/SqlText.h"

#include <QString>

// The property tax potential of the objects summed per functional group, municipality or
// settlement, as the rates, municipalities and settlements tabs show it. An object's levy is
// (cost - deduction x specific cost), rounded to LenCost, times its own rate / 100, rounded to
// LenSbor, when it is a payer and that taxed cost is above 0; otherwise 0. Only objects of a
// group above 0 are summed. The minimum specific cost skips costs of 0 (0 when none is left);
// the average is weighted by area over the same objects, each specific cost rounded to
// LenSCCost first. Objects whose code has no settlement belong to no municipality.

struct ObjectSumsOptions {
    QString kladr; // the territory; empty or a whole region: no condition (and objects without a
                   // settlement count too)
    int moId = -1; // above 0: only the objects of this municipality's settlements
    int lenSCCost = 4;
    int lenCost = 4;
    int lenSbor = 0;
};

// One row per value of keyColumn (an expression of our own over the objects' settlement codes
// and groups `g`, as g.KLADR and g.VRIsNo, and their settlements `p`), as GroupKey, with the sums named as
// the tabs' columns; the area as Area, the number of objects as CountBuildings, the minimums before their
// fold as FMinSCCost and FMinNewSCCost.
SqlText ObjectSumsQuery(const QString& keyColumn, const ObjectSumsOptions& options);

// A tab's value columns over ObjectSumsQuery joined as `s`: both levies, their change and ratio
// (0 without a current levy), the minimums (0 without one), maximums and averages, and the area
// as areaName.
QString ObjectSumsColumns(const QString& areaName);
// The same columns without sums, for edit mode: 1E-20 keeps each a floating-point column.
QString NoSumsColumns(const QString& areaName);

// The condition on a settlement code column that keeps the territory's settlements, or nothing
// for an empty code or a whole region.
SqlText TerritoryCondition(const QString& column, const QString& kladr);

// The municipalities tab: every municipality (with a territory, those with a settlement in it),
// in the order of their IDs; in browse mode (viewMode) with the sums of their objects in the
// territory, in edit mode with NoSumsColumns. Columns as adsMOs.
SqlText BuildMOsQuery(bool viewMode, const ObjectSumsOptions& options);

// The settlements tab: the settlements in the territory (all without one) with their
// municipality, ordered by code; in browse mode with the sums of their objects. Columns as
// adsPosels.
SqlText BuildPoselsQuery(bool viewMode, const ObjectSumsOptions& options);
