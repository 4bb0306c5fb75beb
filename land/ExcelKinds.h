#pragma once

#include "common/exchange/ExcelPosels.h" // kind 2, settlements, shared with the building program

#include <QString>

class TLoadExcelData;

// The land program's Excel import kinds, each loading sheet 1 of a workbook through the column
// mapping into its table (ExcelParcels.h has the plots). They run in the import worker's thread;
// the dialog's side is ExcelImport.h.
// Kind 3: cost indicators (Dictionary) of the tab's land category.
void LoadDictionarySheet(TLoadExcelData& worker);
// Kind 4: the soils of the region (RegPochvy), replacing the table once per batch.
void LoadRegPochvySheet(TLoadExcelData& worker);
// Kind 5: the land users' soils (ZorPochvy).
void LoadZorPochvySheet(TLoadExcelData& worker);
