#pragma once

#include <QString>

struct sqlite3;

namespace db {

// Registers ROUND, LIKE and the RU_NOCASE collation on a connection (Connection does it for
// every connection it opens).
void registerSqlFunctions(sqlite3* db);

// The comparison behind RU_NOCASE, for sorting in memory the way SQL sorts: <0, 0, >0.
int compareRuNoCase(const QString& a, const QString& b);
int compareRuNoCaseUtf8(const char* a, int aBytes, const char* b, int bBytes);
// The matching behind LIKE: '%' any run, '_' one character, case-insensitive for all of
// Unicode; escape (when not null) makes the next character literal.
bool likeMatch(const QString& pattern, const QString& text, QChar escape = QChar());

} // namespace db
