#pragma once

#include "common/db/Municipalities.h"

#include <QString>

class TLoadExcelData;

// The settlements sheet both programs import: each row names a settlement's KLADR code and,
// optionally, its municipality by name. A settlement already in Posels takes the row's
// municipality; a new one is added; a municipality not yet in MOs is created with its rate rows
// (copyRates, the program's own). A row with an empty municipality cell goes to "<Не указано>".
// inserted, when given, grows by one for each settlement added.
void LoadPoselsSheet(TLoadExcelData& worker, db::CopyRatesRoutine copyRates, int* inserted);

// A 13-character code of the project's region as it stands now: the code itself when the
// region's classifier holds it, else its current code when the classifier's old-to-new pairs lead
// to a code of the region; empty otherwise.
QString CurrentRegionCode(const TLoadExcelData& worker, const QString& code);
