#pragma once

#include "common/db/SqlError.h"

#include <QString>

namespace db {

class Connection;

// Keeps every write out of one database file while it lives: each connection this process opens
// on the file meanwhile refuses to write (PRAGMA query_only, SQLITE_READONLY at its first write,
// so that nothing is half-written), whichever code opens it: the data module, a worker, a dialog.
// Connections opened before keep what they had; the holder turns its own connection back
// (Connection::setRefusingWrites) when it lets writes in again. The data module holds one for the
// open project from the start of an opening until an account that may write is settled for it,
// and says why (a refused write is told by that cause).
class WriteGate {
public:
    WriteGate() = default;
    WriteGate(const QString& path, WriteRefusal why);
    ~WriteGate();
    WriteGate(const WriteGate&) = delete;
    WriteGate& operator=(const WriteGate&) = delete;
    WriteGate(WriteGate&& other) noexcept;
    WriteGate& operator=(WriteGate&& other) noexcept;

    // Lets writes into the file in again (for the connections opened from now on).
    void release();

private:
    QString m_file;
};

// Why a WriteGate keeps the writes out of the database file at path (under any of its names): the
// cause the latest gate on it gave; None when no gate holds it.
WriteRefusal WriteRefusalOf(const QString& path);
inline bool WritesRefused(const QString& path) {
    return WriteRefusalOf(path) != WriteRefusal::None;
}

// Lets one connection write while it lives, whatever it refused before, and puts its refusal back
// after: the writes the opening itself makes before anybody is logged in (an older project's
// upgrade, the first row of a new project).
class WritesLifted {
public:
    explicit WritesLifted(Connection& connection);
    ~WritesLifted();
    WritesLifted(const WritesLifted&) = delete;
    WritesLifted& operator=(const WritesLifted&) = delete;

private:
    Connection& m_connection;
    bool m_wasRefusing;
};

} // namespace db
