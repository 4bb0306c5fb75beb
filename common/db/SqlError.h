#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// A failure reported by SQLite or by the data layer. It carries SQLite's own message (and
// result code, 0 when the failure is the layer's own) so that callers can show it as it is.
class SqlError : public std::runtime_error {
public:
    SqlError(int code, const QString& message);

    int code() const { return m_code; }
    QString message() const { return m_message; }

private:
    int m_code;
    QString m_message;
};

// The silent abort of a dataset hook: a before-post, before-cancel or before-delete handler
// throws it (through Abort()) to stop the operation without an error. The dataset catches it
// and reports Outcome::Aborted; it is never shown to the user.
class AbortError : public std::exception {
public:
    const char* what() const noexcept override { return "aborted"; }
};

[[noreturn]] void Abort();

} // namespace db
