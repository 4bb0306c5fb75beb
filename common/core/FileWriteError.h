#pragma once

#include <QString>

#include <stdexcept>

class QFileDevice;

// A file this system writes itself (an export, a lock file) that could not be written: the file,
// the system's reason, and whether the volume was full, which is what a user can act on (the
// message box then leads with the same words as a full disk under a database).
class FileWriteError : public std::runtime_error {
public:
    FileWriteError(const QString& path, const QString& reason, bool diskFull);

    // "Не удалось записать файл" and the file; unless the volume is full, the reason after it.
    QString message() const;
    const QString& path() const { return m_path; }
    // The system's reason, also on a full volume.
    const QString& reason() const { return m_reason; }
    bool diskFull() const { return m_diskFull; }
    // The same failure told of `path`: the file the user chose, written under a temporary name.
    FileWriteError named(const QString& path) const { return FileWriteError(path, m_reason, m_diskFull); }

private:
    QString m_path;
    QString m_reason;
    bool m_diskFull;
};

// Whether a system error code (errno) says that the volume has no room left: no free space, or
// the user's quota used up.
bool IsDiskFullError(int systemError);

// The failure of the last call on `file` (open, write, flush or commit), which writes `path`: made
// right after the call failed, with the errno it left (`systemError`).
FileWriteError FileWriteFailure(const QString& path, const QFileDevice& file, int systemError);
