#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// "Смена пароля": changes the name and password of one account of the open database. The program
// tells the dialog the account's name, how to check the current password (the password of the
// account that is logged in, whichever account is being changed) and how to store the new pair.
class TfrmPass : public QDialog {
    Q_OBJECT
public:
    struct Accounts {
        std::function<QString(bool admin)> accountName;
        std::function<bool(const QString& password)> isCurrentPassword;
        std::function<void(bool admin, const QString& name, const QString& password)> storePair;
    };

    explicit TfrmPass(QWidget* parent = nullptr);

    // Set once by the program at start-up.
    Accounts accounts;

    // Changes the administrator's pair (true) or the restricted user's (false). Returns true when
    // the user confirmed and the pair was handed to accounts.storePair.
    bool Execute(bool admin);

    QLineEdit* edUserName = nullptr;
    QLineEdit* edCurPass = nullptr;
    QLineEdit* edNewPass = nullptr;
    QLineEdit* edNewPass2 = nullptr;
    QLabel* lbNewPass = nullptr;
    QLabel* lbNewPass2 = nullptr;
    QPushButton* bbOk = nullptr;

private:
    // New-password fields only after the current password was given; OK only with a name, the
    // current password and two equal new passwords.
    void UpdateEnabled();

    // The last current-password text checked and the outcome.
    QString checkedPassword_;
    bool checked_ = false;
    bool currentMatches_ = false;
};

extern TfrmPass* frmPass;
