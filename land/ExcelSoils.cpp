/*
 * Loads two kinds of Excel sheet into the database: the soils of the region (RegPochvy) and the
 * soils of the land users (ZorPochvy). For each sheet an entry function builds a run object, whose
 * constructor reads the lookup data into memory, and then takes the rows one by one. A row is
 * checked cell by cell, its codes are resolved against the lookups, and it is either written under
 * its own TExcelRowWrite or reported through the worker and skipped. The land users' sheet finds
 * its soils by their code in RegPochvy, so the regional soils have to be there before it is
 * loaded.
 */
#include "land/ExcelKinds.h"

#include "common/core/Plural.h"
#include "common/db/Connection.h"
#include "common/db/Statement.h"
#include "common/exchange/ThreadLoadExcel.h"
#include "common/ui/ErrorMessage.h"
#include "land/SoilLinks.h"

#include <QSet>

#include <cmath>
#include <exception>
#include <limits>

namespace {

// The table name is joined into the SQL because a name cannot be a bound parameter, so pass
// literals only, never text from a sheet. Holding the IDs in a set lets each row be tested without
// a query.
QSet<qint64> ReadIds(db::Connection& connection, const QString& table) {
    QSet<qint64> ids;
    db::Statement rows(connection, QStringLiteral("SELECT ID FROM ") + table);
    while (rows.step())
        ids.insert(rows.columnInt64(0));
    return ids;
}

// --- the soils of the region ---------------------------------------------------------------

enum class SoilClass { Text, Integer, Real };

// The name serves twice: it is matched with the relation's FieldName and it is written into the
// INSERT, so it must equal the database column exactly.
struct SoilColumn {
    const char* name;
    SoilClass kind;
    int width;     // text: characters
    bool required; // an empty cell or a bad value refuses the row
};

// The columns of RegPochvy a sheet fills. The integer columns hold short integers.
constexpr SoilColumn kSoilColumns[] = {
    {"Code", SoilClass::Text, 14, false},          {"Description", SoilClass::Text, 255, false},
    {"PochvaID", SoilClass::Integer, 0, true},     {"LitologyID", SoilClass::Integer, 0, true},
    {"PriznakPrigodnID", SoilClass::Integer, 0, false},
    {"PriznID1", SoilClass::Integer, 0, false},    {"PriznID2", SoilClass::Integer, 0, false},
    {"PriznID3", SoilClass::Integer, 0, false},    {"PriznID4", SoilClass::Integer, 0, false},
    {"PriznID5", SoilClass::Integer, 0, false},    {"PriznID6", SoilClass::Integer, 0, false},
    {"PercentG", SoilClass::Real, 0, false},       {"HeightG", SoilClass::Integer, 0, false},
    {"PercentGl", SoilClass::Integer, 0, false},   {"ZI", SoilClass::Real, 0, false},
    {"ZO", SoilClass::Real, 0, false},
};

// Returns null for a field that is not in kSoilColumns, which ReadRow takes as a column to ignore.
// The match is case-sensitive. The pointer leads into a constant array and stays valid.
const SoilColumn* FindSoilColumn(const QString& name) {
    for (const SoilColumn& column : kSoilColumns)
        if (name == QLatin1StringView(column.name)) return &column;
    return nullptr;
}

class RegPochvySheetRun {
public:
    explicit RegPochvySheetRun(TLoadExcelData& worker)
        : m_worker(worker), m_db(worker.Connection()), m_pochvy(ReadIds(m_db, QStringLiteral("Pochvy"))),
          m_litology(ReadIds(m_db, QStringLiteral("Litology"))),
          m_prigodn(ReadIds(m_db, QStringLiteral("PriznakiPrigodn"))),
          m_dop(ReadIds(m_db, QStringLiteral("PriznakiDop"))) {}

    // Must run after the constructor has read the reference IDs, and once per object, since
    // m_loaded is not reset.
    void Run() {
        // The batch's first workbook replaces the table; the next ones add to it. The land users'
        // soils that refer to the old soils go with them.
        if (m_worker.FirstOfBatch) {
            DeleteRegionalSoil(m_db, QVariant());
            // Set only after the delete has returned, so an exception from the delete leaves the
            // flag as it was.
            m_worker.TableReplaced = true;
        }
        m_worker.SetCountNoun({QStringLiteral(" почва"), QStringLiteral(" почвы"), QStringLiteral(" почв")});
        while (m_worker.NextRow())
            LoadRow();
        // Shown once more at the end because rows that were skipped do not update the progress
        // here, and a sheet may load no row at all.
        m_worker.ShowProgress(m_loaded);
    }

private:
    // The result is false every time, so that a caller can report the cell and leave with a single
    // return.
    bool Refuse(int column, const QString& reason) {
        m_worker.CellLine(column, reason, true);
        return false;
    }

