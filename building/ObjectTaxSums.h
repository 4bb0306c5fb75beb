#pragma once

// The table-valued function ObjectTaxSums(LenSCCost, LenCost, LenSbor): the objects of a group
// above 0 summed per settlement code and group (columns KLADR, VRIsNo, the sums of
// db::TaxSumsSource and CountBuildings), in one pass over Buildings in its stored order. An
// object's levy is its cost less the deduction (the area times the specific cost), rounded to
// LenCost, times its own rate / 100, rounded to LenSbor, when it is a payer and that taxed cost is
// above 0; otherwise 0. The minimum specific costs skip costs of 0 and below. The tax tabs roll
// these rows up to groups, municipalities and settlements in SQL.
//
// Registered once for the process: every connection opened afterwards has it.
void RegisterObjectTaxSums();
