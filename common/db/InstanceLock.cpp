#include "common/db/InstanceLock.h"

#include "common/core/FileWriteError.h"
#include "common/db/DatabaseFile.h"
#include "common/db/SqlError.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <cerrno>

#include <sqlite3.h>

namespace db {

namespace {

QString HolderText(const QLockFile& lock) {
    qint64 pid = 0;
    QString host;
    QString program;
    if (!lock.getLockInfo(&pid, &host, &program)) return QString();
    return QStringLiteral(" (%1, процесс %2, компьютер %3)").arg(program, QString::number(pid), host);
}

// Clears the lock of a holder that no longer runs, writing nothing. QLockFile takes over such a
// lock only after writing a lock file of its own for the removal, which a full disk refuses, and
// would then name the process that is gone. A running holder keeps its lock file open and locked,
// so the removal, which first takes that lock itself, never clears it; a holder on another
// computer is never judged from here.
bool ClearAbandonedLock(QLockFile& lock) {
    qint64 pid = 0;
    QString host;
    QString program;
    if (lock.getLockInfo(&pid, &host, &program) && !host.isEmpty() && host != QSysInfo::machineHostName())
        return false;
    return lock.removeStaleLockFile();
}

} // namespace

InstanceLock::InstanceLock() = default;

InstanceLock::~InstanceLock() {
    release();
}

QString InstanceLock::LockFilePath(const QString& databasePath) {
    // Beside the file itself: a link to it, or a linked folder on the way, must find the same lock.
    return ResolvedFilePath(databasePath) + kLockSuffix;
}

bool InstanceLock::holds(const QString& databasePath) const {
    return m_lock && (ResolvedFilePath(databasePath) == ResolvedFilePath(m_databasePath) ||
                      IsSameFile(databasePath, m_databasePath));
}

void InstanceLock::acquire(const QString& databasePath) {
    if (holds(databasePath)) return;
    release();
    auto lock = std::make_unique<QLockFile>(LockFilePath(databasePath));
    // An instance may keep a database open for days: only a holder that no longer runs makes a
    // lock stale, never its age.
    lock->setStaleLockTime(0);
    bool locked = lock->tryLock(0);
    int systemError = errno;
    if (!locked && lock->error() == QLockFile::LockFailedError && ClearAbandonedLock(*lock)) {
        locked = lock->tryLock(0);
        systemError = errno;
    }
    if (!locked) {
        const QString file = QDir::toNativeSeparators(QFileInfo(databasePath).absoluteFilePath());
        if (lock->error() == QLockFile::LockFailedError)
            throw SqlError(
                SQLITE_BUSY,
                QStringLiteral("Файл %1 открыт в другой копии программы%2.").arg(file, HolderText(*lock)));
        // A full disk is told as such: freeing room is what lets the file open.
        throw SqlError(IsDiskFullError(systemError) ? SQLITE_FULL : SQLITE_CANTOPEN,
                       QStringLiteral("Не удалось создать файл блокировки %1.")
                           .arg(QDir::toNativeSeparators(LockFilePath(databasePath))));
    }
    m_lock = std::move(lock);
    m_databasePath = QFileInfo(databasePath).absoluteFilePath();
}

void InstanceLock::release() {
    m_lock.reset(); // QLockFile unlocks (and removes its file) when destroyed
    m_databasePath.clear();
}

} // namespace db