    // A value its column cannot take: a required column refuses the row (false); any other column
    // keeps no value (0 in a number column) with a warning, and the row goes on.
    bool BadValue(const SoilColumn& soil, int column) {
        if (soil.required) return Refuse(column, QStringLiteral("содержит неверные данные"));
        m_worker.CellLine(column, QStringLiteral("содержит неверные данные"), false);
        return true;
    }

    // Fills values by column name and stops at the first cell that refuses the row. Only mapped
    // columns are looked at: a required column without a relation is not reported here, but its ID
    // then reads as 0 in CheckReferences.
    bool ReadRow(QHash<QString, QVariant>& values) {
        for (const RELATION& relation : *m_worker.Relations) {
            const SoilColumn* soil = FindSoilColumn(relation.FieldName);
            if (!soil) continue;
            const int column = relation.ExcelColumn;
            const excel::SheetCell& cell = m_worker.CellAt(column);
            const QString text = TrimmedCellText(cell);
            if (soil->required && text.isEmpty()) return Refuse(column, QStringLiteral("нет данных"));
            const QString name = QString::fromLatin1(soil->name);
            if (soil->kind == SoilClass::Text) {
                if (cell.kind == excel::CellKind::Error) {
                    // On a warning nothing is inserted for the column, so LoadRow binds null for
                    // it.
                    if (!BadValue(*soil, column)) return false;
                    continue;
                }
                // Too long a text is only a warning: a Code of 16 characters is reported and its
                // first 14 are stored.
                if (text.size() > soil->width)
                    m_worker.CellLine(column,
                                      QStringLiteral("содержит текст размером более ") +
                                          SignsAfterMoreNoun().counted(soil->width),
                                      false);
                values.insert(name, text.isEmpty() ? QVariant() : QVariant(text.left(soil->width)));
                continue;
            }
            // A number column takes the number the cell begins with ("12abc" is 12), an integer
            // column its whole number ("7,9" is 7).
            const CellValue<double> number =
                soil->kind == SoilClass::Real ? ReadCellLeadingNumber(cell) : ReadCellLeadingInteger(cell);
            if (number.isBad()) {
                if (!BadValue(*soil, column)) return false;
                values.insert(name, 0);
                continue;
            }
            if (soil->kind == SoilClass::Real) {
                values.insert(name, number.value);
                continue;
            }
            // A short integer.
            const double whole = number.value;
            // The range is -32768 to 32767 and is tested while the number is still a double, since
            // converting a double too large for the integer type is undefined. Unlike an
            // unreadable value, a number out of range refuses the row even in an optional column:
            // 40000 in HeightG skips it.
            if (whole < std::numeric_limits<qint16>::min() || whole > std::numeric_limits<qint16>::max()) {
                m_worker.SkipRow(QStringLiteral("ошибка при добавлении"));
                return false;
            }
            values.insert(name, qint64(whole));
        }
        return true;
    }

    // The reference tests; each failed one adds its line. False when the row is refused.
    bool CheckReferences(QHash<QString, QVariant>& values) {
        // This method also changes values: it fills in a default suitability sign and clears
        // unknown additional signs, so it has to run before the row is bound.
        bool good = true;
        const auto test = [&](const char* column, const QSet<qint64>& ids, const char* reason) {
            // A column missing from values reads as 0 and passes only if the table has a row with
            // ID 0.
            if (!ids.contains(values.value(QString::fromLatin1(column)).toLongLong())) {
                m_worker.SkipRow(QString::fromUtf8(reason));
                good = false;
            }
        };
        test("PochvaID", m_pochvy, "ошибка в коде типа почвенной разновидности");
        test("LitologyID", m_litology, "ошибка в коде типа литологического строения почвы");
        const QString prigodn = QStringLiteral("PriznakPrigodnID");
        // No sign, or 0, becomes 1 before the test, so PriznakiPrigodn must contain ID 1 or every
        // row without a sign is refused.
        if (values.value(prigodn).toLongLong() == 0) values.insert(prigodn, 1);
        test("PriznakPrigodnID", m_prigodn, "ошибка в коде признака пригодности почвы");
        for (int k = 1; k <= 6; ++k) {
            const QString column = QStringLiteral("PriznID%1").arg(k);
            const qint64 sign = values.value(column).toLongLong();
            // 0 means that no sign is given. An unknown sign does not refuse the row: it gets a
            // protocol line and is stored as 0.
            if (sign != 0 && !m_dop.contains(sign)) {
                m_worker.ProtocolLine(
                    QStringLiteral("Строка %1 содержит код не используемого дополнительного признака с номером %2")
                        .arg(m_worker.Row())
                        .arg(sign));
                values.insert(column, 0);
            }
        }
        return good;
    }

