#pragma once

#include <QString>

class TfrmLoadExcel;

// The GUI side of the building program's Excel import (its kinds, run by the worker, are in
// ExcelKinds.h).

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
