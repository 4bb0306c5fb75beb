#pragma once

#include "common/dialogs/TabForm.h"

// The forms the land main window docks into its tab sheets, in the order the window creates them.
enum class LandForm {
    Property, // "Настройки", left part
    MaxRates, // "Настройки", right part
    MOs,
    Rates,
    Posels,
    RegPochvy,
    Zors,
    ZorPochvy,
    Parcels,
    Dictionary,
};
inline constexpr int kLandFormCount = 10;