    void LoadRow() {
        QHash<QString, QVariant> values;
        if (!ReadRow(values) || !CheckReferences(values)) return;
        // An empty or unmapped number column stores 0, an empty text null.
        QStringList columns;
        QVariantList bound;
        // Names and values are collected in the same pass, so the placeholders and the bound
        // values stay in step, whatever order the sheet's columns have.
        for (const SoilColumn& soil : kSoilColumns) {
            const QString name = QString::fromLatin1(soil.name);
            columns << name;
            bound << (values.contains(name) || soil.kind == SoilClass::Text ? values.value(name) : QVariant(0));
        }
        // Declared outside the try block so that the handler can still undo the row.
        TExcelRowWrite write(m_db);
        try {
            m_db.execute(QStringLiteral("INSERT INTO RegPochvy (") + columns.join(QStringLiteral(", ")) +
                             QStringLiteral(") VALUES (") + QStringList(columns.size(), QStringLiteral("?")).join(u',') +
                             u')',
                         bound);
        } catch (const std::exception& e) {
            // Without an open transaction the row cannot be undone on its own, so the error goes
            // up and ends the run instead of counting as one skipped row.
            if (!m_db.inTransaction()) throw;
            write.Undo();
            m_worker.SkipRow(QStringLiteral("ошибка при добавлении: ") + ErrorLine(e));
            return;
        }
        write.Commit();
        m_worker.ShowProgress(++m_loaded);
    }

    TLoadExcelData& m_worker;
    // Must stay declared before the ID sets: members are initialised in order of declaration, and
    // the sets are read through this connection.
    db::Connection& m_db;
    QSet<qint64> m_pochvy, m_litology, m_prigodn, m_dop;
    int m_loaded = 0;
};

// --- the land users' soils -------------------------------------------------------------------

class ZorPochvySheetRun {
public:
    // In all three lookups the rows come by ascending ID and the first one for a key is kept, so
    // among duplicates the lowest ID wins.
    explicit ZorPochvySheetRun(TLoadExcelData& worker) : m_worker(worker), m_db(worker.Connection()) {
        db::Statement zors(m_db, QStringLiteral("SELECT ID, Name, KLADR FROM Zors ORDER BY ID"));
        while (zors.step()) {
            // The line feed keeps the two parts apart: without it "ab" with "c" and "a" with "bc"
            // would give the same key. LoadRow must build its key in the same way.
            const QString key = zors.columnText(1) + u'\n' + zors.columnText(2);
            if (!m_zors.contains(key)) m_zors.insert(key, zors.columnInt64(0));
        }
        db::Statement soils(m_db, QStringLiteral("SELECT ID, Code FROM RegPochvy ORDER BY ID"));
        while (soils.step())
            if (!m_soils.contains(soils.columnText(1))) m_soils.insert(soils.columnText(1), soils.columnInt64(0));
        db::Statement rows(m_db, QStringLiteral("SELECT ID, ZorID, RegPochvaID, AgroZoneNo FROM ZorPochvy ORDER BY ID"));
        while (rows.step()) {
            const Key key{rows.columnInt64(1), rows.columnInt64(2), rows.columnInt64(3)};
            if (!m_rows.contains(key)) m_rows.insert(key, rows.columnInt64(0));
        }
    }

    void Run() {
        m_worker.SetCountNoun({QStringLiteral(" почва"), QStringLiteral(" почвы"), QStringLiteral(" почв")});
        while (m_worker.NextRow())
            LoadRow();
        m_worker.ShowProgress(m_loaded);
    }

private:
    // Identifies a land user's soil by land user, soil and zone. Equality and hash must cover the
    // same fields, or QHash would miss entries; a new field has to be added to qHash by hand.
    struct Key {
        qint64 zor, soil, zone;
        bool operator==(const Key&) const = default;
        friend size_t qHash(const Key& k, size_t seed = 0) { return qHashMulti(seed, k.zor, k.soil, k.zone); }
    };

