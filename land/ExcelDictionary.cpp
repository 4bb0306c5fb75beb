#include "land/ExcelKinds.h"

#include "common/core/EchoedValue.h"
#include "common/db/Connection.h"
#include "common/db/Statement.h"
#include "common/exchange/ThreadLoadExcel.h"
#include "common/ui/ErrorMessage.h"

#include <QRegularExpression>
#include <QSet>

#include <array>
#include <exception>

namespace {

constexpr int kGroups = 17;
// A value at or below it leaves its column empty.
constexpr double kLeastValue = 0.001;
// The category whose indicators have no minimum and maximum.
constexpr int kAverageOnlyCategory = 3;

struct DictionaryRow {
    QString code;
    QString name;
    QString address;
    int nameColumn = -1;    // the sheet column of the name; differs from the address's until set
    int addressColumn = -2;
    std::array<double, kGroups> min{};
    std::array<double, kGroups> av{};
    std::array<double, kGroups> max{};
};

// A code of the region, a district or a city directly under the region.
bool IsUpperLevel(const QString& code) {
    const auto part = [&code](int from, int to) { return code.mid(from - 1, to - from + 1); };
    return part(3, 13) == QStringLiteral("00000000000") || part(6, 13) == QStringLiteral("00000000") ||
           (part(3, 5) == QStringLiteral("000") && part(6, 8) != QStringLiteral("000") &&
            part(9, 11) == QStringLiteral("000"));
}

// The fields of the value groups: "Min", "Max" or "Av" and the group's number.
const QRegularExpression& GroupField() {
    static const QRegularExpression field(QStringLiteral("^(Min|Max|Av)(\\d+)$"));
    return field;
}

class DictionarySheetRun {
public:
    explicit DictionarySheetRun(TLoadExcelData& worker)
        : m_worker(worker), m_db(worker.Connection()),
          m_find(m_db, QStringLiteral("SELECT ID FROM Dictionary WHERE CategoryID = ? AND KLADR IS ? AND "
                                      "Name IS ? ORDER BY ID LIMIT 1")) {
        for (const RELATION& relation : *m_worker.Relations) {
            const auto match = GroupField().match(relation.FieldName);
            if (!match.hasMatch()) continue;
            const int n = match.captured(2).toInt();
            if (n >= 1 && n <= kGroups) m_mappedValues.insert(relation.FieldName);
        }
    }

    void Run() {
        m_worker.SetCountNoun(ObjectsNoun());
        while (m_worker.NextRow())
            LoadRow();
        m_worker.ProtocolLine(ObjectsNoun().countedAfter(Participle(QStringLiteral("Загружен")), m_loaded));
    }

private:
    // False when the row is refused (its line written).
    bool ReadRow(DictionaryRow& row) {
        const QRegularExpression& groupField = GroupField();
        for (const RELATION& relation : *m_worker.Relations) {
            const QString& field = relation.FieldName;
            const int column = relation.ExcelColumn;
            const excel::SheetCell& cell = m_worker.CellAt(column);
            if (cell.kind == excel::CellKind::Error) {
                m_worker.CellLine(column, QStringLiteral("содержит неверные данные"), true);
                return false;
            }
            const QString text = TrimmedCellText(cell);
            if (field == QLatin1StringView("Name") && !text.isEmpty()) {
                row.name = text;
                row.nameColumn = column;
            } else if (field == QLatin1StringView("Address") && !text.isEmpty()) {
                row.address = text;
                row.addressColumn = column;
            } else if (field == QLatin1StringView("KLADR")) {
                QString code = text;
                if (code.size() >= 2 && code.size() <= 12) code = code.leftJustified(13, u'0');
                row.code = code.size() == 13 ? CurrentRegionCode(m_worker, code) : QString();
                if (row.code.isEmpty()) {
                    m_worker.CellLine(
                        column, QStringLiteral("содержит неверный КЛАДР (") + EchoedValue(code) + u')', true);
                    return false;
                }
            } else if (const auto match = groupField.match(field); match.hasMatch()) {
                const int n = match.captured(2).toInt();
                if (n < 1 || n > kGroups) continue;
                // A value is the number its text begins with ("12abc" is 12); a text without one
                // quietly leaves the column empty and the row goes on. An error value is no text a
                // user typed, so it still refuses the row.
                if (cell.kind == excel::CellKind::Error) {
                    m_worker.CellLine(column, QStringLiteral("содержит неверные данные"), true);
                    return false;
                }
                const CellValue<double> value = ReadCellLeadingNumber(cell);
                if (value.isBad()) continue;
                auto& values = match.captured(1) == QLatin1StringView("Min")   ? row.min
                               : match.captured(1) == QLatin1StringView("Max") ? row.max
                                                                               : row.av;
                values[std::size_t(n - 1)] = value.value;
            }
        }
        return true;
    }

