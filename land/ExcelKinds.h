#pragma once

#include "common/exchange/ExcelPosels.h" // kind 2, settlements, shared with the building program
#include "common/exchange/formLoadExcel.h" // ShowExcelImport, for the tabs

#include <QString>

class TLoadExcelData;
class TfrmLoadExcel;
namespace db {
class TDataSet;
}

// The land program's Excel import kinds, each loading sheet 1 of a workbook through the column
// mapping into its table (ExcelParcels.h has the plots).
// Kind 3: cost indicators (Dictionary) of the tab's land category.
void LoadDictionarySheet(TLoadExcelData& worker);
// Kind 4: the soils of the region (RegPochvy), replacing the table once per batch.
void LoadRegPochvySheet(TLoadExcelData& worker);
// Kind 5: the land users' soils (ZorPochvy).
void LoadZorPochvySheet(TLoadExcelData& worker);

// Registers the kinds and gives the import dialog the land program's part: what a worker takes
// of the data module and the region tree, the question before the regional soils are replaced and
// the release of the plots' list after every batch.
void SetUpLandExcelImport(TfrmLoadExcel& dialog);
