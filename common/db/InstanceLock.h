#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace db {

// Keeps a database file to one running instance of the programs: a lock file beside it
// (kLockSuffix after the database's own name, symbolic links followed) that records the process,
// computer and program holding it. Another instance, of either program, is refused; a lock left
// behind by a process of this computer that no longer runs (after a crash) is taken over, also on
// a full disk (clearing it writes nothing). A lock is cleared only when its holder is known to be
// gone: a lock file still being written by a starting holder, or one of another computer, stays.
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
