#pragma once

#include "common/db/Connection.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

// A prepared statement. Values only ever reach SQL through bind(); parameters are numbered from
// 1 as in SQLite, or named (":name", "@name", "$name").
//   Statement st(conn, "SELECT Name FROM MOs WHERE ID = ?");
//   st.bind(1, id);
//   while (st.step()) names << st.columnText(0);
class Statement {
public:
    Statement(Connection& connection, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;

    // A null or invalid QVariant binds NULL; bool binds 0/1; QDate/QDateTime are not accepted
    // (dates are stored as REAL days since 1899-12-30, see common/core).
    void bind(int index, const QVariant& value);
    void bind(int index, double value);
    void bind(int index, qint64 value);
    void bind(int index, int value);
    void bind(int index, const QString& value);
    void bindNull(int index);
    // A text bound without a copy, for writers of millions of rows: it must stay alive and
    // unchanged until the statement has run and is bound anew or its bindings are cleared.
    void bindInPlace(int index, QStringView text);
    void bindInPlace(int index, QByteArrayView utf8);
    void bind(const QString& name, const QVariant& value);
    // Binds values to parameters 1..n.
    void bindAll(const QVariantList& values);
    int parameterCount() const;
    int parameterIndex(const QString& name) const;

    // Steps once: true when a row is ready, false when done. Throws SqlError on failure.
    bool step();
    // Steps to the end; returns the number of rows changed.
    int exec();
    // Makes the statement ready to run again; bindings are kept until clearBindings().
    void reset();
    void clearBindings();

    int columnCount() const;
    QString columnName(int column) const;
    // Declared type of a result column that comes straight from a table column ("" otherwise).
    QString columnDeclType(int column) const;
    int columnIndex(const QString& name) const; // -1 when absent (case-insensitive)
    bool isNull(int column) const;
    qint64 columnInt64(int column) const;
    int columnInt(int column) const;
    double columnDouble(int column) const;
    QString columnText(int column) const;
    // Integer -> qlonglong, real -> double, text -> QString, blob -> QByteArray, NULL -> QVariant().
    QVariant columnValue(int column) const;
    sqlite3_stmt* handle() const { return m_stmt; }

private:
    void check(int rc) const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    OpenFileHold m_openFile; // released after the statement is finalised
};

} // namespace db
