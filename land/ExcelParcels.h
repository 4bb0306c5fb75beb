#pragma once

#include "common/exchange/ExistingNumbers.h"

#include <memory>

class TLoadExcelData;

// The plots an Excel import may update, by normalised cadastral number and day of DateSaveXML,
// the day being the whole day number of the date (0 when there is none, or a date before
// 2 January 1900). Built by the first workbook of a batch and extended with every plot it adds, so
// that a plot added by one workbook is updated by the next. Freed by the import dialog after every
// batch (FreeParcelKeys).
extern std::unique_ptr<TExistingNumbers> ParcelKeys;
void FreeParcelKeys();

// Import kind 1: the rows of the sheet update the plot of the same number and day or are added
// as new plots, with their settlement, land user, use kind, area and costs.
void LoadParcelsSheet(TLoadExcelData& worker);
