#pragma once

#include <QString>

class TLoadExcelData;
class TfrmLoadExcel;
namespace db {
class TDataSet;
}

// The building program's Excel import kinds, run by the shared import worker on sheet 1 of a
// workbook through the column mapping. The land program has kinds of the same numbers, so these
// live in a namespace of their own.
namespace building {

// Kind 1: objects. Each row inserts or updates one Buildings row through the building record,
// found by its cadastral number and date; its municipality and settlement are created or moved
// as the row names them.
void LoadBuildingsSheet(TLoadExcelData& worker);
// Kind 3: the specific cost indicators. The rows are read and checked first; the batch's first
// workbook that gives rows replaces Dictionary, the next ones add to it.
void LoadDictionarySheet(TLoadExcelData& worker);

} // namespace building

// Registers the kinds and gives the import dialog what a worker takes of the data module and the
// region tree when it starts. Called once when the dialog is made.
void SetUpBuildingExcelImport(TfrmLoadExcel& dialog);

// The tabs' commands: the import dialog for the objects of the tab's territory (dm->adsBuildings;
// its address text and code, whose LIKE mask the dialog keeps) or for the indicators
// (dm->adsDictionary). True when the user confirmed a mapping and a load
// ran; InsertedRecordCount then tells how many rows were inserted (above 10 the tab compacts the
// database, else it requeries). False without an open project.
bool LoadBuildingsFromExcel(const QString& territory, const QString& territoryCode = QString());
// The settlements with their municipalities (dm->adsPosels; the tab's address text and code, whose
// LIKE mask the dialog keeps); InsertedRecordCount counts the settlements added.
bool LoadPoselsFromExcel(const QString& territory, const QString& territoryCode = QString());
bool LoadDictionaryFromExcel();
