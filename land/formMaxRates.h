#pragma once

#include "common/dialogs/MaxRatesForm.h"
#include "land/TabForm.h"

class QAction;
class QToolButton;
class TfrmCategory;

// The maximum land tax rates of the use kinds of one category, on the settings tab. The use-kind
// picker (TfrmVRI) borrows this form while it is shown.
class TfrmMaxRates : public TMaxRatesForm {
    Q_OBJECT
public:
    explicit TfrmMaxRates(QWidget* parent = nullptr);
    ~TfrmMaxRates() override;

    TfrmCategory* frmCategory = nullptr;
    QAction* tsEnter = nullptr; // separator before tbEnter, shown only inside the picker
    QToolButton* tbEnter = nullptr;

    // Entering the settings tab does not requery the table.
    void FormShow() override {}
    TfrmCategory* CategoryFrame() override { return frmCategory; }
    void ApplyProjectData(const QString& kladr, int categoryId) override;

    // Leaving the settings tab, or the program, posts a rate being edited.
    bool CanLeave() override;
    // Inside the picker tbEdit gives way to tbEnter.
    void SetPickerMode(bool picking) override;

    void tbEnterClick();
    void GridDblClick() override;

protected:
    db::TDataSet* MaxRatesDataSet() const override;
    void SelectRates(db::TDataSet* dataSet) override;
    void EditModeEntered() override;
};

extern TfrmMaxRates* frmMaxRates;
