#pragma once

#include "common/dialogs/PropertyForm.h"
#include "land/TabForm.h"

class QCheckBox;
class QGroupBox;
class TfrmCategory;

// The land program's settings page: the shared page with the current land category under the
// address object and the flags of the run that leave plots out of the tax potential.
class TfrmProperty : public TPropertyForm {
    Q_OBJECT
public:
    // Docks itself into the main window's settings page.
    explicit TfrmProperty(QWidget* parent = nullptr);

    TfrmCategory* frmCategory = nullptr;
    QGroupBox* gbNoPotential = nullptr;
    QCheckBox* cbNoEdZem = nullptr;
    QCheckBox* cbNoObosUch = nullptr;
    QCheckBox* cbNoCost = nullptr;

    void FormShow() override;
    TfrmCategory* CategoryFrame() override { return frmCategory; }

    void CategoryChanged(int categoryId);
    void cbNoEdZemClick();

protected:
    void ResetProgramSettings() override;
};

extern TfrmProperty* frmProperty;