    void LoadRow() {
        DictionaryRow row;
        if (!ReadRow(row)) return;
        // The address and the name of the row.
        const QString classifierAddress = m_worker.RegionTree ? m_worker.RegionTree->AddressByKLADR(row.code) : QString();
        QVariant address;
        QVariant name;
        if (row.addressColumn != row.nameColumn) {
            address = row.address.isEmpty() ? classifierAddress : row.address;
            if (!row.name.isEmpty()) name = row.name;
        } else if (IsUpperLevel(row.code)) {
            address = row.address;
        } else {
            address = classifierAddress;
            name = row.address;
        }
        QStringList columns{QStringLiteral("Address")};
        QVariantList values{address};
        if (!name.isNull()) {
            columns << QStringLiteral("Name");
            values << name;
        }
        // The mapped value columns whose cells give no value: a row loaded before is emptied there,
        // so that it becomes what the sheet says.
        QStringList emptied;
        const bool averageOnly = m_worker.CategoryID == kAverageOnlyCategory;
        for (int n = 1; n <= kGroups; ++n) {
            const std::size_t i = std::size_t(n - 1);
            const auto add = [&](const char* prefix, double value) {
                const QString column = QLatin1StringView(prefix) + QString::number(n);
                if (value > kLeastValue) {
                    columns << column;
                    values << value;
                } else if (m_mappedValues.contains(column)) {
                    emptied << column;
                }
            };
            if (!averageOnly) add("Min", row.min[i]);
            add("Av", row.av[i]);
            if (!averageOnly) add("Max", row.max[i]);
        }

        TExcelRowWrite write(m_db);
        try {
            // A row of the same category, code and name is the row loaded before: it is updated,
            // so that loading a sheet again does not double the indicators.
            m_find.reset();
            m_find.bindAll({m_worker.CategoryID, row.code, name});
            const QVariant id = m_find.step() ? m_find.columnValue(0) : QVariant();
            m_find.reset();
            if (id.isNull()) {
                columns << QStringLiteral("CategoryID") << QStringLiteral("KLADR");
                values << m_worker.CategoryID << row.code;
                m_db.execute(QStringLiteral("INSERT INTO Dictionary (") + columns.join(QStringLiteral(", ")) +
                                 QStringLiteral(") VALUES (") +
                                 QStringList(columns.size(), QStringLiteral("?")).join(u',') + u')',
                             values);
            } else {
                for (const QString& column : emptied) {
                    columns << column;
                    values << QVariant();
                }
                values << id;
                m_db.execute(QStringLiteral("UPDATE Dictionary SET ") + columns.join(QStringLiteral(" = ?, ")) +
                                 QStringLiteral(" = ? WHERE ID = ?"),
                             values);
            }
        } catch (const std::exception& e) {
            if (!m_db.inTransaction()) throw;
            write.Undo();
            m_worker.SkipRow(ErrorLine(e));
            return;
        }
        write.Commit();
        m_worker.ShowProgress(++m_loaded);
        m_worker.CommitInBatches();
    }

    TLoadExcelData& m_worker;
    db::Connection& m_db;
    db::Statement m_find;
    QSet<QString> m_mappedValues; // the value columns the mapping names
    int m_loaded = 0;
};

} // namespace

void LoadDictionarySheet(TLoadExcelData& worker) {
    DictionarySheetRun(worker).Run();
}
