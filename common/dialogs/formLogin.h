#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The login: a user name and a password. The dialog only asks; the program compares the pair with
// the accounts of the open database.
class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    // caption: the program's own ("Вход в программу", "Вход в базу данных").
    explicit TfrmLogin(const QString& caption, QWidget* parent = nullptr);

    QLineEdit* edUser = nullptr;
    QLineEdit* edPassword = nullptr;
    QPushButton* bbOk = nullptr;
    QPushButton* bbCancel = nullptr;

    // Puts `userName` into the name field when it differs, empties the password field, and gives
    // it the focus when the name field is not empty.
    void Prepare(const QString& userName);
};

extern TfrmLogin* frmLogin;
