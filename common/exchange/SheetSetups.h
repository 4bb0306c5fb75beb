#pragma once

#include "common/excel/ExcelSheet.h"

class TSaveExcelData;

// The page-setup routines of the table tabs' Excel exports, shared by both programs: each freezes
// the panes at a cell of its own, prints in landscape fitted to a number of pages wide and
// repeats a header row and the first columns on every page. Rows and columns count from 1, as the
// sheet shows them.
void SetupParcelsSheet(int Columns, int TotalRows, const TSaveExcelData& worker, excel::SheetLayout& sheet);
void SetupMOsSheet(int Columns, int TotalRows, const TSaveExcelData& worker, excel::SheetLayout& sheet);
void SetupPoselsSheet(int Columns, int TotalRows, const TSaveExcelData& worker, excel::SheetLayout& sheet);
void SetupRatesSheet(int Columns, int TotalRows, const TSaveExcelData& worker, excel::SheetLayout& sheet);
void SetupRegPochvySheet(int Columns, int TotalRows, const TSaveExcelData& worker, excel::SheetLayout& sheet);
void SetupZorsSheet(int Columns, int TotalRows, const TSaveExcelData& worker, excel::SheetLayout& sheet);
void SetupZorPochvySheet(int Columns, int TotalRows, const TSaveExcelData& worker, excel::SheetLayout& sheet);
