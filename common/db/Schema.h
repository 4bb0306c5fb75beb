#pragma once

#include <QString>
#include <QStringList>

namespace db {

class Connection;

// Schema helpers. Table and column names are identifiers of our own; they are checked (letters,
// digits and '_' only) and quoted, so no outside text can slip into the statement.
bool tableExists(Connection& connection, const QString& table);
bool columnExists(Connection& connection, const QString& table, const QString& column);
QStringList columnNames(Connection& connection, const QString& table);
// ALTER TABLE ... ADD COLUMN; typeAndDefault is our own text such as "TEXT" or
// "INTEGER NOT NULL DEFAULT 0". Throws SqlError when the column cannot be added.
void addColumn(Connection& connection, const QString& table, const QString& column,
               const QString& typeAndDefault);
// "name" quoted for SQL; throws SqlError for a name that is not a plain identifier.
QString quoteIdentifier(const QString& name);
bool isPlainIdentifier(const QString& name);

} // namespace db