    // The first empty or bad cell of a mapped column refuses the row; there are no mere warnings
    // here. Columns without a relation keep the defaults below, so zone and area are then written
    // as 0.
    void LoadRow() {
        QString name, district, code;
        qint64 zone = 0;
        double area = 0;
        for (const RELATION& relation : *m_worker.Relations) {
            // The switch below uses the positions in this array as its case numbers, with Area
            // falling to default, so entries must not be reordered or inserted without changing
            // the cases.
            static const struct {
                const char* field;
                const char* missing;
            } kFields[] = {
                {"ZorsName", "не содержит наименование землепользования"},
                {"KLADR", "не содержит КЛАДР землепользования"},
                {"Code", "не содержит код почвы"},
                {"AgroZoneNo", "не содержит номер агроподзоны"},
                {"Area", "не содержит значение площади"},
            };
            int which = -1;
            for (int i = 0; i < int(std::size(kFields)); ++i)
                if (relation.FieldName == QLatin1StringView(kFields[i].field)) which = i;
            if (which < 0) continue;
            const int column = relation.ExcelColumn;
            const excel::SheetCell& cell = m_worker.CellAt(column);
            const QString text = TrimmedCellText(cell);
            if (text.isEmpty()) {
                m_worker.CellLine(column, QString::fromUtf8(kFields[which].missing), true);
                return;
            }
            if (cell.kind == excel::CellKind::Error) {
                m_worker.CellLine(column, QStringLiteral("содержит неверные данные"), true);
                return;
            }
            switch (which) {
            case 0:
                name = text;
                break;
            case 1:
                // Keeps the first 8 characters and fills up with five zeros, so "1234567890123"
                // becomes "1234567800000". A land user is found only if Zors holds its KLADR in
                // this form.
                district = text.left(8) + QStringLiteral("00000");
                break;
            case 2:
                code = text;
                break;
            case 3: {
                const CellValue<qint64> value = ReadCellInteger(cell);
                if (value.isBad()) {
                    m_worker.CellLine(column, QStringLiteral("содержит неверные данные"), true);
                    return;
                }
                zone = value.value;
                break;
            }
            default: {
                const CellValue<double> value = ReadCellNumber(cell);
                if (value.isBad()) {
                    m_worker.CellLine(column, QStringLiteral("содержит неверные данные"), true);
                    return;
                }
                area = value.value;
                break;
            }
            }
        }
        // -1 stands for "not found" in the three lookups, which relies on no stored ID being -1.
        const qint64 zorId = m_zors.value(name + u'\n' + district, -1);
        if (zorId == -1) {
            m_worker.SkipRow(QStringLiteral("проверьте наименование землепользования или его КЛАДР"));
            return;
        }
        const qint64 soilId = m_soils.value(code, -1);
        if (soilId == -1) {
            m_worker.SkipRow(QStringLiteral("ошибка в коде почвы"));
            return;
        }
        const Key key{zorId, soilId, zone};
        // A known key updates only the area; a new one inserts a row. If a sheet has the same land
        // user, soil and zone twice, the first row inserts, the second updates it, and the last
        // area remains.
        const qint64 id = m_rows.value(key, -1);
        TExcelRowWrite write(m_db);
        try {
            if (id != -1) {
                m_db.execute(QStringLiteral("UPDATE ZorPochvy SET Area = ? WHERE ID = ?"), {area, id});
            } else {
                m_db.execute(QStringLiteral("INSERT INTO ZorPochvy (ZorID, RegPochvaID, AgroZoneNo, Area) "
                                            "VALUES (?, ?, ?, ?)"),
                             {zorId, soilId, zone, area});
                // The new ID is remembered so that later rows with this key update it. An undo
                // must forget it again, or those rows would update an ID that is no longer in the
                // table and their area would be lost.
                m_rows.insert(key, m_db.lastInsertId());
                write.OnUndo([this, key] { m_rows.remove(key); });
            }
        } catch (const std::exception& e) {
            if (!m_db.inTransaction()) throw;
            write.Undo();
            m_worker.SkipRow((id == -1 ? QStringLiteral("ошибка при добавлении почвы: ")
                                       : QStringLiteral("ошибка при изменении почвы: ")) +
                             ErrorLine(e));
            m_worker.ShowProgress(m_loaded);
            return;
        }
        write.Commit();
        m_worker.ShowProgress(++m_loaded);
        // Called after the row's own write has been committed, so that a batch does not end in the
        // middle of a row.
        m_worker.CommitInBatches();
    }

    TLoadExcelData& m_worker;
    db::Connection& m_db;
    QHash<QString, qint64> m_zors;  // name + "\n" + KLADR -> ID
    QHash<QString, qint64> m_soils; // Code -> ID
    QHash<Key, qint64> m_rows;
    int m_loaded = 0;
};

} // namespace

// The run object lives for this one call, so the reference IDs are read afresh for every sheet.
void LoadRegPochvySheet(TLoadExcelData& worker) {
    RegPochvySheetRun(worker).Run();
}

// The lookups are rebuilt for every sheet, so soils and rows stored by earlier sheets are found.
void LoadZorPochvySheet(TLoadExcelData& worker) {
    ZorPochvySheetRun(worker).Run();
}
