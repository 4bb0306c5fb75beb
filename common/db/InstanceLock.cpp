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

// Longer than a starting holder ever takes between making its lock file and locking it: an
// unlocked file that names no holder and has not changed for this long was left by a start that
// died before writing it.
constexpr qint64 kLongestStartSeconds = 10;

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

// The holder a lock file names; none until its first three lines are written whole, with a process
// and a computer: a starting holder creates its file empty, locks it and writes it a moment later.
// A line not ended yet is never read.
std::optional<LockHolder> HolderOf(const QByteArray& content) {
    QList<QByteArray> lines = content.split('\n');
    lines.removeLast(); // what follows the last line's end is still being written
    if (lines.size() < 3) return std::nullopt;
    bool isNumber = false;
    const LockHolder holder{lines[0].toLongLong(&isNumber), QString::fromUtf8(lines[1]), QString::fromUtf8(lines[2]),
                            lines.value(3), lines.value(4)};
    if (!isNumber || holder.pid <= 0 || holder.computer.isEmpty()) return std::nullopt;
    return holder;
}

// Whether the holder is known to be gone: a process of this computer that no longer runs its
// program, or one from before the system last started. A holder on another computer is never
// judged from here.
bool HolderIsGone(const LockHolder& holder) {
    if (holder.computer != ThisComputer()) return false;
    const QByteArray computerId = QSysInfo::machineUniqueId();
    if (!holder.computerId.isEmpty() && !computerId.isEmpty() && holder.computerId != computerId) return false;
    const QByteArray startId = QSysInfo::bootUniqueId();
    if (!holder.startId.isEmpty() && !startId.isEmpty() && holder.startId != startId) return true;
    return !ProcessRuns(holder.pid, holder.program);
}

// Whether a lock file that nobody holds locked was left behind: the holder it names is known to be
// gone, or it names none (empty or half written) and has not changed for longer than a start takes.
// A file changed in the future of this clock counts as new.
bool IsAbandoned(const QByteArray& content, const QDateTime& lastModified) {
    if (const std::optional<LockHolder> holder = HolderOf(content)) return HolderIsGone(*holder);
    return lastModified.isValid() && lastModified.secsTo(QDateTime::currentDateTimeUtc()) > kLongestStartSeconds;
}

// The lock file's content; none when there is none or it cannot be read.
std::optional<QByteArray> ReadLockFile(const QString& lockPath) {
    QFile file(lockPath);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.read(kMostOfALockFile);
}

// Clears a lock file that nobody holds and IsAbandoned says was left behind (after a crash),
// writing nothing: QLockFile takes over a lock only after writing a file of its own for the turn of
// removers, which a full disk refuses. The removal judges the file again under its own lock, so
// that a live holder's file, or one a new holder has put in its place meanwhile, stays. The turn is
// still taken where it can be made, as QLockFile's own clearing removes by name once its turn is
// held; on a full disk neither can make it, and this clearing goes alone. True when the file is
// gone.
bool ClearAbandonedLock(const QString& lockPath) {
    {
        QFile file(lockPath);
        if (!file.open(QIODevice::ReadOnly)) return !file.exists();
        if (!IsAbandoned(file.read(kMostOfALockFile), file.fileTime(QFileDevice::FileModificationTime))) return false;
    }
    QLockFile turn(lockPath + QStringLiteral(".rmlock"));
    if (!turn.tryLock(0) && turn.error() == QLockFile::LockFailedError) return false;
    return RemoveLockFileIf(lockPath, IsAbandoned);
}

// Whether the lock file may go to QLockFile: none is there, or the one there names a holder, or it
// named none and was cleared here. QLockFile's own stale test, run whenever its tryLock finds a
// file, reads a holder from a first line alone and clears by it at once; a file that names no
// holder is judged by this system's rule only, on every disk.
bool ClearedUnlessNamingAHolder(const QString& lockPath) {
    const std::optional<QByteArray> content = ReadLockFile(lockPath);
    return !content || HolderOf(*content) || ClearAbandonedLock(lockPath);
}

// The refusal when another instance holds the file, or may: naming its holder where the lock file
// does; else saying which file to remove, and when that is safe.
SqlError HeldElsewhere(const QString& databasePath, const QString& lockPath) {
    const QString file = QDir::toNativeSeparators(QFileInfo(databasePath).absoluteFilePath());
    const std::optional<QByteArray> content = ReadLockFile(lockPath);
    if (const std::optional<LockHolder> holder = content ? HolderOf(*content) : std::nullopt)
        return SqlError(SQLITE_BUSY, QStringLiteral("Файл %1 открыт в другой копии программы (%2, процесс %3, "
                                                    "компьютер %4).")
                                         .arg(file, holder->program, QString::number(holder->pid), holder->computer));
    return SqlError(SQLITE_BUSY,
                    QStringLiteral("Файл %1 открывается другой копией программы, или ее запуск был прерван: файл "
                                   "блокировки %2 не называет копию программы. Если файл не открыт ни в одной копии "
                                   "программы ни на одном компьютере, повторите попытку через %3 с или удалите файл "
                                   "блокировки.")
                        .arg(file, QDir::toNativeSeparators(lockPath), QString::number(kLongestStartSeconds)));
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
    const QString lockPath = lock->fileName();
    // An instance may keep a database open for days: only a holder that no longer runs makes a
    // lock stale, never its age.
    lock->setStaleLockTime(0);
    bool locked = false;
    int systemError = 0;
    const auto take = [&] {
        locked = lock->tryLock(0);
        systemError = errno;
        return locked;
    };
    bool busy = !ClearedUnlessNamingAHolder(lockPath);
    if (!busy && !take() && lock->error() == QLockFile::LockFailedError)
        busy = !ClearAbandonedLock(lockPath) || (!take() && lock->error() == QLockFile::LockFailedError);
    if (busy) throw HeldElsewhere(databasePath, lockPath);
    if (!locked)
        // A full disk is told as such: freeing room is what lets the file open.
        throw SqlError(IsDiskFullError(systemError) ? SQLITE_FULL : SQLITE_CANTOPEN,
                       QStringLiteral("Не удалось создать файл блокировки %1.")
                           .arg(QDir::toNativeSeparators(LockFilePath(databasePath))));
    m_lock = std::move(lock);
    m_databasePath = QFileInfo(databasePath).absoluteFilePath();
}

void InstanceLock::release() {
    m_lock.reset(); // QLockFile unlocks (and removes its file) when destroyed
    m_databasePath.clear();
}

} // namespace db
