#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace db {

// The calls this system makes to the operating system itself, where Qt offers none: one file
// (Platform.cpp) holds them for every platform, beside the memory of SystemMemory.h.
//
// None of them opens a file that a connection may hold: on Linux closing any descriptor of a file
// drops every POSIX lock the process holds on it, the engine's included.

// What makes a file itself on its volume: every name of one file (hard links, symbolic links,
// other spellings of its folders) gives the same identity. Read from the file system's record of
// the file.
struct FileIdentity {
    quint64 device = 0;
    quint64 file = 0;
    quint64 links = 0; // the names the file has on its volume (hard links)

    bool sameFileAs(const FileIdentity& other) const { return device == other.device && file == other.file; }
};
// None when the file does not exist or cannot be looked at.
std::optional<FileIdentity> IdentityOfFile(const QString& path);

// Gives the file at existing a second name; false when the volume cannot, or newName exists.
bool CreateHardLink(const QString& existing, const QString& newName);
// Moves source to target in one step, replacing a file under target: at every moment target
// names either its former file or source's.
bool ReplaceFile(const QString& source, const QString& target);
// Writes what the system holds of a file's content to the disk; never for a file a connection
// holds (see above).
bool SyncFile(const QString& path);
// Writes a folder's entries (names made, renamed or removed) to the disk.
bool SyncFolder(const QString& folder);

// Whether the process `pid` of this computer still runs `program` (a program's file name, as a lock
// file records it): false when no process has that id any more, or when the id now names another
// program (the system gave it again). A process that exists but cannot be looked into counts as
// running.
bool ProcessRuns(qint64 pid, const QString& program);

// Removes the lock file at path when `abandoned` says so of its content and of when it last changed,
// judged while this process holds the file's own lock, as its holders take it, and only while the
// path still names the file read: a file a holder has locked is left, and so is a file put in its
// place meanwhile by another process. False when nothing was removed.
bool RemoveLockFileIf(const QString& path,
                      const std::function<bool(const QByteArray& content, const QDateTime& lastModified)>& abandoned);

// The processors this process may run on, at least 1: those it is bound to (as `taskset` or a
// container's processor set leaves it), fewer when its control group allows it less of the
// processors' time (a container's quota, rounded up: the smallest set on the way from its group to
// the root); the machine's processors when neither can be read. Threads started for one task are
// counted by this, not by the machine. `root` stands for the file system's root where the control
// groups are read (/proc/self/cgroup, /sys/fs/cgroup): tests give a folder of their own.
int UsableProcessors(const QString& root = {});

} // namespace db
