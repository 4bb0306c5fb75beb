#include "common/db/SqlError.h"

#include "common/core/FileWriteError.h"
#include "common/db/WriteGate.h"

#include <sqlite3.h>

namespace db {

SqlError::SqlError(int code, const QString& message, WriteRefusal refusal)
    : std::runtime_error(message.toStdString()), m_code(code), m_message(message), m_refusal(refusal) {}

SqlError EngineError(sqlite3* db, int rc, const QString& message) {
    if (db && (rc & 0xff) == SQLITE_IOERR && IsDiskFullError(sqlite3_system_errno(db)))
        return SqlError(SQLITE_FULL, message);
    // A file the engine cannot write says so in its own words; a writable one was kept from
    // writing by the program.
    if (db && rc == SQLITE_READONLY && sqlite3_db_readonly(db, "main") == 0)
        if (const char* file = sqlite3_db_filename(db, "main"); file && *file)
            return SqlError(rc, message, WriteRefusalOf(QString::fromUtf8(file)));
    return SqlError(rc, message);
}

void Abort() {
    throw AbortError();
}

} // namespace db
