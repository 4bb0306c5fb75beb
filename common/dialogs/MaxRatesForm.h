#pragma once

#include "common/dialogs/TabForm.h"
#include "common/grid/VantGridOptions.h"

#include <QString>

class QLabel;
class QToolBar;
class QToolButton;
class TVantDBGrid;

namespace db {
class TDataSet;
}

// The panel "Максимальные ставки налогов" of the settings tab: the rows of VRIs with their
// maximum current and planned tax rates, which an administrator edits in place and which a
// municipality's new rate rows start with. The program's picker of a use kind or group borrows
// the panel while it is shown. Each program's form derives from it: it docks itself, names the
// dataset, chooses the rows and says which click picks.
class TMaxRatesForm : public TTabForm {
    Q_OBJECT
public:
    // rateCaption: the header over the two rate columns; gridProfile: the program's grid (the
    // building program's fires its click on a data cell, so that one click picks a group).
    TMaxRatesForm(QWidget* parent, const QString& rateCaption,
                  const TVantGridProfile& gridProfile = TVantGridProfile::Land());

    QLabel* Panel1 = nullptr; // "Максимальные ставки налогов"
    QToolBar* ToolBar = nullptr;
    QToolButton* tbEdit = nullptr; // up at start
    TVantDBGrid* Grid = nullptr;   // "DBMaxRates"

    // Requeries and, on first use, builds the grid; nothing while no database is connected.
    void LoadTable() override;
    void FormShow() override;
    void IdleUpdate() override;
    TVantDBGrid* DataGrid() const override { return Grid; }

    // Closes the dataset, gives it the program's query and opens it (hourglass meanwhile);
    // clears NeedsReload.
    void ReloadData();
    // Switches the grid to the button's state (leaving edit mode posts a pending edit).
    void tbEditClick();

    // The picker borrows the panel (picking) or gives it back: the caption and the rate columns
    // hide while it picks, and a pending edit is posted first, since the picker only chooses.
    void SetPickerMode(bool picking) override;

    // Shows or hides a control of the tool bar (a tool bar shows its widgets through actions).
    void SetToolVisible(QWidget* control, bool visible);

    // The width the form needs to show every listed name whole beside the other shown columns.
    int NamesWidth() const;

protected:
    QToolButton* EditModeButton() const override { return tbEdit; }
    void EditModeButtonChanged() override { tbEditClick(); }
    // The program's maximum-rates dataset while a database is connected, otherwise nullptr.
    virtual db::TDataSet* MaxRatesDataSet() const = 0;
    // Gives the closed dataset the command text of the rows to list.
    virtual void SelectRates(db::TDataSet* dataSet) = 0;
    // Edit mode has just been switched on.
    virtual void EditModeEntered() {}
    // The grid's click and double-click on a data cell.
    virtual void GridClick() {}
    virtual void GridDblClick() {}

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildGrid(db::TDataSet* dataSet);
    // The name column takes the room the other columns leave: a name it still cuts shows whole
    // in the cell's hint.
    void FitNameColumn();

    QString m_rateCaption;
    TVantGridProfile m_gridProfile;
};
