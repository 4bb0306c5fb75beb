#pragma once

// The table-valued function PlotTaxSums(LenSCCost, LenCost, LenRate, LenSbor, EdZemPattern,
// ObosUchPattern, NoEdZem, NoObosUch) (the eight values of TaxParams, in order): the plots that
// enter the tax potential summed per settlement and use kind, in one pass over Parcels in its
// stored order. A plot enters when its settlement's municipality has a rate row for its use kind;
// its levies are computed as LevySql computes them (the rates rounded to LenRate, a plot that pays
// no tax adds 0). Columns:
//   PoselsID, VRIsID, Sbor, NewSbor, MinSCCost, MaxSCCost, AreaSCCost, MinNewSCCost, MaxNewSCCost,
//   AreaNewSCCost, Area, CountParcels
// where AreaSCCost and AreaNewSCCost sum each plot's area times its specific cost rounded to
// LenSCCost, and a sum over no value is null, as SQL sums are. The tabs roll these rows up to
// settlements, municipalities and use kinds in SQL: reading the plots through an index in the
// order of their settlement, and sorting them for a GROUP BY, cost many times more at a region's
// size.
//
// Registered once for the process: every connection opened afterwards has it (the GUI's and the
// workers', which run the same queries for an export).
void RegisterPlotTaxSums();
