#pragma once

#include <QString>

#include <functional>

// What the password dialog needs of the accounts it changes: the names, the check of the
// current password and the store of a new pair. A plain header, so that code that only fills
// these in (or only reads the accounts) sees no dialog.
struct PasswordAccounts {
    // Whether a typed text is the current password. It holds copies of all it reads, since it
    // runs on a worker thread.
    using PasswordCheck = std::function<bool(const QString& typed)>;

    std::function<QString(bool admin)> accountName;
    // The check of the current password, taken each time the dialog opens.
    std::function<PasswordCheck()> currentPasswordCheck;
    // Stores the pair; false when it was refused or failed (the user was told why): the
    // dialog then stays open.
    std::function<bool(bool admin, const QString& name, const QString& password)> storePair;
};
