/*
 * Measures how fast SQLite alone can store the rows of a table that an import has filled.
 * StoredRows::Read packs those rows into one byte buffer and a parallel vector of cadastral
 * numbers; Floor walks the buffer front to back and binds each value to a prepared INSERT on
 * another database. The two share the encoding, so a change to what Read appends must be matched
 * in the switch of Floor. Reading the source rows and checking the row count stay outside the
 * timed part.
 */
#include "bench/ListImportFloor.h"

#include "bench/BenchReport.h"
#include "common/db/Connection.h"
#include "common/db/Schema.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/db/Transaction.h"
#include "common/exchange/LargeLoad.h"

#include <sqlite3.h>

#include <cstring>

namespace bench {

namespace {

template <typename T> void append(QByteArray& bytes, T value) {
    bytes.append(reinterpret_cast<const char*>(&value), qsizetype(sizeof value));
}

// Values follow type bytes and texts of varying length, so they may lie unaligned; memcpy reads
// them where a cast pointer could not. T must be the type that append wrote, since the bytes are
// in native form and its size alone moves the cursor.
template <typename T> T take(const char*& at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
}

QString ColumnList(const QStringList& columns) {
    QStringList quoted;
    for (const QString& column : columns)
        quoted << db::quoteIdentifier(column);
    return quoted.join(QStringLiteral(", "));
}

void Check(sqlite3* handle, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE) throw db::SqlError(rc, QString::fromUtf8(sqlite3_errmsg(handle)));
}

} // namespace

StoredRows StoredRows::Read(const QString& database, const QString& table, const QString& numberColumn) {
    StoredRows rows;
    rows.m_table = table;
    db::Connection connection(database, db::OpenMode::ReadOnly);
    // The columns a row of the table may hold a value in, without its key.
    db::Statement columns(connection, QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk = 0 ORDER BY cid"));
    columns.bind(1, table);
    QStringList all;
    while (columns.step())
        all << columns.columnText(0);
    for (const QString& column : all) {
        // The names come from the table's own schema.
        const QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 IS NOT NULL LIMIT 1")
                                .arg(db::quoteIdentifier(table), db::quoteIdentifier(column));
        if (connection.scalar(sql).isValid()) rows.m_columns << column;
    }
    // The position among the kept columns is also the result column of the select below, which is
    // built from the same list. An empty table keeps no column and so ends here too.
    const qsizetype numberAt = rows.m_columns.indexOf(numberColumn);
    if (numberAt < 0) throw db::SqlError(0, QStringLiteral("no numbers in %1").arg(table));

    db::Statement select(connection, QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                         .arg(ColumnList(rows.m_columns), db::quoteIdentifier(table)));
    sqlite3_stmt* statement = select.handle();
    while (select.step()) {
        for (int i = 0; i < int(rows.m_columns.size()); ++i) {
            // Asked before the value is fetched, because a conversion by SQLite would leave the
            // type undefined. The integer 7 takes 1 + 8 bytes, the text "ab" 1 + 4 + 2, a NULL its
            // type byte alone.
            const int type = sqlite3_column_type(statement, i);
            rows.m_values.append(char(type));
            switch (type) {
            case SQLITE_INTEGER:
                append(rows.m_values, qint64(sqlite3_column_int64(statement, i)));
                break;
            case SQLITE_FLOAT:
                append(rows.m_values, sqlite3_column_double(statement, i));
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, i));
                const int size = sqlite3_column_bytes(statement, i);
                append(rows.m_values, qint32(size));
                rows.m_values.append(bytes, size);
                break;
            }
            default:
                break;
            }
        }
        // Read as text only after the loop has stored the value in its own type.
        const QString number = select.columnText(int(numberAt));
        const auto parsed = ParseCadastralNo(number);
        if (!parsed) throw db::SqlError(0, QStringLiteral("no cadastral number: %1").arg(number));
        rows.m_numbers.push_back(*parsed);
    }
    return rows;
}

FloorTime Floor(const QString& path, const StoredRows& rows) {
    const qint64 count = rows.Count();
    const int columns = int(rows.Columns().size());
    QStringList parameters;
    for (int i = 0; i < columns; ++i)
        parameters << QStringLiteral("?");
    const QString insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(db::quoteIdentifier(rows.Table()), ColumnList(rows.Columns()),
                                       parameters.join(QStringLiteral(", ")));
    const double cpu = CpuSeconds();
    FloorTime time;
    // The lambda's locals are destroyed in reverse order, so the statement goes before the
    // connection it belongs to, and both within the time.
    time.seconds = Seconds([&] {
        db::Connection connection(path);
        db::Transaction transaction(connection);
        TLargeLoad largeLoad(connection, rows.Table(), TLargeLoad::Indexes::KeptWhenOrdered);
        db::Statement insert(connection, insertSql);
        sqlite3* handle = connection.handle();
        sqlite3_stmt* statement = insert.handle();
        const char* at = rows.Values().constData();
        for (qint64 row = 0; row < count; ++row) {
            largeLoad.Note(rows.Numbers()[std::size_t(row)], row + 1, double(row + 1) / double(count));
            for (int i = 1; i <= columns; ++i) {
                switch (*at++) {
                case SQLITE_INTEGER:
                    sqlite3_bind_int64(statement, i, take<qint64>(at));
                    break;
                case SQLITE_FLOAT:
                    sqlite3_bind_double(statement, i, take<double>(at));
                    break;
                case SQLITE_TEXT: {
                    const qint32 size = take<qint32>(at);
                    // SQLITE_STATIC lets SQLite use the bytes in place, without a copy: they lie
                    // in the buffer of rows, which outlives the statement and is not changed.
                    sqlite3_bind_text(statement, i, at, size, SQLITE_STATIC);
                    at += size;
                    break;
                }
                case SQLITE_BLOB: {
                    const qint32 size = take<qint32>(at);
                    sqlite3_bind_blob(statement, i, at, size, SQLITE_STATIC);
                    at += size;
                    break;
                }
                default:
                    // Bound explicitly because sqlite3_reset keeps the bindings: without this the
                    // value of the row before would be stored again.
                    sqlite3_bind_null(statement, i);
                    break;
                }
            }
            Check(handle, sqlite3_step(statement));
            sqlite3_reset(statement);
        }
        largeLoad.Finish();
        transaction.commit();
    });
    time.cpuSeconds = CpuSeconds() - cpu;
    // The count must equal the rows written, so the table has to be empty at the start: 5 rows
    // already there turn 100 into 105 and throw.
    db::Connection connection(path, db::OpenMode::ReadOnly);
    const qint64 stored =
        connection.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + db::quoteIdentifier(rows.Table())).toLongLong();
    if (stored != count)
        throw db::SqlError(0, QStringLiteral("the floor stored %1 of %2 rows").arg(stored).arg(count));
    return time;
}

} // namespace bench
