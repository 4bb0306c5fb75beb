#pragma once

#include <QLockFile>
#include <QString>
#include <QTemporaryFile>

#include <memory>

namespace excel {

// The temporary file an export writes beside its target and renames into place once the
// workbook is complete: "~" + the target's name + "." + six letters or digits + ".tmp", private to
// its owner, and marked in use by a lock file beside it ("….tmp.lock") for as long as it lives.
// The .xls writer keeps its sheet stream in one beside the file it writes, so that the stream
// takes room where the workbook goes, not in the system's temporary folder.
//
// A run killed part-way leaves its file (and its lock, naming a process that is gone) behind. When
// the next export into the folder starts, such leftovers go: only files of that name that are
// this user's, private as a new one is, and not in use by a running export of any process. A
// user's own file, even of that name, is never taken for one.
class ExportTemporary {
public:
    // Creates the file beside `target` (closed, empty) and removes the folder's leftovers. Throws
    // FileWriteError naming `target` when the volume is full, ExcelError when the file cannot be
    // created for another reason.
    explicit ExportTemporary(const QString& target);
    // Removes the file unless it was renamed into place, then its mark of use.
    ~ExportTemporary();
    ExportTemporary(const ExportTemporary&) = delete;
    ExportTemporary& operator=(const ExportTemporary&) = delete;

    QString fileName() const { return m_file->fileName(); }
    // The file has been renamed into place: nothing is left to remove.
    void Kept() { m_file->setAutoRemove(false); }

private:
    void RemoveLeftovers() const;

    std::unique_ptr<QTemporaryFile> m_file;
    std::unique_ptr<QLockFile> m_inUse;
};

} // namespace excel
