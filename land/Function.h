#pragma once

// Routines the land program's forms share. The pure rules live in common/core and common/ui, the
// routines that touch no widget in FunctionData.h; all are included here so that one include
// gives them all: AppMessageBox, KLADRToLikeMask, SplitCadastralNo, GetValueFormats, ScrambleText,
// GetXMLFileKind, the placeholder rows.
#include "common/core/CadastralNo.h"
#include "common/core/FloatFormat.h"
#include "common/core/Kladr.h"
#include "common/core/Scramble.h"
#include "common/core/XmlFileKind.h"
#include "common/grid/GridEditing.h"
#include "common/ui/AppMessageBox.h"
#include "land/FunctionData.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

class QComboBox;
class TVantDBGrid;

namespace db {
class Connection;
class TDataSet;
} // namespace db

// --- GUI thread ----------------------------------------------------------------------------

// Closes and reopens an open dataset at the same record number (lowered to the new record
// count); commandText, when not empty, replaces its query first. Nothing happens for a missing
// or closed dataset.
void ReopenDataSet(db::TDataSet* dataSet, const QString& commandText = {}, const QVariantList& params = {});

// Marks the municipalities, tax rates, settlements and land plots tabs of the main window for
// reload; each reloads when it is next shown. Nothing happens without a main window.
void MarkTablesChanged();

// One of the project's decimal settings (LenSCCost, LenCost, LenRate, LenSbor of ProjectData),
// or `initial` (the settings page's initial value) while no project row is at hand.
int ProjectDecimals(const char* column, int initial);
// Display formats from the decimals of the open project's ProjectData row (LenSCCost, LenCost,
// and for the values also LenRate, LenSbor). While no project is open the settings' initial
// decimals serve (4, 4, 2, 0), so the formats are always set.
CostFormats GetCostFormats();
ValueFormats GetValueFormats(const QString& zeroSection);

// The land users under the KLADR code, ordered by name: their IDs and names. SQL errors pass to the
// caller.
struct LandUserName {
    int id;
    QString name;
};
QList<LandUserName> LandUsersUnder(db::Connection& connection, const QString& kladr);

// Refills the combo box with the land users under the KLADR code (ordered by name, each item
// carrying the land user's ID as its data) and selects the item with the text that was
// selected before. Nothing happens while no project database is connected.
void FillZorsComboBox(QComboBox* comboBox, const QString& kladr);

// --- grid helpers --------------------------------------------------------------------------

// Switches the grid between editing and browsing. Editing off posts a pending edit first; when
// that post fails the result is false and the grid stays in editing mode. No grid: true.
bool SetGridEditMode(TVantDBGrid* grid, bool editing);
// Writes the in-place editor's text and posts an edited row (an inserted row is left alone).
// False when the row was rejected (a database error is shown first); a write-back's silent
// abort counts as taken.
bool PostGridEdit(TVantDBGrid* grid);
// Deletes rows of a tab's table: remove runs the deletion in the database (false: the user
// declined, nothing more happens); then the dataset is reopened on the row position it had, the
// grid takes the focus back and, with markTables, the other tabs are marked for a reload. A
// database error is shown and the result is false.
bool DeleteAndReopen(db::TDataSet* dataSet, TVantDBGrid* grid, const std::function<bool()>& remove,
                     bool markTables = true);
