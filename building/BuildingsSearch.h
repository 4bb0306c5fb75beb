#pragma once

#include "common/dialogs/formFind.h"

struct TBuildingsPickers;

// What the find-and-replace dialog needs to know of the objects grid.

// Replacements in the objects grid go to Buildings, row by ID, each column from a fixed list by
// its kind; the read-only, joined and computed columns are found only. A typed cadastral number
// writes its normal form and the text as typed; the object kind is chosen from its four names;
// the settlement and the functional group are picked with the tab's pickers (without one the
// column is found by its typed text only), and a new group clears a sub-group of another group;
// an export date that the object's number already has on another object is refused. The
// restricted user finds only.
TReplaceTarget BuildingsReplaceTarget(const TBuildingsPickers& pickers);
