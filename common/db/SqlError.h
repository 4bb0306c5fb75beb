#pragma once

#include <QString>
#include <stdexcept>

struct sqlite3;

namespace db {

// Why the program kept a write out of a project whose file may be written (a WriteGate,
// WriteGate.h): nobody is logged in yet, or the account logged in may only view the project.
enum class WriteRefusal { None, NobodyLoggedIn, ViewingAccount };

// A failure reported by SQLite or by the data layer. It carries SQLite's own message (and
// result code, 0 when the failure is the layer's own) so that callers can show it as it is.
class SqlError : public std::runtime_error {
public:
    SqlError(int code, const QString& message, WriteRefusal refusal = WriteRefusal::None);

    int code() const { return m_code; }
    QString message() const { return m_message; }
    // Set when the write was refused by the program's gate rather than by the file (the code is
    // then SQLITE_READONLY).
    WriteRefusal refusal() const { return m_refusal; }

private:
    int m_code;
    QString m_message;
    WriteRefusal m_refusal;
};

// The failure of a call into the engine on connection db that returned rc, with its message. The
// engine's code is told by what the user can act on: an I/O error whose system error is a full
// volume (the shared-memory file made at an opening, say) is a full disk (SQLITE_FULL); a write
// refused on a file that may be written was refused by a WriteGate, which says why.
SqlError EngineError(sqlite3* db, int rc, const QString& message);

// The silent abort of a dataset hook: a before-post, before-cancel or before-delete handler
// throws it (through Abort()) to stop the operation without an error. The dataset catches it
// and reports Outcome::Aborted; it is never shown to the user.
class AbortError : public std::exception {
public:
    const char* what() const noexcept override { return "aborted"; }
};

[[noreturn]] void Abort();

} // namespace db
