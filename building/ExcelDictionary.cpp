#include "building/ExcelKinds.h"

#include "building/BuildingRecord.h"
#include "common/core/EchoedValue.h"
#include "common/core/Kladr.h"
#include "common/db/Connection.h"
#include "common/db/Statement.h"
#include "common/exchange/ThreadLoadExcel.h"

#include <QRegularExpression>

#include <array>
#include <vector>

namespace {

constexpr int kKinds = 7;
// A value at or below it leaves its column empty.
constexpr double kLeastValue = 0.001;

// The text columns of Dictionary with their widths.
struct TextColumn {
    const char* name;
    int width;
};
constexpr TextColumn kTexts[] = {{"Address", 255}, {"KLADR", 20}, {"CadastralBlock", 20}, {"CadastralNo", 20}};
constexpr std::size_t kTextCount = std::size(kTexts);
constexpr std::size_t kKLADR = 1;

// One indicators row as the sheet gives it.
struct IndicatorRow {
    std::array<QString, kTextCount> texts;
    // Minimum, average and maximum of each kind; 0 when not given.
    std::array<std::array<double, 3>, kKinds> values{};
};

// The value columns in the order of IndicatorRow::values, "Min", "Av", "Max" of a kind.
constexpr const char* kValuePrefixes[] = {"Min", "Av", "Max"};

const QString kBadData = QStringLiteral("содержит неверные данные");

class DictionarySheetRun {
public:
    explicit DictionarySheetRun(TLoadExcelData& worker) : m_worker(worker), m_db(worker.Connection()) {}

    void Run() {
        m_worker.SetCountNoun(ObjectsNoun());
        // Everything is read and checked before the table is touched, so that a cancel or a
        // workbook that gives nothing leaves the indicators as they were.
        while (m_worker.NextRow()) {
            IndicatorRow row;
            if (!ReadRow(row)) continue;
            const auto& t = row.texts;
            if (t[kKLADR].isEmpty() && t[2].isEmpty() && t[3].isEmpty()) continue; // nothing to find it by
            m_rows.push_back(std::move(row));
            m_worker.ShowProgress(int(m_rows.size()));
        }
        if (m_worker.IsCancelled()) {
            m_worker.ProtocolLine(QStringLiteral("Загружено 0 объектов"));
            return;
        }
        if (m_rows.empty()) {
            m_worker.ProtocolLine(QStringLiteral("Загружено 0 объектов"));
            m_worker.ProtocolLine(QStringLiteral("!!! Показатели не заменены: в файле нет строк для загрузки"));
            return;
        }
        Write();
        m_worker.ProtocolLine(ObjectsNoun().countedAfter(Participle(QStringLiteral("Загружен")), qint64(m_rows.size())));
    }

private:
    // False when the row is refused (its line written). A cell that holds no value of its column
    // says so in a line and leaves the column empty, as the objects import does; the row goes on.
    bool ReadRow(IndicatorRow& row) {
        static const QRegularExpression kValueField(QStringLiteral("^(Min|Av|Max)(\\d+)$"));
        for (const RELATION& relation : *m_worker.Relations) {
            const QString& field = relation.FieldName;
            const int column = relation.ExcelColumn;
            const excel::SheetCell& cell = m_worker.CellAt(column);
            if (cell.kind == excel::CellKind::Error) {
                m_worker.CellLine(column, kBadData, false);
                continue;
            }
            const QString text = TrimmedCellText(cell);
            if (text.isEmpty()) continue;
            if (field == QLatin1StringView("KLADR")) {
                const QString code = PadKLADRCode(text);
                if (code.size() != 13 || !m_worker.RegionTree || !m_worker.RegionTree->Contains(code)) {
                    m_worker.CellLine(
                        column, QStringLiteral("содержит неверный КЛАДР (") + EchoedValue(code) + u')', true);
                    return false;
                }
                row.texts[kKLADR] = code;
                continue;
            }
            bool isText = false;
            for (std::size_t i = 0; i < kTextCount; ++i)
                if (field == QLatin1StringView(kTexts[i].name)) {
                    row.texts[i] = text.left(kTexts[i].width);
                    isText = true;
                }
            if (isText) continue;
            const auto match = kValueField.match(field);
            if (!match.hasMatch()) continue;
            const int kind = match.captured(2).toInt();
            if (kind < 1 || kind > kKinds) continue;
            // A value takes the number its text begins with ("12abc" is 12).
            const CellValue<double> value = ReadCellLeadingNumber(cell);
            if (value.isBad()) {
                m_worker.CellLine(column, kBadData, false);
                continue;
            }
            const QString prefix = match.captured(1);
            const std::size_t which = prefix == QLatin1StringView("Min") ? 0 : prefix == QLatin1StringView("Av") ? 1 : 2;
            row.values[std::size_t(kind - 1)][which] = value.value;
        }
        return true;
    }

    // The batch's first workbook that gives rows replaces the indicators; the next ones add to
    // them. All of it inside the workbook's transaction: a failure leaves the table as it was.
    void Write() {
        if (m_worker.FirstOfBatch) m_db.execute(QStringLiteral("DELETE FROM Dictionary"));
        QStringList columns;
        for (const TextColumn& text : kTexts)
            columns << QString::fromLatin1(text.name);
        for (int n = 1; n <= kKinds; ++n)
            for (const char* prefix : kValuePrefixes)
                columns << QString::fromLatin1(prefix) + QString::number(n);
        db::Statement insert(m_db, QStringLiteral("INSERT INTO Dictionary (") + columns.join(QStringLiteral(", ")) +
                                       QStringLiteral(") VALUES (") +
                                       QStringList(columns.size(), QStringLiteral("?")).join(u',') + u')');
        for (const IndicatorRow& row : m_rows) {
            int parameter = 1;
            for (const QString& text : row.texts)
                insert.bind(parameter++, text.isEmpty() ? QVariant() : QVariant(text));
            for (const auto& kind : row.values)
                for (const double value : kind)
                    insert.bind(parameter++, value > kLeastValue ? QVariant(value) : QVariant());
            insert.exec();
            insert.reset();
        }
        InsertedRecordCount += int(m_rows.size());
        m_worker.TableReplaced = m_worker.FirstOfBatch;
    }

    TLoadExcelData& m_worker;
    db::Connection& m_db;
    std::vector<IndicatorRow> m_rows;
};

} // namespace

namespace building {

void LoadDictionarySheet(TLoadExcelData& worker) {
    DictionarySheetRun(worker).Run();
}

} // namespace building
