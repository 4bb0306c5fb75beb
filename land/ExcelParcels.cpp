#include "land/ExcelParcels.h"

#include "common/core/Kladr.h"
#include "common/db/Connection.h"
#include "common/db/Schema.h"
#include "common/db/Statement.h"
#include "common/exchange/ThreadLoadExcel.h"
#include "common/ui/ErrorMessage.h"
#include "land/CalcCodes.h"
#include "land/Function.h"
#include "land/PlotLoadRules.h"
#include "land/PlotLoader.h"

#include <QRegularExpression>

#include <cmath>
#include <exception>
#include <unordered_map>

std::unique_ptr<TParcelKeys> ParcelKeys;

void FreeParcelKeys() {
    ParcelKeys.reset();
}

// Day count of 2 January 1900: a date before it counts as no date.
constexpr double kFirstDay = 3;

int TParcelKeys::DayOf(double days) {
    return days < kFirstDay ? 0 : int(std::trunc(days));
}

TParcelKeys TParcelKeys::Read(db::Connection& connection) {
    TParcelKeys keys;
    db::Statement rows(connection,
                       QStringLiteral("SELECT ID, CadastralNo, DateSaveXML FROM Parcels ORDER BY CadastralNo, ID"));
    while (rows.step()) {
        const auto number = ParseCadastralNo(rows.columnText(1));
        if (!number) continue;
        keys.Add(*number, rows.isNull(2) ? 0 : DayOf(rows.columnDouble(2)), rows.columnInt64(0));
    }
    return keys;
}

std::optional<qint64> TParcelKeys::Find(const CadastralNumber& number, int day) const {
    const auto found = ids_.constFind(Key(CadastralNoKey(number), day));
    if (found == ids_.constEnd()) return std::nullopt;
    return *found;
}

bool TParcelKeys::Add(const CadastralNumber& number, int day, qint64 id) {
    const Key key(CadastralNoKey(number), day);
    if (ids_.contains(key)) return false;
    ids_.insert(key, id);
    return true;
}

void TParcelKeys::Remove(const CadastralNumber& number, int day) {
    ids_.remove(Key(CadastralNoKey(number), day));
}

