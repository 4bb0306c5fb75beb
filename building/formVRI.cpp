#include "building/formVRI.h"

#include "building/formMaxRates.h"

TfrmVRI* frmVRI = nullptr;

TfrmVRI::TfrmVRI(QWidget* parent) : TBorrowingDialog(parent) {
    setObjectName(QStringLiteral("frmVRI"));
    setWindowTitle(QStringLiteral("Виды разрешенного использования"));
    resize(497, 366);
    if (!frmVRI) frmVRI = this;
}

TfrmVRI::~TfrmVRI() {
    FormHide();
    if (frmVRI == this) frmVRI = nullptr;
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
