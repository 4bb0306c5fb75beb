#pragma once

#include "common/dialogs/formFind.h"

#include <QHash>
#include <QString>

// What the find-and-replace and filter dialogs need to know of the land plots grid.

// Replacements in the plots grid go to Parcels, row by ID, each column by its type. Columns the
// tab does not let a replacement write stay find only: the cadastral numbers and the export
// date (the duplicate key of imports, which their own rules keep), read-only and joined columns.
// The settlement (AddrPosel) and the use kind (SegmentNo, and CategoryID that follows it) are
// picked; without their picker they are searched by the typed text only. The restricted user
// finds only.
// pickSettlement: the picked settlement's address text as the grid shows it, and its Posels ID;
// pickUseKind: "N категория M ВИ" and the VRIs ID.
TReplaceTarget ParcelsReplaceTarget(const TFindPicker& pickSettlement = {}, const TFindPicker& pickUseKind = {});

// The plots query's own SQL for the grid fields a filter condition tests, for a condition that
// goes into the WHERE part of that query: the stored values of the costs, the tables' columns
// under their own names.
QHash<QString, QString> ParcelsFilterColumns();
