#include "common/db/DatabaseFile.h"

#include "common/core/FileWriteError.h"
#include "common/db/Connection.h"
#include "common/db/Platform.h"
#include "common/db/SqlError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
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

// How much of a file a copy moves at a time.
constexpr qint64 kCopyChunk = 1 << 20;

// The failure to make the file `made`, which the call just failed on `file` left with errno
// `systemError`: a full volume in the words of a full disk, any other failure with the system's
// reason after the file's name.
SqlError NotMade(const QString& made, const QFileDevice& file, int systemError) {
    const FileWriteError failure = FileWriteFailure(made, file, systemError);
    const QString text = QStringLiteral("Не удалось создать файл ") + Native(made);
    if (failure.diskFull()) return SqlError(SQLITE_FULL, text);
    return SqlError(0, failure.reason().isEmpty() ? text : text + QStringLiteral(": ") + failure.reason());
}

// Copies the file at path to target, a name that is free, with path's permissions; what a failed
// copy made of target goes again.
void CopyFileTo(const QString& path, const QString& target) {
    QFile source(path);
    QFile copy(target);
    // Unbuffered, so that a write that fails fails where the system said why.
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered, kOwnerOnly))
        throw NotMade(target, copy, errno);
    const auto fail = [&](const QFileDevice& on, int systemError) {
        const SqlError failure = NotMade(target, on, systemError);
        copy.close();
        QFile::remove(target);
        throw failure;
    };
    if (!source.open(QIODevice::ReadOnly)) fail(source, errno);
    QByteArray chunk(kCopyChunk, Qt::Uninitialized);
    for (;;) {
        errno = 0;
        const qint64 read = source.read(chunk.data(), kCopyChunk);
        if (read < 0) fail(source, errno ? errno : EIO);
        if (read == 0) break;
        errno = 0;
        if (copy.write(chunk.constData(), read) != read) fail(copy, errno ? errno : EIO);
    }
    copy.close();
    // Short of them the copy stays the owner's alone, which keeps nothing from anyone.
    CopyPermissions(path, target);
}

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

void ReplaceKeepingBackup(const QString& path, const QString& replacement, const QString& backup,
                          const std::function<void()>& afterStep) {
    const auto stepDone = [&] {
        if (afterStep) afterStep();
    };
    // What a connection still open on the file wrote after the swap would be lost, or would damage
    // the new file through the old one's journal; such a connection cannot be closed from here
    // (its thread or its statements' owners still use it).
    if (QString refusal = OpenInProgramRefusal(path); !refusal.isEmpty()) throw SqlError(0, refusal);
    if (QFileInfo::exists(backup)) {
        if (!QFile::remove(backup))
            throw SqlError(0, QStringLiteral("Не удалось удалить файл ") + Native(backup));
        stepDone();
    }
    if (!CreateHardLink(path, backup)) CopyFileTo(path, backup);
    stepDone();
    // The copy's content reaches the disk before its name does.
    if (!SyncFile(replacement) || !ReplaceFile(replacement, path)) {
        // A second name of the database would keep it from being opened.
        if (IsSameFile(backup, path)) QFile::remove(backup);
        throw SqlError(
            0,
            QStringLiteral("Не удалось переименовать файл %1 в %2").arg(Native(replacement), Native(path)));
    }
    stepDone();
    SyncFolder(QFileInfo(path).absolutePath());
}

void RemoveReplacementLeftovers(const QString& path, const QString& backup) {
    RemoveDatabaseFiles(path + kTemporaryFileSuffix);
    if (IsSameFile(backup, path)) QFile::remove(backup);
}

} // namespace db
