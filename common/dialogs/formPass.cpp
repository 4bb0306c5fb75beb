#include "common/dialogs/formPass.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmPass* frmPass = nullptr;

namespace {
constexpr int kMaxLength = 20;

QLineEdit* NewField(QWidget* parent, bool password) {
    auto* field = new QLineEdit(parent);
    field->setMaxLength(kMaxLength);
    if (password) field->setEchoMode(QLineEdit::Password);
    return field;
}
} // namespace

TfrmPass::TfrmPass(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Смена пароля"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    edUserName = NewField(this, false);
    edCurPass = NewField(this, true);
    edNewPass = NewField(this, true);
    edNewPass2 = NewField(this, true);
    lbNewPass = new QLabel(QStringLiteral("Новый пароль:"), this);
    lbNewPass2 = new QLabel(QStringLiteral("Повтор пароля:"), this);

    auto* buttons = new QDialogButtonBox(this);
    bbOk = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    bbOk->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Пользователь:"), edUserName);
    fields->addRow(QStringLiteral("Текущий пароль:"), edCurPass);
    fields->addRow(lbNewPass, edNewPass);
    fields->addRow(lbNewPass2, edNewPass2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);

    for (QLineEdit* field : {edUserName, edCurPass, edNewPass, edNewPass2})
        connect(field, &QLineEdit::textChanged, this, &TfrmPass::UpdateEnabled);
}

bool TfrmPass::Execute(bool admin) {
    checked_ = false;
    for (QLineEdit* field : {edCurPass, edNewPass, edNewPass2})
        field->clear();
    edUserName->setText(accounts.accountName ? accounts.accountName(admin) : QString());
    UpdateEnabled();
    edCurPass->setFocus();
    if (exec() != QDialog::Accepted) return false;
    if (accounts.storePair) accounts.storePair(admin, edUserName->text(), edNewPass->text());
    return true;
}

void TfrmPass::UpdateEnabled() {
    // The check may be a slow hash: run it only when the current-password text changed.
    const QString current = edCurPass->text();
    if (!checked_ || current != checkedPassword_) {
        currentMatches_ = accounts.isCurrentPassword && accounts.isCurrentPassword(current);
        checkedPassword_ = current;
        checked_ = true;
    }
    for (QWidget* w : {static_cast<QWidget*>(edNewPass), static_cast<QWidget*>(edNewPass2),
                       static_cast<QWidget*>(lbNewPass), static_cast<QWidget*>(lbNewPass2)})
        w->setEnabled(currentMatches_);
    bbOk->setEnabled(!edUserName->text().trimmed().isEmpty() && currentMatches_ &&
                     edNewPass->text() == edNewPass2->text());
}
