/*
 * Shows the program's settlements tab in a window of its own, using the hooks of TBorrowingDialog
 * to switch the tab's picker mode on and off. Both ways of closing, done and closeEvent, first ask
 * the tab through FormCloseQuery.
 */
#include "common/dialogs/formPosels2.h"

#include "common/dialogs/TabForm.h"

#include <QCloseEvent>

TfrmPosels2* frmPosels2 = nullptr;

TfrmPosels2::TfrmPosels2(std::function<TTabForm*()> settlements, QSize size, QWidget* parent)
    : TBorrowingDialog(parent), m_settlements(std::move(settlements)) {
    setObjectName(QStringLiteral("frmPosels2"));
    setWindowTitle(QStringLiteral("Населенные пункты"));
    setSizeGripEnabled(true);
    resize(size);
    // Only the first living picker registers itself, and ConfirmPickedSettlement acts on that one.
    if (!frmPosels2) frmPosels2 = this;
}

TfrmPosels2::~TfrmPosels2() {
    // This cannot wait for the base destructor, where virtual calls no longer reach BorrowedForm
    // and Returned of this class.
    FormHide(); // the tab goes home before this window goes
    if (frmPosels2 == this) frmPosels2 = nullptr;
}

QWidget* TfrmPosels2::BorrowedForm() const {
    return m_settlements();
}

void TfrmPosels2::Borrowed() {
    m_settlements()->SetPickerMode(true);
}

void TfrmPosels2::Returned() {
    m_settlements()->SetPickerMode(false);
}

bool TfrmPosels2::FormCloseQuery() {
    TTabForm* tab = m_settlements();
    return !tab || tab->CanLeave();
}

void TfrmPosels2::done(int result) {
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

void ConfirmPickedSettlement() {
    if (frmPosels2 && frmPosels2->isVisible()) frmPosels2->done(QDialog::Accepted);
}
