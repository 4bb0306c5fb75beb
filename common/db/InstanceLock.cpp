#include "common/db/InstanceLock.h"

#include "common/core/FileWriteError.h"
#include "common/db/DatabaseFile.h"
#include "common/db/Platform.h"
#include "common/db/SqlError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <cerrno>
#include <optional>

#include <sqlite3.h>

namespace db {

namespace {

// More than a lock file ever holds: its holder's few lines.
constexpr qint64 kMostOfALockFile = 4096;

QString HolderText(const QLockFile& lock) {
    qint64 pid = 0;
    QString host;
    QString program;
    if (!lock.getLockInfo(&pid, &host, &program)) return QString();
    return QStringLiteral(" (%1, процесс %2, компьютер %3)").arg(program, QString::number(pid), host);
}

// The name QLockFile records for this computer.
QString ThisComputer() {
#if defined(Q_OS_WIN)
    return qEnvironmentVariable("COMPUTERNAME");
#else
    return QSysInfo::machineHostName();
#endif
}

// What a lock file says of its holder: a line each for its process, its program's file name, its
// computer's name, the computer's id and the id of the system's start (the last two may be empty).
struct LockHolder {
    qint64 pid = 0;
    QString program;
    QString computer;
    QByteArray computerId;
    QByteArray startId;
};

// The holder a lock file names; none until its first three lines are written whole: a starting
// holder creates its file empty and writes it a moment later. A line not ended yet is never read.
std::optional<LockHolder> HolderOf(const QByteArray& content) {
    QList<QByteArray> lines = content.split('\n');
    lines.removeLast(); // what follows the last line's end is still being written
    if (lines.size() < 3) return std::nullopt;
    bool isNumber = false;
    const LockHolder holder{lines[0].toLongLong(&isNumber), QString::fromUtf8(lines[1]), QString::fromUtf8(lines[2]),
                            lines.value(3), lines.value(4)};
    if (!isNumber || holder.pid <= 0) return std::nullopt;
    return holder;
}

// Whether the holder a lock file names is known to be gone: a process of this computer that no
// longer runs its program, or one from before the system last started. A holder on another
// computer, or one not written yet, is never judged from here.
bool HolderIsGone(const QByteArray& content) {
    const std::optional<LockHolder> holder = HolderOf(content);
    if (!holder || holder->computer != ThisComputer()) return false;
    const QByteArray computerId = QSysInfo::machineUniqueId();
    if (!holder->computerId.isEmpty() && !computerId.isEmpty() && holder->computerId != computerId) return false;
    const QByteArray startId = QSysInfo::bootUniqueId();
    if (!holder->startId.isEmpty() && !startId.isEmpty() && holder->startId != startId) return true;
    return !ProcessRuns(holder->pid, holder->program);
}

// Clears the lock file of a holder that is gone (after a crash), writing nothing: QLockFile takes
// over such a lock only after writing a file of its own for the turn of removers, which a full disk
// refuses. The removal judges the holder again under the file's own lock, so that a file a new
// holder has put in its place meanwhile stays. The turn is still taken where it can be made, as
// QLockFile's own clearing removes by name once its turn is held; on a full disk neither can make
// it, and this clearing goes alone. True when the file is gone.
bool ClearAbandonedLock(const QString& lockPath) {
    {
        QFile file(lockPath);
        if (!file.open(QIODevice::ReadOnly)) return !file.exists();
        if (!HolderIsGone(file.read(kMostOfALockFile))) return false;
    }
    QLockFile turn(lockPath + QStringLiteral(".rmlock"));
    if (!turn.tryLock(0) && turn.error() == QLockFile::LockFailedError) return false;
    return RemoveLockFileIf(lockPath, HolderIsGone);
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
    if (!locked && lock->error() == QLockFile::LockFailedError && ClearAbandonedLock(lock->fileName())) {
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
