/*
 * Changes an account's name and password once the current password has been confirmed. Each edit
 * of the current password withdraws the earlier confirmation and leads through startCheck to a
 * worker thread. The result returns through m_checking to checkFinished, which accepts it only for
 * the text and opening it was started for. UpdateEnabled turns that state into enabled fields and
 * an enabled OK. The callbacks in accounts must be set before Execute.
 */
#include "common/dialogs/formPass.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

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

    // The current password is connected separately because its change needs a new check, not just
    // a refresh of the buttons.
    for (QLineEdit* field : {edUserName, edNewPass, edNewPass2})
        connect(field, &QLineEdit::textChanged, this, &TfrmPass::UpdateEnabled);
    connect(edCurPass, &QLineEdit::textChanged, this, &TfrmPass::checkCurrentPassword);
    connect(&m_checking, &QFutureWatcherBase::finished, this, &TfrmPass::checkFinished);
}

bool TfrmPass::Execute(bool admin) {
    m_admin = admin;
    m_check = accounts.currentPasswordCheck ? accounts.currentPasswordCheck() : PasswordCheck();
    // A check left running from an earlier opening carries the old number and is discarded, even
    // if its text is the same. The number and m_check must be set before the fields are cleared,
    // because clearing can already start a check.
    ++m_round;
    for (QLineEdit* field : {edCurPass, edNewPass, edNewPass2})
        field->clear();
    edUserName->setText(accounts.accountName ? accounts.accountName(admin) : QString());
    // The call is explicit because clearing an already empty field emits no signal. If the
    // clearing did start a check, m_checkPending prevents a second one.
    checkCurrentPassword(); // an empty current password may be the right one
    edCurPass->setFocus();
    return exec() == QDialog::Accepted;
}

void TfrmPass::accept() {
    if (!bbOk->isEnabled()) return;
    // When storePair returns false the dialog stays open with the entered text intact.
    if (accounts.storePair && !accounts.storePair(m_admin, edUserName->text(), edNewPass->text())) return;
    QDialog::accept();
}

void TfrmPass::checkCurrentPassword() {
    m_currentMatches = false;
    UpdateEnabled();
    // One check at a time: when it comes back for an older text, the latest text is checked.
    if (!m_checkPending) startCheck();
}

void TfrmPass::startCheck() {
    // Without a check function nothing is pending, the current password never counts as right and
    // OK stays disabled.
    m_checkPending = bool(m_check);
    if (!m_check) return;
    m_checkedText = edCurPass->text();
    m_checkedRound = m_round;
    // The worker gets its own copies of the function and the text, so typing on does not disturb
    // it. m_check must not touch widgets, as it runs outside the user interface thread.
    m_checking.setFuture(QtConcurrent::run(m_check, m_checkedText));
}

// If "a" is being checked while the user types on to "abc", the result for "a" is dropped and one
// check of "abc" follows; "ab" is never checked.
void TfrmPass::checkFinished() {
    if (m_checkedText != edCurPass->text() || m_checkedRound != m_round) return startCheck();
    m_checkPending = false;
    m_currentMatches = m_checking.result();
    UpdateEnabled();
}

void TfrmPass::UpdateEnabled() {
    for (QWidget* w : {static_cast<QWidget*>(edNewPass), static_cast<QWidget*>(edNewPass2),
                       static_cast<QWidget*>(lbNewPass), static_cast<QWidget*>(lbNewPass2)})
        w->setEnabled(m_currentMatches);
    bbOk->setEnabled(!edUserName->text().trimmed().isEmpty() && m_currentMatches &&
                     edNewPass->text() == edNewPass2->text());
}
