#pragma once

#include "common/dialogs/DatabaseMainWindow.h"
#include "land/TabForm.h"

// The land program's main window: its nine sheets with the tab forms docked into them, on the
// frame, tool bar, loop and database commands both programs share.
class TWndMain : public TProgramMainWindow<LandForm> {
    Q_OBJECT
public:
    explicit TWndMain(QWidget* parent = nullptr);
    ~TWndMain() override;

    // --- tab sheets ---
    QWidget* tsProperty = nullptr;
    QWidget* tsMOs = nullptr;
    QWidget* tsRates = nullptr;
    QWidget* tsPosels = nullptr;
    QWidget* tsRegPochvy = nullptr;
    QWidget* tsZors = nullptr;
    QWidget* tsZorPochvy = nullptr;
    QWidget* tsParcels = nullptr;
    QWidget* tsDictionary = nullptr;

    QWidget* SheetOf(LandForm form) const;

    // Also the map service window and the soils charts.
    void CloseSideWindows() override;

protected:
    // Fills the tabs' category choosers and gives the tabs the project's code and category.
    void ApplyProjectData(bool connected, const QString& projectKLADR) override;

private:
    void CreatePages();
};

extern TWndMain* WndMain;
