#pragma once

#include "common/dialogs/DatabaseMainWindow.h"

// The forms the building main window docks into its tab sheets, in the order of their places.
enum class BuildingForm {
    Property, // "Настройки", left part
    MaxRates, // "Настройки", right part
    Podgrups,
    MOs,
    Rates,
    Posels,
    Buildings,
    Dictionary,
};
inline constexpr int kBuildingFormCount = 8;

// The building program's main window: its seven sheets with the tab forms docked into them, on
// the frame, tool bar, loop and database commands both programs share.
class TWndMain : public TProgramMainWindow<BuildingForm> {
    Q_OBJECT
public:
    explicit TWndMain(QWidget* parent = nullptr);
    ~TWndMain() override;

    // --- tab sheets, in page order ---
    QWidget* tsProperty = nullptr;
    QWidget* tsPodgrups = nullptr;
    QWidget* tsMOs = nullptr;
    QWidget* tsRates = nullptr;
    QWidget* tsPosels = nullptr;
    QWidget* tsBuildings = nullptr;
    QWidget* tsDictionary = nullptr;

    // Also the map service window.
    void CloseSideWindows() override;

private:
    void CreatePages();
};

extern TWndMain* WndMain;

// Marks the municipalities, rates, settlements and objects tabs for a reload when next shown,
// except the tab whose grid made the change; with no grid every one of them.
void MarkTablesChanged(const TVantDBGrid* grid = nullptr);
