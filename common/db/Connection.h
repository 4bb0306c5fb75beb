#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;

namespace db {

// Name of the Russian case-insensitive collation registered on every connection. It compares
// Unicode text with upper and lower case equal (Cyrillic included, "Ё" sorting with "Е" and
// just after it) and orders letters alphabetically: "ORDER BY Name COLLATE RU_NOCASE",
// "WHERE Name = ? COLLATE RU_NOCASE".
inline constexpr const char* kRuNoCase = "RU_NOCASE";

// Counts a file as open in this process while it lives (see IsOpenDatabaseFile). A connection
// holds one while it is open, and so does each statement prepared on it: the engine keeps the file
// of a closed connection open until the last of its statements is finalised.
class OpenFileHold {
public:
    OpenFileHold() = default;
    explicit OpenFileHold(QString file);
    ~OpenFileHold();
    OpenFileHold(const OpenFileHold&) = delete;
    OpenFileHold& operator=(const OpenFileHold&) = delete;
    OpenFileHold(OpenFileHold&& other) noexcept;
    OpenFileHold& operator=(OpenFileHold&& other) noexcept;

    const QString& file() const { return m_file; }
    void release();

private:
    QString m_file;
};

enum class OpenMode {
    ReadWrite, // the file must exist
    Create,    // created when missing
    ReadOnly,
};

// One SQLite connection. Every connection is set up the same way: WAL journal, a busy timeout,
// foreign keys on, and the registered functions:
//   ROUND(x [, digits])  rounds halves to even on the decimal value (0.125 -> 0.12, 2.5 -> 2);
//   LIKE                 Unicode case-insensitive ('%' and '_' wildcards, optional ESCAPE);
//   RU_NOCASE collation  see kRuNoCase.
// A connection belongs to one thread; each worker opens its own. One opened on a file a WriteGate
// holds (WriteGate.h) refuses every write from the start.
class Connection {
public:
    Connection() = default;
    // Opens at once; throws SqlError when the file cannot be opened.
    explicit Connection(const QString& path, OpenMode mode = OpenMode::ReadWrite);
    // requiredTable: a file without this table is refused (SQLITE_NOTADB) before anything is
    // written to it, so that opening a file of another kind (or an empty one) never changes it.
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;

    void open(const QString& path, OpenMode mode = OpenMode::ReadWrite, const QString& requiredTable = {});
    void close();
    bool isOpen() const { return m_db != nullptr; }
    // Whether the database can only be read (opened ReadOnly, or a file the engine may not write).
    bool isReadOnly() const;
    // Whether the connection refuses to write (PRAGMA query_only): every statement that would
    // change the database, a transaction's BEGIN IMMEDIATE first, fails with SQLITE_READONLY. It
    // still reads, and its journal is still checkpointed.
    bool isRefusingWrites() const { return m_db && m_refusingWrites; }
    void setRefusingWrites(bool refusing);
    QString path() const { return m_path; }
    sqlite3* handle() const { return m_db; }
    // The database file as IsOpenDatabaseFile finds it (empty while closed).
    const QString& openFile() const { return m_openFile.file(); }

    // Runs one or more statements of our own text, without parameters (schema, pragmas).
    void exec(const QString& sql);
    // Runs one statement with bound parameters; returns the number of rows it changed.
    int execute(const QString& sql, const QVariantList& params = {});
    // First column of the first row, or a null QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    qint64 lastInsertId() const;
    int changes() const;
    bool inTransaction() const;

    // Gives back the disk space the journal holds: what it holds that was committed goes into the
    // database and the journal is cut to nothing (a truncating checkpoint, which waits for the disk
    // to write both files). The journal keeps the size of the largest transaction written, also one
    // that failed and was undone (on a full disk, the space the user needs back), until this runs
    // or the last connection to the file closes. Inside a transaction it does nothing. It waits for
    // no other connection: while another one reads an older state, holds the write lock or runs a
    // checkpoint, the journal is not cut (what may be moved into the database still is).
    void releaseJournalSpace() noexcept;

    // Writes a compacted copy of the database to targetPath (which must not exist). The copy gets
    // the database file's permissions and is never readable by more users while it is written.
    void vacuumInto(const QString& targetPath);

    static constexpr int kBusyTimeoutMs = 10000;

private:
    sqlite3* m_db = nullptr;
    bool m_refusingWrites = false;
    QString m_path;
    OpenFileHold m_openFile;
};

// Whether path names the file of a connection open in this process (or of a closed one whose
// statements are still alive), or one of the engine's files beside it (-wal, -shm, -journal).
// Nothing else may open or replace such a file: on Linux, closing any descriptor of a file drops
// every POSIX lock the process holds on it, SQLite's included, and what a connection writes into
// a file that was replaced under it is lost.
bool IsOpenDatabaseFile(const QString& path);

} // namespace db
