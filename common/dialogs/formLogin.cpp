#include "common/dialogs/formLogin.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmLogin* frmLogin = nullptr;

TfrmLogin::TfrmLogin(const QString& caption, QWidget* parent) : QDialog(parent) {
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    edUser = new QLineEdit(this);
    edPassword = new QLineEdit(this);
    edPassword->setEchoMode(QLineEdit::Password);

    auto* buttons = new QDialogButtonBox(this);
    bbOk = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    bbCancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    bbOk->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Пользователь"), edUser);
    fields->addRow(QStringLiteral("Пароль"), edPassword);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    setMinimumWidth(320);
}

void TfrmLogin::Prepare(const QString& userName) {
    if (edUser->text() != userName) edUser->setText(userName);
    // A password left in the box would let the next person at the desk in with a bare OK, and
    // typing after it would spoil the new one.
    edPassword->clear();
    if (edUser->text().isEmpty())
        edUser->setFocus();
    else
        edPassword->setFocus();
}
