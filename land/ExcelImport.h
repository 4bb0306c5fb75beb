#pragma once

#include "common/exchange/formLoadExcel.h" // ShowExcelImport, for the tabs

class TfrmLoadExcel;

// The GUI side of the land program's Excel import (its kinds, run by the worker, are in
// ExcelKinds.h).

// Registers the kinds and gives the import dialog the land program's part: what a worker takes
// of the data module and the region tree, the question before the regional soils are replaced and
// the release of the plots' list after every batch.
void SetUpLandExcelImport(TfrmLoadExcel& dialog);