namespace {

// The smallest area that counts (square metres).
constexpr double kMinArea = 0.0001;

enum class ColumnKind { Text, Integer, Real, Date };

struct ColumnInfo {
    ColumnKind kind = ColumnKind::Text;
    int width = -1; // characters; -1 none declared
};

// The Parcels columns a mapped name stores into by its type: read from the table itself, so the
// widths are the declared ones. The two dates are REAL columns read as dates.
QHash<QString, ColumnInfo> ReadParcelsColumns(db::Connection& connection) {
    static const QRegularExpression kText(QStringLiteral(R"(^\s*(?:VAR)?(?:CHAR|TEXT)\s*(?:\(\s*(\d+)\s*\))?\s*$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QHash<QString, ColumnInfo> columns;
    db::Statement rows(connection, QStringLiteral("SELECT name, type FROM pragma_table_info('Parcels')"));
    while (rows.step()) {
        const QString name = rows.columnText(0);
        const QString type = rows.columnText(1);
        ColumnInfo info;
        if (const auto match = kText.match(type); match.hasMatch()) {
            info.kind = ColumnKind::Text;
            if (!match.captured(1).isEmpty()) info.width = match.captured(1).toInt();
        } else if (name == QLatin1StringView("DateSaveXML") || name == QLatin1StringView("DocDateXML")) {
            info.kind = ColumnKind::Date;
        } else if (type.startsWith(QLatin1StringView("INT"), Qt::CaseInsensitive)) {
            info.kind = ColumnKind::Integer;
        } else {
            info.kind = ColumnKind::Real;
        }
        columns.insert(name, info);
    }
    // The columns that only the import's own rules write.
    for (const char* own : {"ID", "CadastralNo", "PoselsID", "ZorID", "VRIsID", "NameCodeCalc"})
        columns.remove(QString::fromLatin1(own));
    return columns;
}

// The sheet's category number as a CategoryID: 1 stays 1, 2 to 8 become 3 to 9; -1 otherwise.
int CategoryIdOfNumber(int number) {
    if (number == 1) return 1;
    if (number >= 2 && number <= 8) return number + 1;
    return -1;
}

// What one sheet row gives.
struct RowState {
    CadastralNumber number;
    QString written; // the number as read
    int day = 0;
    double date = 0; // 0: none
    QString settlementCode;
    QString zorName;
    int segment = -1;
    int category = -1;
    double cost = -1;
    double newCost = -1;
    double scCost = -1;
    double newScCost = -1;
    double area = -1;
    bool kladrMapped = false;
    bool segmentMapped = false;
    bool categoryMapped = false;
    bool areaMapped = false;
    std::optional<bool> payer;
    // The columns written as they stand, in mapping order.
    std::vector<std::pair<QString, QVariant>> values;
};

class ParcelsSheetRun {
public:
    explicit ParcelsSheetRun(TLoadExcelData& worker)
        : m_worker(worker), m_db(worker.Connection()), m_columns(ReadParcelsColumns(m_db)),
          m_storedRow(m_db, QStringLiteral("SELECT PoselsID, Area FROM Parcels WHERE ID = ?")) {
        ReadLookups();
    }

    void Run();

private:
    void ReadLookups();
    // Pass 1: number and date; false when the row is skipped.
    bool ReadKey(RowState& row);
    // Pass 2: every other column; false when the row is skipped.
    bool ReadColumns(RowState& row);
    bool ReadColumn(RowState& row, const RELATION& relation, const QString& name);
    bool StoreByType(RowState& row, int column, const QString& name, const ColumnInfo& info);
    // Completion and write; false when the row is skipped (its line written).
    bool Complete(RowState& row, TExcelRowWrite& write);
    bool GiveSettlement(RowState& row, TExcelRowWrite& write, std::optional<qint64>& poselsId);
    bool PlaceholderSettlement(TExcelRowWrite& write, std::optional<qint64>& poselsId);
    bool PlaceholderMO(TExcelRowWrite& write, bool find, const QString& failure);
    void Write(RowState& row, qint64 id, TExcelRowWrite& write);
    bool BadCell(int column) {
        m_worker.CellLine(column, QStringLiteral("содержит неверные данные"), true);
        return false;
    }

    TLoadExcelData& m_worker;
    db::Connection& m_db;
    QHash<QString, ColumnInfo> m_columns;
    db::Statement m_storedRow;
    QHash<QString, qint64> m_posels;          // KLADR -> ID, the first row of a code
    QHash<QString, qint64> m_zors;            // name + "\n" + KLADR -> ID
    QHash<QPair<int, int>, qint64> m_useKinds; // (CategoryID, No) -> ID
    // The written statements by the list of their columns ("+" insert, "=" update).
    std::unordered_map<QString, std::unique_ptr<db::Statement>> m_statements;
    int m_placeholderMO = -1;
    int m_placeholderPosel = -1;
    int m_loaded = 0;
    // The stored row of an update.
    qint64 m_id = 0;
    QVariant m_storedPosel;
    double m_storedArea = 0;
};

void ParcelsSheetRun::ReadLookups() {
    db::Statement posels(m_db, QStringLiteral("SELECT ID, KLADR FROM Posels ORDER BY ID"));
    while (posels.step())
        if (!posels.isNull(1) && !m_posels.contains(posels.columnText(1)))
            m_posels.insert(posels.columnText(1), posels.columnInt64(0));
    db::Statement zors(m_db, QStringLiteral("SELECT ID, Name, KLADR FROM Zors ORDER BY ID"));
    while (zors.step()) {
        const QString key = zors.columnText(1) + u'\n' + zors.columnText(2);
        if (!m_zors.contains(key)) m_zors.insert(key, zors.columnInt64(0));
    }
    db::Statement kinds(m_db, QStringLiteral("SELECT ID, CategoryID, \"No\" FROM VRIs ORDER BY ID"));
    while (kinds.step()) {
        const QPair<int, int> key(kinds.columnInt(1), kinds.columnInt(2));
        if (!m_useKinds.contains(key)) m_useKinds.insert(key, kinds.columnInt64(0));
    }
}

bool ParcelsSheetRun::ReadKey(RowState& row) {
    bool numberSeen = false;
    bool dateSeen = false;
    for (const RELATION& relation : *m_worker.Relations) {
        if (relation.FieldName == QLatin1StringView("CadastralNo2")) {
            numberSeen = true;
            const excel::SheetCell& cell = m_worker.CellAt(relation.ExcelColumn);
            const QString text = TrimmedCellText(cell);
            const auto number = cell.kind == excel::CellKind::Error ? std::nullopt : ParseCadastralNo(text);
            if (!number) {
                m_worker.CellLine(relation.ExcelColumn, QStringLiteral("содержит неверный кадастровый номер"), true);
                return false;
            }
            row.number = *number;
            row.written = text;
        } else if (relation.FieldName == QLatin1StringView("DateSaveXML")) {
            dateSeen = true;
            const CellValue<double> date = ReadCellDate(m_worker.CellAt(relation.ExcelColumn));
            if (date.isBad()) return BadCell(relation.ExcelColumn);
            row.date = date.value;
        }
        if (numberSeen && dateSeen) break;
    }
    // The mapping always pairs the number; without it no row has a plot to go to.
    if (!numberSeen) return false;
    row.day = TParcelKeys::DayOf(row.date);
    return true;
}

bool ParcelsSheetRun::ReadColumns(RowState& row) {
    for (const RELATION& relation : *m_worker.Relations) {
        const QString& field = relation.FieldName;
        if (field == QLatin1StringView("CadastralNo") || field == QLatin1StringView("CadastralNo2") ||
            field == QLatin1StringView("DateSaveXML"))
            continue;
        QString name = field;
        if (name == QLatin1StringView("PNewSCCost"))
            name = QStringLiteral("NewSCCost");
        else if (name == QLatin1StringView("PSCCost"))
            name = QStringLiteral("SCCost");
        else if (name == QLatin1StringView("ParcelsName"))
            name = QStringLiteral("Name");
        if (m_worker.CellAt(relation.ExcelColumn).kind == excel::CellKind::Error) return BadCell(relation.ExcelColumn);
        if (!ReadColumn(row, relation, name)) return false;
    }
    return true;
}

bool ParcelsSheetRun::ReadColumn(RowState& row, const RELATION& relation, const QString& name) {
    const int column = relation.ExcelColumn;
    const excel::SheetCell& cell = m_worker.CellAt(column);
    // A number of the sheet: an empty cell gives none (-1), so it changes nothing stored.
    const auto number = [&](double& target) {
        const CellValue<double> value = ReadCellNumber(cell);
        if (value.isBad()) return BadCell(column);
        if (value.hasValue()) target = value.value;
        return true;
    };
    const auto integer = [&](int& target, bool& mapped) {
        const CellValue<qint64> value = ReadCellInteger(cell);
        if (value.isBad()) return BadCell(column);
        if (value.hasValue()) {
            mapped = true;
            target = int(value.value);
        }
        return true;
    };

    if (name == QLatin1StringView("KLADR")) {
        row.kladrMapped = true;
        const QString code = PadKLADRCode(TrimmedCellText(cell));
        if (code.size() == 13)
            row.settlementCode = code;
        else
            m_worker.CellLine(column, QStringLiteral("содержит неверный КЛАДР"), false);
        return true;
    }
    if (name == QLatin1StringView("CodeCalc")) {
        const QString text = TrimmedCellText(cell);
        if (text.isEmpty()) return true; // an empty cell leaves the stored code
        const CalculationCode* code = FindCalculationCode(text);
        row.values.emplace_back(QStringLiteral("CodeCalc"), CutToColumn(text, m_columns.value(name).width));
        if (!code) m_worker.CellLine(column, QStringLiteral("содержит неверный код расчета"), false);
        row.values.emplace_back(QStringLiteral("NameCodeCalc"),
                                code ? QVariant(CutToColumn(QString::fromUtf8(code->name), 160)) : QVariant());
        return true;
    }
    if (name == QLatin1StringView("PCost")) return number(row.cost);
    if (name == QLatin1StringView("PNewCost")) return number(row.newCost);
    if (name == QLatin1StringView("SCCost")) return number(row.scCost);
    if (name == QLatin1StringView("NewSCCost")) return number(row.newScCost);
    if (name == QLatin1StringView("Area")) {
        row.areaMapped = true;
        return number(row.area);
    }
    if (name == QLatin1StringView("SegmentNo")) {
        if (!integer(row.segment, row.segmentMapped)) return false;
        if (row.segmentMapped && (row.segment < 1 || row.segment > 100)) {
            m_worker.CellLine(column, QStringLiteral("содержит неверный номер сегмента"), false);
            row.segment = 0;
        }
        return true;
    }
    if (name == QLatin1StringView("CategoryNo") || name == QLatin1StringView("CategoryID")) {
        if (!integer(row.category, row.categoryMapped)) return false;
        if (row.categoryMapped && (row.category < 1 || row.category > 8)) {
            m_worker.CellLine(column, QStringLiteral("содержит неверный номер категории земель"), false);
            row.category = -1;
        }
        return true;
    }
    if (name == QLatin1StringView("Payer")) {
        if (cell.kind == excel::CellKind::Boolean) {
            row.payer = cell.number != 0;
        } else {
            const QString text = TrimmedCellText(cell);
            if (!text.isEmpty()) row.payer = text.toUpper() != QStringLiteral("НЕТ");
        }
        return true;
    }
    if (name == QLatin1StringView("ZorName")) {
        row.zorName = TrimmedCellText(cell);
        return true;
    }
    const auto info = m_columns.constFind(name);
    if (info == m_columns.constEnd()) return true; // no column of the table: passed over
    return StoreByType(row, column, name, *info);
}

bool ParcelsSheetRun::StoreByType(RowState& row, int column, const QString& name, const ColumnInfo& info) {
    const excel::SheetCell& cell = m_worker.CellAt(column);
    // An empty cell leaves the stored value as it is.
    switch (info.kind) {
    case ColumnKind::Integer: {
        const CellValue<qint64> value = ReadCellInteger(cell);
        if (value.isBad()) return BadCell(column);
        if (value.hasValue()) row.values.emplace_back(name, value.value);
        return true;
    }
    case ColumnKind::Real: {
        const CellValue<double> value = ReadCellNumber(cell);
        if (value.isBad()) return BadCell(column);
        if (value.hasValue()) row.values.emplace_back(name, value.value);
        return true;
    }
    case ColumnKind::Date: {
        const CellValue<double> value = ReadCellDate(cell);
        if (value.isBad()) return BadCell(column);
        if (value.hasValue()) row.values.emplace_back(name, value.value);
        return true;
    }
    case ColumnKind::Text: {
        const QString text = TrimmedCellText(cell);
        if (text.isEmpty()) return true;
        if (info.width >= 0 && text.size() > info.width)
            m_worker.CellLine(column,
                              QStringLiteral("содержит текст размером более %1 знаков").arg(info.width), false);
        row.values.emplace_back(name, CutToColumn(text, info.width >= 0 ? info.width : int(text.size())));
        return true;
    }
    }
    return true;
}

bool ParcelsSheetRun::PlaceholderMO(TExcelRowWrite& write, bool find, const QString& failure) {
    if (m_placeholderMO != -1) return true;
    try {
        if (find) m_placeholderMO = FindUnspecifiedMO(m_db);
        if (m_placeholderMO == -1) {
            m_placeholderMO = GetUnspecifiedMO(m_db);
            write.OnUndo([this] { m_placeholderMO = -1; });
        }
    } catch (const std::exception&) {
        m_placeholderMO = -1;
    }
    if (m_placeholderMO != -1) return true;
    m_worker.SkipRow(failure);
    return false;
}

bool ParcelsSheetRun::PlaceholderSettlement(TExcelRowWrite& write, std::optional<qint64>& poselsId) {
    if (!PlaceholderMO(write, false, QStringLiteral("ошибка при добавлении муниципального образования")))
        return false;
    if (m_placeholderPosel == -1) {
        try {
            const bool existed = FindUnspecifiedPosel(m_db, m_worker.RegionCode) != -1;
            m_placeholderPosel = GetUnspecifiedPosel(m_db, m_placeholderMO, m_worker.RegionCode);
            if (!existed) write.OnUndo([this] { m_placeholderPosel = -1; });
        } catch (const std::exception&) {
            m_placeholderPosel = -1;
        }
        if (m_placeholderPosel == -1) {
            m_worker.SkipRow(QStringLiteral("ошибка при добавлении населенного пункта"));
            return false;
        }
    }
    poselsId = m_placeholderPosel;
    return true;
}

bool ParcelsSheetRun::GiveSettlement(RowState& row, TExcelRowWrite& write, std::optional<qint64>& poselsId) {
    if (row.settlementCode.isEmpty()) {
        if (row.kladrMapped) m_worker.RowWarning(QStringLiteral("отсутствует КЛАДР населенного пункта"));
        // An updated plot keeps its settlement when the sheet says nothing of it.
        if (m_storedPosel.isNull() || row.kladrMapped) return PlaceholderSettlement(write, poselsId);
        return true;
    }
    const QString& code = row.settlementCode;
    if (const auto found = m_posels.constFind(code); found != m_posels.constEnd()) {
        poselsId = *found;
        return true;
    }
    if (!PlaceholderMO(write, true, QStringLiteral("Ошибка при добавлении муниципального образования")))
        return false;
    if (m_worker.RegionTree && m_worker.RegionTree->Contains(code)) {
        try {
            m_db.execute(QStringLiteral("INSERT INTO Posels (KLADR, MOsID) VALUES (?, ?)"), {code, m_placeholderMO});
        } catch (const std::exception& e) {
            m_worker.SkipRow(ErrorLine(e));
            return false;
        }
        const qint64 id = m_db.lastInsertId();
        m_posels.insert(code, id);
        write.OnUndo([this, code] { m_posels.remove(code); });
        poselsId = id;
        return true;
    }
    m_worker.RowWarning(QStringLiteral("неверный КЛАДР населенного пункта"));
    return PlaceholderSettlement(write, poselsId);
}

// A specific cost from the sheet's specific cost s, cost c and area a (each -1 when not given)
// and the row's area a2; none when the column is left as it is.
std::optional<double> SpecificCost(double s, double c, double a, double a2) {
    if (s > 0) return s;
    if (c > 0 && a > 0) return a > kMinArea ? c / a : 0;
    if (c > 0 && a2 > kMinArea) return c / a2;
    if (s >= 0) return 0.0;
    return std::nullopt;
}

bool ParcelsSheetRun::Complete(RowState& row, TExcelRowWrite& write) {
    std::optional<qint64> poselsId;
    if (!GiveSettlement(row, write, poselsId)) return false;
    if (poselsId) row.values.emplace_back(QStringLiteral("PoselsID"), *poselsId);

    if (!row.settlementCode.isEmpty() && !row.zorName.isEmpty()) {
        const QString name = CutToColumn(row.zorName, 255);
        const QString key = name + u'\n' + row.settlementCode;
        qint64 zorId = m_zors.value(key, -1);
        if (zorId == -1) {
            m_db.execute(QStringLiteral("INSERT INTO Zors (Name, KLADR) VALUES (?, ?)"), {name, row.settlementCode});
            zorId = m_db.lastInsertId();
            m_zors.insert(key, zorId);
            write.OnUndo([this, key] { m_zors.remove(key); });
        }
        row.values.emplace_back(QStringLiteral("ZorID"), zorId);
    }

    if (row.categoryMapped && row.category == -1) {
        m_worker.SkipRow(QStringLiteral("неверно указана категория земель"));
        return false;
    }
    if (row.segmentMapped) {
        const int categoryId = row.categoryMapped ? CategoryIdOfNumber(row.category) : -1;
        const auto kind = m_useKinds.constFind({categoryId, row.segment});
        if (kind == m_useKinds.constEnd()) {
            m_worker.SkipRow(QStringLiteral("неверно указан номер сегмента или категория земель"));
            return false;
        }
        row.values.emplace_back(QStringLiteral("VRIsID"), *kind);
    }

    double area = m_storedArea;
    if (row.area >= 0) {
        row.values.emplace_back(QStringLiteral("Area"), row.area);
        area = row.area;
    }
    if (row.areaMapped && area <= kMinArea) m_worker.RowWarning(QStringLiteral("отсутствует площадь участка"));
    if (row.cost > 0) row.values.emplace_back(QStringLiteral("Cost"), row.cost);
    if (row.newCost > 0) row.values.emplace_back(QStringLiteral("NewCost"), row.newCost);
    if (const auto sc = SpecificCost(row.scCost, row.cost, row.area, area))
        row.values.emplace_back(QStringLiteral("SCCost"), *sc);
    if (const auto sc = SpecificCost(row.newScCost, row.newCost, row.area, area))
        row.values.emplace_back(QStringLiteral("NewSCCost"), *sc);
    if (row.payer)
        row.values.emplace_back(QStringLiteral("Payer"), *row.payer ? 1 : 0);
    else if (m_id == 0)
        row.values.emplace_back(QStringLiteral("Payer"), 1);

    Write(row, m_id, write);
    return true;
}

void ParcelsSheetRun::Write(RowState& row, qint64 id, TExcelRowWrite& write) {
    row.values.emplace_back(QStringLiteral("DateSaveXML"), row.date >= kFirstDay ? QVariant(row.date) : QVariant());
    // A column given twice (one sheet column paired twice) takes its last value. The rows of a
    // sheet mostly name the same columns: the statement is kept by their list.
    QStringList columns;
    QVariantList values;
    for (auto& [column, value] : row.values) {
        if (const qsizetype at = columns.indexOf(column); at >= 0) {
            values[at] = std::move(value);
            continue;
        }
        columns << column;
        values << std::move(value);
    }
    if (id == 0) {
        columns << QStringLiteral("CadastralNo") << QStringLiteral("CadastralNo2");
        values << QString::fromLatin1(NormalCadastralNoText(row.number))
               << CutToColumn(row.written, m_columns.value(QStringLiteral("CadastralNo2")).width);
    } else {
        values << id;
    }
    const QString key = (id == 0 ? QStringLiteral("+") : QStringLiteral("=")) + columns.join(u',');
    std::unique_ptr<db::Statement>& statement = m_statements[key];
    if (!statement) {
        QStringList quoted;
        for (const QString& column : columns)
            quoted << db::quoteIdentifier(column);
        const QString sql = id == 0 ? QStringLiteral("INSERT INTO Parcels (") + quoted.join(QStringLiteral(", ")) +
                                          QStringLiteral(") VALUES (") +
                                          QStringList(columns.size(), QStringLiteral("?")).join(u',') + u')'
                                    : QStringLiteral("UPDATE Parcels SET ") + quoted.join(QStringLiteral(" = ?, ")) +
                                          QStringLiteral(" = ? WHERE ID = ?");
        statement = std::make_unique<db::Statement>(m_db, sql);
    }
    statement->reset();
    statement->bindAll(values);
    statement->exec();
    if (id == 0) {
        const CadastralNumber number = row.number;
        const int day = row.day;
        if (ParcelKeys->Add(number, day, m_db.lastInsertId()))
            write.OnUndo([number, day] { ParcelKeys->Remove(number, day); });
    }
}

void ParcelsSheetRun::Run() {
    m_worker.SetCountNoun(QStringLiteral(" участков"));
    while (m_worker.NextRow()) {
        RowState row;
        if (!ReadKey(row)) continue;
        m_id = 0;
        m_storedPosel = QVariant();
        m_storedArea = 0;
        if (const auto id = ParcelKeys->Find(row.number, row.day)) {
            m_storedRow.reset();
            m_storedRow.bind(1, *id);
            if (m_storedRow.step()) {
                m_id = *id;
                m_storedPosel = m_storedRow.columnValue(0);
                m_storedArea = m_storedRow.columnDouble(1);
            }
            m_storedRow.reset();
        }
        if (!ReadColumns(row)) continue;
        TExcelRowWrite write(m_db);
        try {
            if (!Complete(row, write)) {
                write.Undo();
                continue;
            }
        } catch (const std::exception& e) {
            // A failure that took the workbook's transaction with it (a full disk) ends the run.
            if (!m_db.inTransaction()) throw;
            write.Undo();
            m_worker.SkipRow(ErrorLine(e));
            continue;
        }
        write.Commit();
        m_worker.ShowProgress(++m_loaded);
    }
    m_worker.ProtocolLine(QStringLiteral("Загружено %1 участков").arg(m_loaded));
}

} // namespace

void LoadParcelsSheet(TLoadExcelData& worker) {
    if (!ParcelKeys) ParcelKeys = std::make_unique<TParcelKeys>(TParcelKeys::Read(worker.Connection()));
    try {
        ParcelsSheetRun(worker).Run();
    } catch (...) {
        // The workbook is undone: the plots it listed may not exist, so the batch reads the list
        // anew.
        ParcelKeys.reset();
        throw;
    }
}
