#pragma once

#include <QString>

#include <functional>

namespace db {

// What a database file allows before a connection opens it, and the permissions its copies keep.
// Nothing here reads a file's content: on Linux, closing any descriptor of a file drops every
// POSIX lock the process holds on it, SQLite's included, so a file that a connection may hold
// is only ever looked at through the file system's record of it.

enum class FileAccess {
    ReadWrite,
    ReadOnly, // the user may not write the file: it opens read-only
};

// How an existing database file can be opened. Throws SqlError naming the cause when it cannot:
//   the file is missing or is no file               SQLITE_CANTOPEN
//   the file is empty (opening would make it one)   SQLITE_NOTADB
//   its folder cannot take the engine's -wal and
//   -shm files nor the instance lock                SQLITE_READONLY_DIRECTORY
FileAccess CheckDatabaseFile(const QString& path);

// Whether the user may write a file or folder. Tests replace the answer (a root user may write
// anything); an empty function restores the file system's. Returns the previous one.
using WritableTest = std::function<bool(const QString& path)>;
WritableTest SetWritableTest(WritableTest test);
bool IsWritable(const QString& path);

// A database under a second name (a hard link) could be opened by two instances at once, each
// lock and journal beside its own name, and the writes of one lost: such a file is refused.
// Throws SqlError (no cause code: the message says it all) when the file has more than one name.
void CheckSingleName(const QString& path);

// Whether two paths name one file (its identity, not the spelling of its names).
bool IsSameFile(const QString& a, const QString& b);

// A file's path as the file system resolves it (links and other spellings of its folders), so
// that two names of one file compare equal; the absolute path of a file that does not exist.
QString ResolvedFilePath(const QString& path);

// Creates an empty file at path that only its owner may read and write; false when it exists or
// cannot be created. A copy of a database is written into it and then given the original's
// permissions, so that no copy is ever readable by more users than the original.
bool CreatePrivateFile(const QString& path);
// Gives target the permission bits (owner, group, others) of source; false when they cannot be
// read or set.
bool CopyPermissions(const QString& source, const QString& target);

// The suffix of a database written under a temporary name beside its real one (a compacted or
// saved copy, a new database) until it is renamed into place.
inline const QString kTemporaryFileSuffix = QStringLiteral(".~tmp");

// Removes a database file with the engine's files beside it (-wal, -shm, -journal).
void RemoveDatabaseFiles(const QString& path);

// Why the database at path may not be replaced now: a connection of this process still has it
// open (see IsOpenDatabaseFile). Empty when nothing holds it. A command that would replace the
// file asks first, so that it refuses before its long work rather than after.
QString OpenInProgramRefusal(const QString& path);

// Puts replacement in the place of the database at path, keeping the former file as backup (an
// existing backup goes first). The former file gets the backup's name as a second name (a copy
// where the volume has no links); one rename then replaces it; the folder is synced. Under
// path there is a project file at every moment, also when the process dies between two steps.
// Refused while a connection of this process still has the file open (OpenInProgramRefusal).
// A failure throws SqlError with the reason (a backup copy that finds the volume full as a full
// disk, SQLITE_FULL); the database stays under path, no part of a copied backup is left, and
// replacement is left for the caller to remove. afterStep (for tests) runs after each step that
// changes a name.
void ReplaceKeepingBackup(const QString& path, const QString& replacement, const QString& backup,
                          const std::function<void()>& afterStep = {});

// What an interrupted replacement of the database at path leaves behind: its temporary copy
// with the engine's files, and a backup that is still a second name of the database itself. Only
// for a database this instance holds (no other can be writing them).
void RemoveReplacementLeftovers(const QString& path, const QString& backup);

} // namespace db
