#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace db {

// Keeps a database file to one running instance of the programs: a lock file beside it
// (kLockSuffix after the database's own name, symbolic links followed) that records the process,
// computer and program holding it. Another instance, of either program, is refused. A starting
// holder makes its file, locks it (the file's own lock, which it keeps while it runs) and only then
// writes it; a lock file is cleared only when nobody holds it locked and either the holder it names
// is known to be gone (a process of this computer that no longer runs, after a crash) or it names
// none (empty or half written) and has not changed for longer than a start takes. This rule alone
// decides, on every disk: a file that names no holder is never left to QLockFile's own stale test,
// which would read a holder from its first line. A file whose holder runs, or is on another
// computer, stays however old; so does a file that names none while it is new, and the refusal then
// says which file to remove and when that is safe. Clearing writes nothing, so a crashed holder's
// lock is taken over on a full disk too.
// Connections of the holding process (its workers) are not affected: the lock is the program's,
// not a connection's.
// A second name of the file made by a hard link would have a lock of its own: the opening
// refuses such a file (CheckSingleName).
class InstanceLock {
public:
    InstanceLock();
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    static inline const QString kLockSuffix = QStringLiteral(".lock");
    static QString LockFilePath(const QString& databasePath);

    // Locks databasePath for this process, releasing any other file held. Throws SqlError:
    // SQLITE_BUSY naming the holder when another instance has the file open, SQLITE_FULL when the
    // disk has no room for the lock file, SQLITE_CANTOPEN when it cannot be written otherwise.
    // Holding the same file already changes nothing.
    void acquire(const QString& databasePath);
    void release();
    bool isHeld() const { return m_lock != nullptr; }
    // Whether this lock holds databasePath: the same file under any of its names.
    bool holds(const QString& databasePath) const;

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_databasePath; // absolute, as acquired
};

} // namespace db
