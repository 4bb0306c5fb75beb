#pragma once

#include "common/dialogs/PasswordAccounts.h"

#include <QDialog>
#include <QFutureWatcher>

class QLabel;
class QLineEdit;
class QPushButton;

// "Смена пароля": changes the name and password of one account of the open database. The program
// tells the dialog the account's name, how to check the current password (the password of the
// account that is logged in, whichever account is being changed) and how to store the new pair.
// A password check may be a slow hash: it runs on a worker thread, one at a time, never once per
// keystroke on the user's thread.
class TfrmPass : public QDialog {
    Q_OBJECT
public:
    using PasswordCheck = PasswordAccounts::PasswordCheck;
    using Accounts = PasswordAccounts;

    explicit TfrmPass(QWidget* parent = nullptr);

    // Set once by the program at start-up.
    Accounts accounts;

    // Changes the administrator's pair (true) or the restricted user's (false). Returns true when
    // the user confirmed and accounts.storePair stored the pair.
    bool Execute(bool admin);
    // While the current password is being checked (it counts as wrong meanwhile).
    bool IsCheckingPassword() const { return m_checkPending; }

    QLineEdit* edUserName = nullptr;
    QLineEdit* edCurPass = nullptr;
    QLineEdit* edNewPass = nullptr;
    QLineEdit* edNewPass2 = nullptr;
    QLabel* lbNewPass = nullptr;
    QLabel* lbNewPass2 = nullptr;
    QPushButton* bbOk = nullptr;

protected:
    void accept() override;

private:
    // New-password fields only after the current password was given; OK only with a name, the
    // current password and two equal new passwords.
    void UpdateEnabled();
    // The current-password text changed: it counts as wrong until its check comes back.
    void checkCurrentPassword();
    void startCheck();
    void checkFinished();

    bool m_admin = true;
    PasswordCheck m_check;
    QFutureWatcher<bool> m_checking;
    QString m_checkedText;  // the text the running check was given
    int m_checkedRound = 0; // and the opening of the dialog it belongs to
    int m_round = 0;
    bool m_checkPending = false;
    bool m_currentMatches = false;
};

extern TfrmPass* frmPass;
