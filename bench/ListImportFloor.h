#pragma once

// The floor of a valuation-list import: SQLite alone writing the very rows the import stored, as
// fast as it writes them. The rows are read back from the import's table and held in memory
// before the clock starts; then a copy of the database the import started from takes them
// through one prepared INSERT, with the index rule the import applies to a list (its own
// TLargeLoad, fed each row's number), in one transaction whose commit, and the WAL checkpoint
// that commit runs, are inside the time.

#include "common/core/CadastralNo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace bench {

// Rows of one table in memory: the columns that hold a value in any row (the rest are NULL
// everywhere, as a row that leaves them out stores them) and each row's values, encoded one
// after another, so that a million rows cost little more than their bytes.
class StoredRows {
public:
    // The rows of table in database in the order of their IDs, without the ID (the table gives
    // consecutive IDs to rows appended to it); numberColumn holds each row's cadastral number.
    // Throws db::SqlError when the database cannot be read or a row's number is no cadastral number.
    static StoredRows Read(const QString& database, const QString& table, const QString& numberColumn);

    const QString& Table() const { return m_table; }
    const QStringList& Columns() const { return m_columns; }
    qint64 Count() const { return qint64(m_numbers.size()); }
    // Each row's number, in the order of the rows.
    const std::vector<CadastralNumber>& Numbers() const { return m_numbers; }
    // The values of all rows, each column as a type byte (a SQLite type code) then, for an
    // integer or a number its 8 bytes, for a text its 4-byte length and its UTF-8 bytes.
    const QByteArray& Values() const { return m_values; }

private:
    QString m_table;
    QStringList m_columns;
    std::vector<CadastralNumber> m_numbers;
    QByteArray m_values;
};

// The time of a floor: its seconds and the processor seconds it used (one thread: a figure that
// holds better than its seconds when other work shares the machine).
struct FloorTime {
    double seconds = 0;
    double cpuSeconds = 0;
};

// Seconds SQLite alone takes to write rows into their table, empty, of the database at path (a
// copy of the database the import started from), its connection opened as the import's and closed
// within the time. Throws db::SqlError when the database refuses a row or the table holds another
// number of rows after it.
FloorTime Floor(const QString& path, const StoredRows& rows);

} // namespace bench
