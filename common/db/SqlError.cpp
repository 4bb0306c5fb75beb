#include "common/db/SqlError.h"

namespace db {

SqlError::SqlError(int code, const QString& message)
    : std::runtime_error(message.toStdString()), m_code(code), m_message(message) {}

void Abort() {
    throw AbortError();
}

} // namespace db
