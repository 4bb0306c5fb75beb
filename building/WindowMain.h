#pragma once

#include "common/dialogs/DatabaseMainWindow.h"

#include <QString>

class QTimer;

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

// The building program's main window: the database tool bar, one tab sheet per table with the tab
// forms docked into them, the status bar and the idle routine that keeps the window current.
class TWndMain : public TDatabaseMainWindow {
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

    // --- state ---
    // Copied into the window's enabled state by every idle pass.
    bool MainEnabled = true;
    QString BaseCaption;
    unsigned IdlePasses = 0;

    TTabForm* Form(BuildingForm form) const { return FormAt(int(form)); }
    // Puts `form` in the place of `which`, freeing the form that held it. Tab forms call it from
    // their constructors.
    void DockForm(BuildingForm which, TTabForm* form) { DockFormAt(int(which), form); }

    void UpdateCaption();
    void IdleUpdate();

    // --- commands ---
    void tbNewBaseClick() override;
    void tbOpenClick() override;
    void tbSaveClick() override;
    void tbSaveKLADRClick() override;
    void tbCompressClick() override;
    void tbAboutClick() override;
    void tbExitClick() override;

private:
    void CreatePages();
};

extern TWndMain* WndMain;
