/*
 * Binds the rates form of the base class to this program: its data set, its query without group 0,
 * and its place in the main window. The same form serves as a settings sheet and inside the group
 * picker, and a click on a row chooses it only while that picker is visible.
 */
#include "building/formMaxRates.h"

#include "building/DataMode.h"
#include "building/Function.h"
#include "building/WindowMain.h"
#include "building/formVRI.h"
#include "common/db/DataSet.h"
#include "common/grid/VantDBGrid.h"

#include <QToolBar>

TfrmMaxRates* frmMaxRates = nullptr;

TfrmMaxRates::TfrmMaxRates(QWidget* parent)
    : TMaxRatesForm(parent, QStringLiteral("Ставка налога, %"), TVantGridProfile::Building()) {
    if (!frmMaxRates) frmMaxRates = this;
    if (WndMain) WndMain->DockForm(BuildingForm::MaxRates, this);
}

TfrmMaxRates::~TfrmMaxRates() {
    // A later instance does not take over the global, so its end must not clear the first one's
    // pointer.
    if (frmMaxRates == this) frmMaxRates = nullptr;
}

db::TDataSet* TfrmMaxRates::MaxRatesDataSet() const {
    return dm && dm->IsConnected() ? dm->adsMaxRates : nullptr;
}

void TfrmMaxRates::SelectRates(db::TDataSet* ds) {
    // Group 0 is no group to choose or to rate.
    ds->setCommandText(QStringLiteral("SELECT * FROM VRIs WHERE \"No\" <> 0 ORDER BY VRIs.\"No\""));
}

void TfrmMaxRates::EditModeEntered() {
    // The first two columns are read-only: editing starts on the current rate.
    if (Grid && Grid->Col() < 2) Grid->SetCol(2);
}

bool TfrmMaxRates::CanLeave() {
    // Without a connection or a grid there is no edit to post, and leaving is allowed.
    return !MaxRatesDataSet() || !Grid || PostGridEdit(Grid);
}

void TfrmMaxRates::SetPickerMode(bool picking) {
    ToolBar->setVisible(!picking);
    TMaxRatesForm::SetPickerMode(picking);
}

void TfrmMaxRates::GridClick() {
    if (frmVRI && frmVRI->isVisible()) frmVRI->done(QDialog::Accepted);
}
