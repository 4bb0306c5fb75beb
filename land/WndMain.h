#pragma once

#include "common/dialogs/DatabaseMainWindow.h"
#include "land/TabForm.h"

// The land program's main window: its nine sheets with the tab forms docked into them, on the
// frame, tool bar, loop and database commands both programs share.
class TWndMain : public TDatabaseMainWindow {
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

    // --- tab forms ---
    TTabForm* Form(LandForm form) const { return FormAt(int(form)); }
    // Puts `form` in the place of `which`, freeing the form that held it. Tab forms call it from
    // their constructors.
    void DockForm(LandForm which, TTabForm* form) { DockFormAt(int(which), form); }
    QWidget* SheetOf(LandForm form) const;

protected:
    // Fills the tabs' category choosers and gives the tabs the project's code and category.
    void ApplyProjectData(bool connected, const QString& projectKLADR) override;

private:
    void CreatePages();
};

extern TWndMain* WndMain;
