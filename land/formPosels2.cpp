/*
 * Shows the settlements tab in a modal picker, switching its picker mode on when the tab is
 * borrowed and off when it is returned. Both ways of closing, done and closeEvent, go through
 * FormCloseQuery first.
 */
#include "land/formPosels2.h"

#include "common/db/DataSet.h"
#include "land/DataMode.h"
#include "land/Function.h"
#include "land/formPosels.h"

#include <QCloseEvent>

TfrmPosels2* frmPosels2 = nullptr;

TfrmPosels2::TfrmPosels2(QWidget* parent) : TBorrowingDialog(parent) {
    setObjectName(QStringLiteral("frmPosels2"));
    setWindowTitle(QStringLiteral("Населенные пункты"));
    setSizeGripEnabled(true);
    resize(824, 447);
    if (!frmPosels2) frmPosels2 = this;
}

TfrmPosels2::~TfrmPosels2() {
    FormHide(); // the tab goes home before this window goes
    if (frmPosels2 == this) frmPosels2 = nullptr;
}

QWidget* TfrmPosels2::BorrowedForm() const {
    return frmPosels;
}

void TfrmPosels2::Borrowed() {
    frmPosels->SetPickerMode(true);
}

void TfrmPosels2::Returned() {
    frmPosels->SetPickerMode(false);
}

bool TfrmPosels2::FormCloseQuery() {
    // Without a tab there is no edit to post, so the window may close.
    return !frmPosels || PostGridEdit(frmPosels->Grid);
}

void TfrmPosels2::done(int result) {
    // Skipping the base call leaves the dialog open.
    if (!FormCloseQuery()) return;
    TBorrowingDialog::done(result);
}

void TfrmPosels2::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    TBorrowingDialog::closeEvent(event);
}
