#pragma once

// The table-valued function PlotTaxSums(LenSCCost, LenCost, LenRate, LenSbor, EdZemPattern,
// ObosUchPattern, NoEdZem, NoObosUch) (the eight values of TaxParams, in order): the plots that
// enter the tax potential summed per settlement and use kind (columns PoselsID, VRIsID, the sums
// of db::TaxSumsSource and CountParcels), in one pass over Parcels in its stored order. A plot
// enters when its settlement's municipality has a rate row for its use kind; its levies are
// computed as LevySql computes them (the rates rounded to LenRate, a plot that pays no tax adds
// 0); a plot of NominalPlotSql adds no specific cost and no PricedArea. The tabs roll these rows
// up to settlements, municipalities and use kinds in SQL.
//
// Registered once for the process: every connection opened afterwards has it (the GUI's and the
// workers', which run the same queries for an export).
void RegisterPlotTaxSums();
