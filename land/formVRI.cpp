/*
 * Switches the shared maximum rates form to picker mode while this dialog holds it, and back on
 * return.
 */
#include "land/formVRI.h"

#include "land/formMaxRates.h"

TfrmVRI* frmVRI = nullptr;

TfrmVRI::TfrmVRI(QWidget* parent) : TBorrowingDialog(parent) {
    setObjectName(QStringLiteral("frmVRI"));
    setWindowTitle(QStringLiteral("Виды разрешенного использования"));
    resize(640, 480);
}

// Called here because the base destructor could no longer reach this class's Returned().
TfrmVRI::~TfrmVRI() {
    FormHide(); // the form goes home before this window goes
}

QWidget* TfrmVRI::BorrowedForm() const {
    return frmMaxRates;
}

void TfrmVRI::Borrowed() {
    frmMaxRates->SetPickerMode(true);
}

void TfrmVRI::Returned() {
    frmMaxRates->SetPickerMode(false);
}
