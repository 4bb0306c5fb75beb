#pragma once

#include "common/dialogs/PropertyForm.h"

// The building program's settings page: the shared page in the words of real-estate objects,
// whose current address object the objects, municipalities, rates and settlements tabs follow.
class TfrmProperty : public TPropertyForm {
    Q_OBJECT
public:
    // Docks itself into the main window's settings page.
    explicit TfrmProperty(QWidget* parent = nullptr);
    ~TfrmProperty() override;
};

extern TfrmProperty* frmProperty;
