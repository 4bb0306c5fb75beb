/*
 * Checks and quotes identifiers for SQL that cannot take them as bound values, and looks up tables
 * and columns in SQLite's own catalogue.
 */
#include "common/db/Schema.h"

#include "common/db/Connection.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"

#include <sqlite3.h>

namespace db {

bool isPlainIdentifier(const QString& name) {
    // The empty name is refused first, which lets the last line read the first character.
    if (name.isEmpty() || name.size() > 128) return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'_')) return false;
    // So _2024 passes and 2024_a does not. Letters of other alphabets count as letters.
    return !name.at(0).isDigit();
}

QString quoteIdentifier(const QString& name) {
    if (!isPlainIdentifier(name))
        throw SqlError(SQLITE_MISUSE, QStringLiteral("Недопустимое имя: %1").arg(name));
    // No escaping is needed, as a name holding a quote has already been refused.
    return u'"' + name + u'"';
}

bool tableExists(Connection& connection, const QString& table) {
    return connection
        .scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ? "
                               "COLLATE NOCASE"),
                {table})
        .isValid();
}

QStringList columnNames(Connection& connection, const QString& table) {
    // The table name is a bound value here, so it needs no quoting; an unknown table gives an
    // empty list.
    Statement st(connection, QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    st.bind(1, table);
    QStringList names;
    while (st.step())
        names << st.columnText(0);
    return names;
}

bool columnExists(Connection& connection, const QString& table, const QString& column) {
    return columnNames(connection, table).contains(column, Qt::CaseInsensitive);
}

void addColumn(Connection& connection, const QString& table, const QString& column,
               const QString& typeAndDefault) {
    connection.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                        .arg(quoteIdentifier(table), quoteIdentifier(column), typeAndDefault));
}

} // namespace db
