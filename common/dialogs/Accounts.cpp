/*
 * Turns the account texts of a project database into a held form, checks logins against it and
 * writes new pairs back. DecodeAccountText yields that form, CheckLogin compares a typed pair with
 * the globals AdminName, AdminPassword, UserName and UserPassword, and Login adds the remembered
 * name. WriteAccount posts the row first and then sets the same globals, so later logins see the
 * new pair without reopening the database. PasswordDialogAccounts wraps these functions in
 * callbacks for the password dialog.
 */
#include "common/dialogs/Accounts.h"

#include "common/core/Scramble.h"
#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/dialogs/DatabaseModule.h"
#include "common/dialogs/DatabaseSession.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/ErrorMessage.h"

#include <QSettings>

#include <atomic>

#include <sodium.h>

namespace {

bool sodiumReady() {
    // sodium_init returns 0 at first, 1 when already initialized and -1 on failure, so only a
    // negative result counts. The static runs it once, even with several threads calling.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Set from the GUI thread, read by the password dialog's checking thread as well.
std::atomic<PasswordHashWork> hashWork{PasswordHashWork::Interactive};

} // namespace

void SetPasswordHashWork(PasswordHashWork work) {
    hashWork = work;
}

QString DecodeAccountText(const QString& stored) {
    // Skips the 3 characters of the marker and reads at most 20 after it. A password hash starts
    // with another marker and falls through unchanged.
    if (stored.startsWith(kScrambleMarker))
        return ScrambleText(stored.mid(kScrambleMarker.size(), kAccountTextLength));
    return stored;
}

QString EncodeAccountName(const QString& name) {
    // DecodeAccountText undoes this with the same ScrambleText call, so that function must remain
    // its own inverse.
    return kScrambleMarker + ScrambleText(name.left(kAccountTextLength));
}

QString HashPassword(const QString& password) {
    if (!sodiumReady()) throw db::SqlError(0, QStringLiteral("Не удалось инициализировать libsodium"));
    // The cut counts UTF-16 units, not bytes: 20 Cyrillic letters become 40 bytes of UTF-8.
    const QByteArray clear = password.left(kAccountTextLength).toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    // The interactive limits keep a login well under a second.
    const bool least = hashWork == PasswordHashWork::Least;
    const unsigned long long opsLimit =
        least ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t memLimit = least ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    // Each call draws a new salt, so two hashes of one password differ; compare with
    // PasswordMatches, never with ==.
    if (crypto_pwhash_str(hash, clear.constData(), quint64(clear.size()), opsLimit, memLimit) != 0)
        throw db::SqlError(0, QStringLiteral("Недостаточно памяти для хеширования пароля"));
    return kPasswordHashMarker + QString::fromLatin1(hash);
}

bool IsPasswordHash(const QString& held) {
    return held.startsWith(kPasswordHashMarker);
}

bool PasswordMatches(const QString& held, const QString& typed) {
    if (!IsPasswordHash(held)) return held == typed;
    // A typed text longer than a stored password can never match it.
    if (typed.size() > kAccountTextLength || !sodiumReady()) return false;
    // The hash string is plain ASCII, so Latin-1 gives back exactly the bytes HashPassword stored
    // after its marker.
    const QByteArray hash = held.mid(kPasswordHashMarker.size()).toLatin1();
    const QByteArray clear = typed.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), clear.constData(), quint64(clear.size())) == 0;
}

LoginKind CheckLogin(const QString& name, const QString& password) {
    // The name is compared first, so the slow verification runs only for a matching name. If both
    // accounts share a name, a password that fails here is still tried as the user's.
    if (name == AdminName && PasswordMatches(AdminPassword, password)) return LoginKind::Administrator;
    // A restricted account without a name is no account (a new database has none): an empty
    // name and password must not let anyone in.
    if (!UserName.trimmed().isEmpty() && name == UserName && PasswordMatches(UserPassword, password))
        return LoginKind::User;
    return LoginKind::Refused;
}

LoginKind Login(const QString& name, const QString& password) {
    const LoginKind kind = CheckLogin(name, password);
    if (kind == LoginKind::Refused) return kind;
    DefUserName = name;
    OpenProgramSettings()->setValue(QString::fromLatin1(kDefUserValue), name);
    return kind;
}

QString ReferencePassword(const TDatabaseModule& module) {
    return module.Account() == ProjectAccount::Restricted ? UserPassword : AdminPassword;
}

bool CanChangeAccounts() {
    return !RestrictedMode();
}

bool StoreAccount(db::TDataSet& projectData, bool administrator, const QString& name,
                  const QString& password) {
    return CanChangeAccounts() && WriteAccount(projectData, administrator, name, password);
}

bool WriteAccount(db::TDataSet& projectData, bool administrator, const QString& name, const QString& password) {
    const QString clearName = name.left(kAccountTextLength);
    // Hashing comes before edit(), so a hash that throws leaves the row out of edit mode.
    const QString hashed = HashPassword(password);
    if (!projectData.isEditing()) projectData.edit();
    projectData.fieldByName(administrator ? QStringLiteral("sAdmin") : QStringLiteral("sUser"))
        ->setValue(EncodeAccountName(clearName));
    projectData.fieldByName(administrator ? QStringLiteral("sAdmPass") : QStringLiteral("sUserPass"))
        ->setValue(hashed);
    // The globals change only once the post is done; after a failed one the old pair still logs
    // in.
    if (projectData.post() != db::TDataSet::Outcome::Done) return false;
    (administrator ? AdminName : UserName) = clearName;
    (administrator ? AdminPassword : UserPassword) = hashed;
    return true;
}

PasswordAccounts PasswordDialogAccounts(TDatabaseModule& module) {
    PasswordAccounts accounts;
    accounts.accountName = [](bool admin) { return admin ? AdminName : UserName; };
    accounts.currentPasswordCheck = [&module] {
        // The check holds its own copy of the password, so it touches neither the module nor the
        // globals while it runs in the dialog's checking thread.
        return PasswordAccounts::PasswordCheck(
            [held = ReferencePassword(module)](const QString& typed) { return PasswordMatches(held, typed); });
    };
    // The module is captured by reference and must outlive the returned callbacks.
    accounts.storePair = [&module](bool admin, const QString& name, const QString& password) {
        if (!CanChangeAccounts()) {
            AppMessageBox(QStringLiteral("Пользователь с ограниченными правами не может изменять "
                                         "учетные записи"),
                          AppMsg::Error);
            return false;
        }
        db::TDataSet* project = module.ProjectDataSet();
        if (!project) return false;
        // A database error while the row is posted is shown; nothing escapes into the event loop.
        try {
            return StoreAccount(*project, admin, name, password);
        } catch (const std::exception& error) {
            ShowError(error);
            return false;
        }
    };
    return accounts;
}
