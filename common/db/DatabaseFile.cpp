#include "common/db/DatabaseFile.h"

#include "common/db/Connection.h"
#include "common/db/Platform.h"
#include "common/db/SqlError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>
#include <sqlite3.h>

namespace db {

namespace {

std::mutex writableTestMutex;
WritableTest& CurrentWritableTest() {
    static WritableTest test;
    return test;
}

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// The bits a file's mode keeps; the "user" flags only say what this process may do.
constexpr QFileDevice::Permissions kModeBits =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
    QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther |
    QFileDevice::ExeOther;

} // namespace

WritableTest SetWritableTest(WritableTest test) {
    std::lock_guard lock(writableTestMutex);
    std::swap(CurrentWritableTest(), test);
    return test;
}

bool IsWritable(const QString& path) {
    WritableTest test;
    {
        std::lock_guard lock(writableTestMutex);
        test = CurrentWritableTest();
    }
    return test ? test(path) : QFileInfo(path).isWritable();
}

FileAccess CheckDatabaseFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        throw SqlError(SQLITE_CANTOPEN, QStringLiteral("Файл не найден: %1").arg(Native(path)));
    if (!info.isFile()) throw SqlError(SQLITE_CANTOPEN, QStringLiteral("Это не файл: %1").arg(Native(path)));
    if (info.size() == 0) throw SqlError(SQLITE_NOTADB, QStringLiteral("Файл пуст: %1").arg(Native(path)));
    const QString folder = info.absolutePath();
    if (!IsWritable(folder))
        throw SqlError(SQLITE_READONLY_DIRECTORY,
                       QStringLiteral("Нет права записи в папку %1").arg(Native(folder)));
    return IsWritable(info.absoluteFilePath()) ? FileAccess::ReadWrite : FileAccess::ReadOnly;
}

void CheckSingleName(const QString& path) {
    const std::optional<FileIdentity> identity = IdentityOfFile(path);
    if (!identity || identity->links <= 1) return;
    throw SqlError(0, QStringLiteral("У файла %1 есть другие имена (жесткие ссылки: %2). Под другим именем его "
                                     "могла бы открыть другая копия программы, и часть записанного "
                                     "пропала бы. Откройте копию этого файла.")
                          .arg(Native(QFileInfo(path).absoluteFilePath()))
                          .arg(identity->links));
}

bool IsSameFile(const QString& a, const QString& b) {
    const std::optional<FileIdentity> left = IdentityOfFile(a);
    const std::optional<FileIdentity> right = IdentityOfFile(b);
    return left && right && left->sameFileAs(*right);
}

QString ResolvedFilePath(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

bool CreatePrivateFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly)) return false;
    file.close();
    // The umask may have taken bits away; the owner must be able to write the copy.
    return QFile::setPermissions(path, kOwnerOnly);
}

bool CopyPermissions(const QString& source, const QString& target) {
    const QFileInfo info(source);
    if (!info.exists()) return false;
    return QFile::setPermissions(target, info.permissions() & kModeBits);
}

void RemoveDatabaseFiles(const QString& path) {
    QFile::remove(path);
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

QString OpenInProgramRefusal(const QString& path) {
    if (!IsOpenDatabaseFile(path)) return {};
    return QStringLiteral("Файл %1 еще открыт в программе (не завершена другая работа с базой данных); "
                          "база данных не изменена.")
        .arg(Native(path));
}

bool ReplaceKeepingBackup(const QString& path, const QString& replacement, const QString& backup,
                          QString* failure, const std::function<void()>& afterStep) {
    const auto stepDone = [&] {
        if (afterStep) afterStep();
    };
    // What a connection still open on the file wrote after the swap would be lost, or would damage
    // the new file through the old one's journal; such a connection cannot be closed from here
    // (its thread or its statements' owners still use it).
    if (QString refusal = OpenInProgramRefusal(path); !refusal.isEmpty()) {
        *failure = std::move(refusal);
        return false;
    }
    if (QFileInfo::exists(backup)) {
        if (!QFile::remove(backup)) {
            *failure = QStringLiteral("Не удалось удалить файл ") + Native(backup);
            return false;
        }
        stepDone();
    }
    if (!CreateHardLink(path, backup) && !QFile::copy(path, backup)) {
        *failure = QStringLiteral("Не удалось создать файл ") + Native(backup);
        return false;
    }
    stepDone();
    // The copy's content reaches the disk before its name does.
    if (!SyncFile(replacement) || !ReplaceFile(replacement, path)) {
        *failure = QStringLiteral("Не удалось переименовать файл %1 в %2").arg(Native(replacement), Native(path));
        // A second name of the database would keep it from being opened.
        if (IsSameFile(backup, path)) QFile::remove(backup);
        return false;
    }
    stepDone();
    SyncFolder(QFileInfo(path).absolutePath());
    return true;
}

void RemoveReplacementLeftovers(const QString& path, const QString& backup) {
    RemoveDatabaseFiles(path + kTemporaryFileSuffix);
    if (IsSameFile(backup, path)) QFile::remove(backup);
}

} // namespace db
