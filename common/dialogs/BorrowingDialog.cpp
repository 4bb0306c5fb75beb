/*
 * Moves a form owned by another window into this dialog while it is shown, and hands it back on
 * hiding.
 */
#include "common/dialogs/BorrowingDialog.h"

#include <QLayout>
#include <QVBoxLayout>

TBorrowingDialog::TBorrowingDialog(QWidget* parent) : QDialog(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

TBorrowingDialog::~TBorrowingDialog() = default;

void TBorrowingDialog::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TBorrowingDialog::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    FormHide();
}

void TBorrowingDialog::FormShow() {
    QWidget* form = BorrowedForm();
    // A form already here is left alone, so m_home never becomes the dialog itself.
    if (!form || form->parentWidget() == this) return;
    m_home = form->parentWidget();
    if (m_home && m_home->layout()) m_home->layout()->removeWidget(form);
    layout()->addWidget(form);
    // Changing a widget's parent hides it, hence the explicit show here and in FormHide.
    form->show();
    Borrowed();
}

void TBorrowingDialog::FormHide() {
    QWidget* form = BorrowedForm();
    if (!form || form->parentWidget() != this) return;
    // Runs while the form is still inside the dialog.
    Returned();
    layout()->removeWidget(form);
    if (m_home) {
        form->setParent(m_home);
        if (m_home->layout()) m_home->layout()->addWidget(form);
        form->show();
    }
}
