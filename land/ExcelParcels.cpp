#include "land/ExcelParcels.h"

#include "common/core/Kladr.h"
#include "common/core/Plural.h"
#include "common/core/Rounding.h"
#include "common/db/Connection.h"
#include "common/db/Schema.h"
#include "common/db/Statement.h"
#include "common/exchange/ThreadLoadExcel.h"
#include "common/ui/ErrorMessage.h"
#include "land/CalcCodes.h"
#include "land/FunctionData.h"
#include "land/PlotLoadRules.h"
#include "land/PlotLoader.h"

#include <QRegularExpression>

#include <algorithm>
#include <bit>
#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>
#include <unordered_map>

std::unique_ptr<TExistingNumbers> ParcelKeys;

void FreeParcelKeys() {
    ParcelKeys.reset();
}

namespace {

// Day count of 2 January 1900: a date before it counts as no date.
constexpr double kFirstDay = 3;

// The key's day of a stored or read date (days since 1899-12-30).
int PlotDay(double days) {
    if (days < kFirstDay) return 0;
    return int(std::min(std::trunc(days), double(std::numeric_limits<int>::max())));
}

std::optional<int> StoredPlotDay(const std::optional<double>& date) {
    return date ? PlotDay(*date) : 0;
}

// The smallest area that counts (square metres).
constexpr double kMinArea = 0.0001;

enum class ColumnKind { Text, Integer, Real, Date };

struct ColumnInfo {
    ColumnKind kind = ColumnKind::Text;
    int width = -1; // characters; -1 none declared
    int index = -1; // the column's place in the table
};

// The Parcels columns by name, with their place in the table; the type tells how a mapped value
// is stored, so the widths are the declared ones. The two dates are REAL columns read as dates.
QHash<QString, ColumnInfo> ReadParcelsColumns(db::Connection& connection) {
    static const QRegularExpression kText(QStringLiteral(R"(^\s*(?:VAR)?(?:CHAR|TEXT)\s*(?:\(\s*(\d+)\s*\))?\s*$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QHash<QString, ColumnInfo> columns;
    db::Statement rows(connection, QStringLiteral("SELECT name, type FROM pragma_table_info('Parcels')"));
    while (rows.step()) {
        const QString name = rows.columnText(0);
        const QString type = rows.columnText(1);
        ColumnInfo info;
        info.index = int(columns.size());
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
    return columns;
}

// The columns that only the import's own rules write: a mapped field of that name is passed over.
bool IsOwnColumn(const QString& name) {
    for (const char* own : {"ID", "CadastralNo", "PoselsID", "ZorID", "VRIsID", "NameCodeCalc"})
        if (name == QLatin1StringView(own)) return true;
    return false;
}

// The sheet's category number as a CategoryID: 1 stays 1, 2 to 8 become 3 to 9; -1 otherwise.
int CategoryIdOfNumber(int number) {
    if (number == 1) return 1;
    if (number >= 2 && number <= 8) return number + 1;
    return -1;
}

// What a mapped column does with its cell.
enum class Rule {
    Kladr,
    CodeCalc,
    Cost,
    NewCost,
    ScCost,
    NewScCost,
    Area,
    Segment,
    Category,
    Payer,
    ZorName,
    Store,  // into the Parcels column of its name, by the column's type
    Ignore, // no column of the table: only an error value in it refuses the row
};

// The fields with a rule of their own; the dataset's names of the specific costs and the plot's
// name are the Parcels columns' names.
constexpr std::pair<const char*, Rule> kRules[] = {
    {"KLADR", Rule::Kladr},        {"CodeCalc", Rule::CodeCalc},   {"PCost", Rule::Cost},
    {"PNewCost", Rule::NewCost},   {"SCCost", Rule::ScCost},       {"PSCCost", Rule::ScCost},
    {"NewSCCost", Rule::NewScCost}, {"PNewSCCost", Rule::NewScCost}, {"Area", Rule::Area},
    {"SegmentNo", Rule::Segment},  {"CategoryNo", Rule::Category}, {"CategoryID", Rule::Category},
    {"Payer", Rule::Payer},        {"ZorName", Rule::ZorName},
};

// One pair of the mapping, resolved once a run.
struct ColumnRule {
    Rule rule = Rule::Ignore;
    int column = 0;   // the sheet column, from 1
    ColumnInfo store; // Store: the Parcels column
};

// The key columns of a row, in mapping order.
struct KeyRule {
    bool number = false; // CadastralNo2; otherwise DateSaveXML
    int column = 0;
};

// The values a row writes, by Parcels column: a column given twice keeps its last value. Kept from
// row to row, so that a row allocates nothing for them.
class PlotValues {
public:
    // Columns beyond the 63rd would not fit the set of columns; Parcels has about half as many.
    static constexpr int kMaxColumns = 63;

    explicit PlotValues(int columns) : m_values(std::size_t(columns)) {
        if (columns > kMaxColumns) throw std::runtime_error("Parcels has more columns than the import writes");
    }
    void Clear() { m_set = 0; }
    void Set(const ColumnInfo& column, QVariant value) {
        m_values[std::size_t(column.index)] = std::move(value);
        m_set |= quint64(1) << column.index;
    }
    // The columns set, one bit each by their place in the table.
    quint64 Columns() const { return m_set; }
    const QVariant& At(int index) const { return m_values[std::size_t(index)]; }

private:
    std::vector<QVariant> m_values;
    quint64 m_set = 0;
};

// What one sheet row gives besides the values written as they stand.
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
    bool kladrEmpty = false; // the mapped KLADR cell is empty
    bool segmentMapped = false;
    bool categoryMapped = false;
    bool areaMapped = false;
    std::optional<bool> payer;
};

class ParcelsSheetRun {
public:
    explicit ParcelsSheetRun(TLoadExcelData& worker)
        : m_worker(worker), m_db(worker.Connection()), m_columns(ReadParcelsColumns(m_db)),
          m_values(int(m_columns.size())),
          m_storedRow(m_db, QStringLiteral("SELECT PoselsID, Area FROM Parcels WHERE ID = ?")) {
        for (auto& [target, name] : {std::pair{&m_poselsId, "PoselsID"}, {&m_zorId, "ZorID"}, {&m_vrisId, "VRIsID"},
                                     {&m_area, "Area"}, {&m_cost, "Cost"}, {&m_newCost, "NewCost"},
                                     {&m_scCost, "SCCost"}, {&m_newScCost, "NewSCCost"}, {&m_payer, "Payer"},
                                     {&m_dateSaveXML, "DateSaveXML"}, {&m_codeCalc, "CodeCalc"},
                                     {&m_nameCodeCalc, "NameCodeCalc"}, {&m_cadastralNo, "CadastralNo"},
                                     {&m_cadastralNo2, "CadastralNo2"}})
            *target = Column(QString::fromLatin1(name));
        ResolveMapping();
        ReadLookups();
    }

    void Run();

private:
    ColumnInfo Column(const QString& name) const;
    void ResolveMapping();
    void ReadLookups();
    // Pass 1: number and date; false when the row is skipped.
    bool ReadKey(RowState& row);
    // Pass 2: every other column; false when the row is skipped.
    bool ReadColumns(RowState& row);
    bool ReadColumn(RowState& row, const ColumnRule& rule);
    bool StoreByType(int column, const ColumnInfo& info);
    // Completion and write; false when the row is skipped (its line written).
    bool Complete(RowState& row, TExcelRowWrite& write);
    bool GiveSettlement(RowState& row, TExcelRowWrite& write, std::optional<qint64>& poselsId);
    bool PlaceholderSettlement(TExcelRowWrite& write, std::optional<qint64>& poselsId);
    bool PlaceholderMO(TExcelRowWrite& write, bool find, const QString& failure);
    void Write(RowState& row, qint64 id, TExcelRowWrite& write);
    db::Statement& StatementFor(bool insert);
    bool BadCell(int column) {
        m_worker.CellLine(column, QStringLiteral("содержит неверные данные"), true);
        return false;
    }
    // A number column takes the number its cell begins with ("12abc" is 12, "1e3" is 1000), an
    // integer column the whole number ("7,9" is 7); a text without one is 0, with a warning, and
    // the row goes on. An empty cell stays empty.
    CellValue<double> ReadLeadingNumber(int column) {
        return WarnIfBad(column, ReadCellLeadingNumber(m_worker.CellAt(column)));
    }
    CellValue<double> ReadLeadingInteger(int column) {
        return WarnIfBad(column, ReadCellLeadingInteger(m_worker.CellAt(column)));
    }
    CellValue<double> WarnIfBad(int column, CellValue<double> value) {
        if (!value.isBad()) return value;
        m_worker.CellLine(column, QStringLiteral("содержит неверные данные"), false);
        return {CellValue<double>::State::Value, 0};
    }

    TLoadExcelData& m_worker;
    db::Connection& m_db;
    QHash<QString, ColumnInfo> m_columns;
    PlotValues m_values;
    std::vector<KeyRule> m_keyRules;
    std::vector<ColumnRule> m_rules;
    // The columns the import's own rules write.
    ColumnInfo m_poselsId, m_zorId, m_vrisId, m_area, m_cost, m_newCost, m_scCost, m_newScCost, m_payer,
        m_dateSaveXML, m_codeCalc, m_nameCodeCalc, m_cadastralNo, m_cadastralNo2;
    db::Statement m_storedRow;
    QHash<QString, qint64> m_posels;          // KLADR -> ID, the first row of a code
    QHash<QString, qint64> m_zors;            // name + "\n" + KLADR -> ID
    QHash<QPair<int, int>, qint64> m_useKinds; // (CategoryID, No) -> ID
    // The written statements by the columns they write; the insert statements with the top bit.
    std::unordered_map<quint64, std::unique_ptr<db::Statement>> m_statements;
    int m_placeholderMO = -1;
    int m_placeholderPosel = -1;
    int m_loaded = 0;
    // The stored row of an update.
    qint64 m_id = 0;
    QVariant m_storedPosel;
    double m_storedArea = 0;
};

ColumnInfo ParcelsSheetRun::Column(const QString& name) const {
    const auto found = m_columns.constFind(name);
    if (found == m_columns.constEnd())
        throw std::runtime_error("Parcels has no column " + name.toStdString());
    return *found;
}

void ParcelsSheetRun::ResolveMapping() {
    for (const RELATION& relation : *m_worker.Relations) {
        const QString& field = relation.FieldName;
        const bool number = field == QLatin1StringView("CadastralNo2");
        if (number || field == QLatin1StringView("DateSaveXML")) {
            m_keyRules.push_back({number, relation.ExcelColumn});
            continue;
        }
        if (field == QLatin1StringView("CadastralNo")) continue;
        ColumnRule rule;
        rule.column = relation.ExcelColumn;
        const auto own = std::find_if(std::begin(kRules), std::end(kRules),
                                      [&](const auto& r) { return field == QLatin1StringView(r.first); });
        const QString name = field == QLatin1StringView("ParcelsName") ? QStringLiteral("Name") : field;
        if (own != std::end(kRules)) {
            rule.rule = own->second;
        } else if (const auto column = m_columns.constFind(name); column != m_columns.constEnd() && !IsOwnColumn(name)) {
            rule.rule = Rule::Store;
            rule.store = *column;
        }
        m_rules.push_back(rule);
    }
}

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
    for (const KeyRule& key : m_keyRules) {
        const excel::SheetCell& cell = m_worker.CellAt(key.column);
        if (key.number) {
            numberSeen = true;
            const QString text = TrimmedCellText(cell);
            const auto number = cell.kind == excel::CellKind::Error ? std::nullopt : ParseCadastralNo(text);
            if (!number) {
                m_worker.CellLine(key.column, QStringLiteral("содержит неверный кадастровый номер"), true);
                return false;
            }
            row.number = *number;
            row.written = text;
        } else {
            dateSeen = true;
            // The key's date is the day, month and year the cell begins with.
            const CellValue<double> date = ReadCellLeadingDate(cell);
            if (date.isBad()) return BadCell(key.column);
            row.date = date.value;
        }
        if (numberSeen && dateSeen) break;
    }
    // The mapping always pairs the number; without it no row has a plot to go to.
    if (!numberSeen) return false;
    row.day = PlotDay(row.date);
    return true;
}

bool ParcelsSheetRun::ReadColumns(RowState& row) {
    for (const ColumnRule& rule : m_rules) {
        if (m_worker.CellAt(rule.column).kind == excel::CellKind::Error) return BadCell(rule.column);
        if (!ReadColumn(row, rule)) return false;
    }
    return true;
}

bool ParcelsSheetRun::ReadColumn(RowState& row, const ColumnRule& rule) {
    const int column = rule.column;
    const excel::SheetCell& cell = m_worker.CellAt(column);
    // A number of the sheet: an empty cell gives none (-1), so it changes nothing stored.
    const auto number = [&](double& target) {
        if (const CellValue<double> value = ReadLeadingNumber(column); !value.isEmpty()) target = value.value;
        return true;
    };
    // A segment or category number: a text without one is 0, which its range check answers with a
    // line of its own, so it gets no line for unreadable data besides.
    const auto integer = [&](int& target, bool& mapped) {
        CellValue<double> value = ReadCellLeadingInteger(cell);
        if (value.isBad()) value = {CellValue<double>::State::Value, 0};
        if (!value.isEmpty()) {
            mapped = true;
            // Far outside every range the rules check, but still outside it.
            target = int(std::clamp(value.value, -1e9, 1e9));
        }
        return true;
    };

    switch (rule.rule) {
    case Rule::Kladr: {
        row.kladrMapped = true;
        const QString text = TrimmedCellText(cell);
        // An empty cell is no code, not a wrong one: it says nothing of the settlement.
        if (text.isEmpty()) {
            row.kladrEmpty = true;
            return true;
        }
        const QString code = PadKLADRCode(text);
        if (code.size() == 13)
            row.settlementCode = code;
        else
            m_worker.CellLine(column, QStringLiteral("содержит неверный КЛАДР"), false);
        return true;
    }
    case Rule::CodeCalc: {
        const QString text = TrimmedCellText(cell);
        if (text.isEmpty()) return true; // an empty cell leaves the stored code
        const CalculationCode* code = FindCalculationCode(text);
        m_values.Set(m_codeCalc, CutToColumn(text, m_codeCalc.width));
        if (!code) m_worker.CellLine(column, QStringLiteral("содержит неверный код расчета"), false);
        m_values.Set(m_nameCodeCalc, code ? QVariant(CutToColumn(QString::fromUtf8(code->name), 160)) : QVariant());
        return true;
    }
    case Rule::Cost:
        return number(row.cost);
    case Rule::NewCost:
        return number(row.newCost);
    case Rule::ScCost:
        return number(row.scCost);
    case Rule::NewScCost:
        return number(row.newScCost);
    case Rule::Area:
        row.areaMapped = true;
        return number(row.area);
    case Rule::Segment:
        if (!integer(row.segment, row.segmentMapped)) return false;
        if (row.segmentMapped && (row.segment < 1 || row.segment > 100)) {
            m_worker.CellLine(column, QStringLiteral("содержит неверный номер сегмента"), false);
            row.segment = 0;
        }
        return true;
    case Rule::Category:
        if (!integer(row.category, row.categoryMapped)) return false;
        if (row.categoryMapped && (row.category < 1 || row.category > 8)) {
            m_worker.CellLine(column, QStringLiteral("содержит неверный номер категории земель"), false);
            row.category = -1;
        }
        return true;
    case Rule::Payer:
        if (cell.kind == excel::CellKind::Boolean) {
            row.payer = cell.number != 0;
        } else {
            const QString text = TrimmedCellText(cell);
            if (!text.isEmpty()) row.payer = text.toUpper() != QStringLiteral("НЕТ");
        }
        return true;
    case Rule::ZorName:
        row.zorName = TrimmedCellText(cell);
        return true;
    case Rule::Store:
        return StoreByType(column, rule.store);
    case Rule::Ignore:
        return true;
    }
    return true;
}

bool ParcelsSheetRun::StoreByType(int column, const ColumnInfo& info) {
    const excel::SheetCell& cell = m_worker.CellAt(column);
    // An empty cell leaves the stored value as it is.
    switch (info.kind) {
    case ColumnKind::Integer: {
        if (const CellValue<double> value = ReadLeadingInteger(column); !value.isEmpty())
            m_values.Set(info, qint64(WholeInt64(value.value)));
        return true;
    }
    case ColumnKind::Real: {
        if (const CellValue<double> value = ReadLeadingNumber(column); !value.isEmpty())
            m_values.Set(info, value.value);
        return true;
    }
    case ColumnKind::Date: {
        const CellValue<double> value = ReadCellDate(cell);
        if (value.isBad()) return BadCell(column);
        if (value.hasValue()) m_values.Set(info, value.value);
        return true;
    }
    case ColumnKind::Text: {
        const QString text = TrimmedCellText(cell);
        if (text.isEmpty()) return true;
        if (info.width >= 0 && text.size() > info.width)
            m_worker.CellLine(column,
                              QStringLiteral("содержит текст размером более ") +
                                  SignsAfterMoreNoun().counted(info.width),
                              false);
        m_values.Set(info, CutToColumn(text, info.width >= 0 ? info.width : int(text.size())));
        return true;
    }
    }
    return true;
}

bool ParcelsSheetRun::PlaceholderMO(TExcelRowWrite& write, bool find, const QString& failure) {
    if (m_placeholderMO != -1) return true;
    write.Begin();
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
        write.Begin();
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
        // An updated plot keeps its settlement when the sheet says nothing of it: no KLADR column,
        // or an empty cell in it, as an empty cell of any other column leaves its stored value.
        const bool saysNothing = !row.kladrMapped || row.kladrEmpty;
        if (!m_storedPosel.isNull() && saysNothing) return true;
        if (row.kladrMapped) m_worker.RowWarning(QStringLiteral("отсутствует КЛАДР населенного пункта"));
        return PlaceholderSettlement(write, poselsId);
    }
    const QString& code = row.settlementCode;
    if (const auto found = m_posels.constFind(code); found != m_posels.constEnd()) {
        poselsId = *found;
        return true;
    }
    if (!PlaceholderMO(write, true, QStringLiteral("Ошибка при добавлении муниципального образования")))
        return false;
    if (m_worker.RegionTree && m_worker.RegionTree->Contains(code)) {
        write.Begin();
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
    if (poselsId) m_values.Set(m_poselsId, *poselsId);

    if (!row.settlementCode.isEmpty() && !row.zorName.isEmpty()) {
        const QString name = CutToColumn(row.zorName, 255);
        const QString key = name + u'\n' + row.settlementCode;
        qint64 zorId = m_zors.value(key, -1);
        if (zorId == -1) {
            write.Begin();
            m_db.execute(QStringLiteral("INSERT INTO Zors (Name, KLADR) VALUES (?, ?)"), {name, row.settlementCode});
            zorId = m_db.lastInsertId();
            m_zors.insert(key, zorId);
            write.OnUndo([this, key] { m_zors.remove(key); });
        }
        m_values.Set(m_zorId, zorId);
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
        m_values.Set(m_vrisId, *kind);
    }

    double area = m_storedArea;
    if (row.area >= 0) {
        m_values.Set(m_area, row.area);
        area = row.area;
    }
    if (row.areaMapped && area <= kMinArea) m_worker.RowWarning(QStringLiteral("отсутствует площадь участка"));
    if (row.cost > 0) m_values.Set(m_cost, row.cost);
    if (row.newCost > 0) m_values.Set(m_newCost, row.newCost);
    if (const auto sc = SpecificCost(row.scCost, row.cost, row.area, area)) m_values.Set(m_scCost, *sc);
    if (const auto sc = SpecificCost(row.newScCost, row.newCost, row.area, area)) m_values.Set(m_newScCost, *sc);
    if (row.payer)
        m_values.Set(m_payer, *row.payer ? 1 : 0);
    else if (m_id == 0)
        m_values.Set(m_payer, 1);

    Write(row, m_id, write);
    return true;
}

// The rows of a sheet mostly set the same columns: a statement is made once for each set of them.
db::Statement& ParcelsSheetRun::StatementFor(bool insert) {
    constexpr quint64 kInsert = quint64(1) << 63;
    const quint64 columns = m_values.Columns();
    std::unique_ptr<db::Statement>& statement = m_statements[columns | (insert ? kInsert : 0)];
    if (!statement) {
        QStringList names(m_columns.size());
        for (auto column = m_columns.cbegin(); column != m_columns.cend(); ++column)
            names[column->index] = db::quoteIdentifier(column.key());
        QStringList set;
        for (int index = 0; index < int(names.size()); ++index)
            if (columns & (quint64(1) << index)) set << names[index];
        const QString sql = insert ? QStringLiteral("INSERT INTO Parcels (") + set.join(QStringLiteral(", ")) +
                                         QStringLiteral(") VALUES (") +
                                         QStringList(set.size(), QStringLiteral("?")).join(u',') + u')'
                                   : QStringLiteral("UPDATE Parcels SET ") + set.join(QStringLiteral(" = ?, ")) +
                                         QStringLiteral(" = ? WHERE ID = ?");
        statement = std::make_unique<db::Statement>(m_db, sql);
    }
    return *statement;
}

void ParcelsSheetRun::Write(RowState& row, qint64 id, TExcelRowWrite& write) {
    m_values.Set(m_dateSaveXML, row.date >= kFirstDay ? QVariant(row.date) : QVariant());
    if (id == 0) {
        m_values.Set(m_cadastralNo, QString::fromLatin1(NormalCadastralNoText(row.number)));
        m_values.Set(m_cadastralNo2, CutToColumn(row.written, m_cadastralNo2.width));
    }
    db::Statement& statement = StatementFor(id == 0);
    statement.reset();
    int parameter = 0;
    for (quint64 columns = m_values.Columns(); columns; columns &= columns - 1)
        statement.bind(++parameter, m_values.At(std::countr_zero(columns)));
    if (id != 0) statement.bind(++parameter, id);
    statement.exec();
    if (id == 0) {
        const CadastralNumber number = row.number;
        const int day = row.day;
        if (ParcelKeys->Add(number, day, m_db.lastInsertId()))
            write.OnUndo([number, day] { ParcelKeys->Remove(number, day); });
    }
}

void ParcelsSheetRun::Run() {
    m_worker.SetCountNoun(PlotsNoun());
    while (m_worker.NextRow()) {
        RowState row;
        m_values.Clear();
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
        // Most rows write their plot alone, in one statement that the database undoes by itself
        // when it fails: the row's savepoint begins only before a settlement, land user or
        // placeholder is written for it.
        TExcelRowWrite write(m_db, false);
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
        m_worker.CommitInBatches();
    }
    m_worker.ProtocolLine(PlotsNoun().countedAfter(Participle(QStringLiteral("Загружен")), m_loaded));
}

} // namespace

void LoadParcelsSheet(TLoadExcelData& worker) {
    if (!ParcelKeys)
        ParcelKeys = std::make_unique<TExistingNumbers>(
            TExistingNumbers::ReadByDay(worker.Connection(), QStringLiteral("Parcels"), &StoredPlotDay));
    try {
        ParcelsSheetRun(worker).Run();
    } catch (...) {
        // The workbook is undone: the plots it listed may not exist, so the batch reads the list
        // anew.
        ParcelKeys.reset();
        throw;
    }
}
