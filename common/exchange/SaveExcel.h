#pragma once

#include "common/core/FileNames.h"
#include "common/exchange/ThreadSaveExcel.h"

#include <QString>

#include <vector>

class TVantDBGrid;

// The grid side of the Excel export: asks for the file, takes what the worker reads of the grid
// (ThreadSaveExcel.h) before the start and shows its progress.

// What the table tabs call. `name` is the proposed file name without extension (built from the
// tab's caption and filter, passed through CleanFileName); `folder` is empty to ask for the file,
// or a folder with its trailing separator where a tab exports several tables into the folder
// chosen for the first (the file then takes the extension chosen last). A table of 60000 rows or
// more saved as .xls becomes numbered workbooks of 60000 rows ("Name 1.xls", "Name 2.xls", ...),
// as does a table that outgrows one .xlsx sheet. True when every part was written (or there was
// nothing to write); false when the user cancelled the file choice or the run, or a part failed
// (the failure has been shown).
bool ExportGridToExcel(const QString& name, TVantDBGrid* grid, const QString& folder, SetupSheetProc setup);

// One workbook of ExportGridToExcel: asks for the file when `folder` is empty (then sets `name`,
// `folder` and the extension from the choice) and writes the rows of the grid's dataset from
// record `startRecNo` (from 1) on, as many as fit; `startRecNo` comes back as the first record
// not written. `part` is the part number, -1 for none (an .xlsx table that fits one sheet never
// takes one). False when the choice was cancelled, the file cannot be replaced, or the run was
// cancelled or failed.
bool StartExcelExport(QString& name, int part, TVantDBGrid* grid, SetupSheetProc setup, QString& folder,
                      int& startRecNo);

// The lower-case extension of the last chosen file, ".xlsx" or ".xls".
QString LastExcelExportExt();
// The folder of the last chosen file, with its trailing separator (empty before the first
// choice): a tab that exports several tables passes it for the tables after the first.
QString LastExcelExportFolder();

// --- shared by the entries of both programs -------------------------------------------------

// Asks for the workbook to write, proposing `name` in the folder chosen last. On a choice sets
// `folder` (with its trailing separator) and `name` (without extension) and returns the chosen
// path; the empty text when the user cancelled.
QString ChooseExcelFile(QString& name, QString& folder, const QString& filter, const QString& defaultExt);

// False (with the overwrite message shown) when an existing file at `path` cannot be replaced.
bool CanReplaceExcelFile(const QString& path);

// Writes one workbook (its format from the extension of `path`) of at most `maxRows` data rows
// of the grid's dataset from record `startRecNo` on, under the progress dialog; `startRecNo`
// comes back as the first record not written. True when the workbook was written; false when
// the run was cancelled or failed (the failure has been shown).
bool RunGridWorkbook(const QString& path, TVantDBGrid& grid, SetupSheetProc setup, int& startRecNo, int maxRows);

// What the worker reads of the grid: a copy of its dataset's definition and of the given columns.
GridRowSource MakeGridRowSource(TVantDBGrid& grid, const std::vector<int>& gridColumns);
