#pragma once

#include "common/dialogs/TaxTabForm.h"

#include <QString>

class QToolBar;
class QToolButton;
class TWndMain;

// The building program's tax tabs (municipalities, settlements, tax rates) on the shared tax-tab
// form: their tool bar parts, each tab putting them in its own order; the switch between the
// modes; the export of the grid named after the tab's sheet and territory.
class TTaxTab : public TTaxTabForm {
    Q_OBJECT
public:
    QToolBar* ToolBar2 = nullptr;
    // Whether each column shows in browse mode; the column chooser changes it.
    TaxColumnVisibility& ShownColumns = m_shownColumns;

    bool CanLeave() override;
    // The project's territory after an opening, without a change event.
    void ApplyProjectData(const QString& kladr, int categoryId) override;

    // Edit mode: the name columns only and no footer label; browse mode: the sum columns that
    // ShownColumns keeps and "Итого".
    void ApplyColumnVisibility();
    // The territory chosen in the frame (code: its KLADR code).
    virtual void TerritoryChanged(const QString& code) = 0;

    // The button's state has already changed: the pending row is posted on leaving edit mode (a
    // refusal keeps the tab in edit mode), the columns follow and the tab reloads.
    void tbEditClick();
    void tbGridViewClick();
    void tbSaveExcelClick();

protected:
    // sheet: the tab's sheet of the main window, whose caption names an export.
    TTaxTab(const TaxGridLayout& layout, QWidget* TWndMain::*sheet, QWidget* parent);

    void EditModeButtonChanged() override { tbEditClick(); }
    // The mode has changed (tbEditClick): reload for it.
    virtual void ModeChanged() = 0;
    // The territory in an export's name: the address shown in the frame.
    virtual QString ExportTerritory() const;

    // The tool bar's parts, in the order the derived tab calls them.
    QToolButton* AddButton(const char* name, const char* hint, int icon, bool checkable = false);
    void AddEditButton(const char* hint);
    void AddTerritoryFrame();
    void AddGridViewButton();
    void AddExportButtons();

    // Builds the grid over the dataset, in the mode the tab is in.
    void BuildGrid();
    bool connected() const override;
    // Neither the restricted user nor a read-only file writes.
    bool mayWrite() const;

    // The pending edit is posted before an export (the tabs whose names are edited).
    bool m_postBeforeExport = false;

private:
    QWidget* TWndMain::*m_sheet;
};
