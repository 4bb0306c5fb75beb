#pragma once

#include "common/exchange/SaveExcel.h"

// The building program's grid exports. Both offer .xls and .xlsx in one filter with .xls first;
// the file's format follows its extension.

// The municipalities, settlements and tax rates tabs: one workbook of at most 65000 rows (a
// larger table is refused with a message asking for a filter). With an empty `folder` the file
// is asked for; otherwise it is folder + fileName + ".xls". True when the workbook was written.
bool StartExcelExport(const QString& fileName, TVantDBGrid* grid, const QString& folder, SetupSheetProc setup);

// One .xls part of the objects tab: folder + title + " " + part + ".xls", at most 65000 rows from
// `firstRecNo` on. With an empty `folder` the file is asked for first and `folder` and `title`
// are taken from the choice. `firstRecNo` comes back as the first record not written.
bool ExportGridPartToExcel(QString& title, int part, TVantDBGrid* grid, SetupSheetProc setup, QString& folder,
                           int& firstRecNo);

// The objects tab's export: parts numbered from 1 until every row is written or a part fails.
bool ExportGridPartsToExcel(const QString& title, TVantDBGrid* grid, SetupSheetProc setup);

// Data rows of one workbook of the building program.
inline constexpr int kBuildingExcelRows = 65000;
