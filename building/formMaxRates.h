#pragma once

#include "common/dialogs/MaxRatesForm.h"

// The functional groups (group 0 left out) with their maximum current and planned tax rates, on
// the settings tab. Only an administrator edits them. The group picker (TfrmVRI) borrows this
// form.
class TfrmMaxRates : public TMaxRatesForm {
    Q_OBJECT
public:
    explicit TfrmMaxRates(QWidget* parent = nullptr);
    ~TfrmMaxRates() override;

    // Leaving the settings tab, or the program, posts a rate being edited.
    bool CanLeave() override;
    // The picker shows no tool bar.
    void SetPickerMode(bool picking) override;
    // A click on a row picks it while the group picker is shown.
    void GridClick() override;
    void GridDblClick() override { GridClick(); }

protected:
    db::TDataSet* MaxRatesDataSet() const override;
    void SelectRates(db::TDataSet* dataSet) override;
    void EditModeEntered() override;
};

extern TfrmMaxRates* frmMaxRates;
