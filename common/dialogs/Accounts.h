#pragma once

#include "common/dialogs/PasswordAccounts.h"

#include <QString>

class TDatabaseModule;

namespace db {
class TDataSet;
}

// The two accounts of a project database (administrator and restricted user), as the columns
// sAdmin, sAdmPass, sUser and sUserPass of ProjectData keep them.
//
// Stored forms:
//  - a name: "@&%" followed by ScrambleText of the name (at most 20 characters);
//  - a password: kPasswordHashMarker followed by a salted slow hash (crypto_pwhash_str);
//  - older databases: "@&%" + scrambled clear text, or the clear text without a marker. Both
//    are still read, and are replaced by the forms above when the account is next saved.

inline const QString kScrambleMarker = QStringLiteral("@&%");
inline const QString kPasswordHashMarker = QStringLiteral("$pw$");
// Names and passwords are cut to this many characters before they are stored.
inline constexpr int kAccountTextLength = 20;

// The value a stored account text stands for: a scrambled text unscrambled (only the 20
// characters after the marker), a password hash kept as it is, anything else unchanged. This is
// the form the globals AdminName, AdminPassword, UserName and UserPassword hold.
QString DecodeAccountText(const QString& stored);
QString EncodeAccountName(const QString& name);
// A new salted hash of the password (cut to 20 characters), behind kPasswordHashMarker.
QString HashPassword(const QString& password);
// How much work a new hash takes: the program keeps libsodium's interactive limits; tests that
// log in many times take the least. A stored hash carries its own limits, so it verifies
// whichever is chosen now.
enum class PasswordHashWork { Interactive, Least };
void SetPasswordHashWork(PasswordHashWork work);
bool IsPasswordHash(const QString& held);
// Whether typed is the password held (a hash is verified, an older clear password compared
// exactly).
bool PasswordMatches(const QString& held, const QString& typed);

enum class LoginKind { Administrator, User, Refused };

// The pair compared with the open database's accounts (exact, case-sensitive): the
// administrator first, then the restricted user, when it has a name.
LoginKind CheckLogin(const QString& name, const QString& password);

// The login dialog's OK: checks the pair; on success remembers the name in DefUserName and writes
// it to the settings value DefUser. A refused pair changes nothing. Who may then write is settled
// in the data module by the caller (TDatabaseModule::SettleAccount).
LoginKind Login(const QString& name, const QString& password);

// The password dialog's reference: the held form of the password of the account the module has
// settled (the user's for the restricted user, the administrator's otherwise), for PasswordMatches.
QString ReferencePassword(const TDatabaseModule& module);

// Whether the logged-in account may change an account's pair: only an account that may write
// (RestrictedMode unset), which is the administrator.
bool CanChangeAccounts();

// Stores one account's pair in the ProjectData row of the open dataset (edit, set, post) in
// the new forms and updates the globals. Refused (false, nothing written) while RestrictedMode
// is set. A database error throws db::SqlError.
bool StoreAccount(db::TDataSet& projectData, bool administrator, const QString& name,
                  const QString& password);
// The same store without the check: the opening's own write of a new project's administrator,
// made before anybody is logged in (db::WritesLifted).
bool WriteAccount(db::TDataSet& projectData, bool administrator, const QString& name, const QString& password);

// The password dialog's link to the accounts of the module's open database: the names, the
// check of the logged-in account's password, and the store into its ProjectData row (refused
// with a message in the restricted mode; a database error is shown).
PasswordAccounts PasswordDialogAccounts(TDatabaseModule& module);
