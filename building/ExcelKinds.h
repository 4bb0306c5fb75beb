#pragma once

class TLoadExcelData;

// The building program's Excel import kinds, run by the shared import worker on sheet 1 of a
// workbook through the column mapping (the dialog's side is ExcelImport.h). The land program has
// kinds of the same numbers, so these live in a namespace of their own.
namespace building {

// Kind 1: objects. Each row inserts or updates one Buildings row through the building record,
// found by its cadastral number and date; its municipality and settlement are created or moved
// as the row names them.
void LoadBuildingsSheet(TLoadExcelData& worker);
// Kind 3: the specific cost indicators. The rows are read and checked first; the batch's first
// workbook that gives rows replaces Dictionary, the next ones add to it.
void LoadDictionarySheet(TLoadExcelData& worker);

} // namespace building
