#include "building/BuildingRecord.h"

#include "common/core/Prefetch.h"
#include "common/core/Utf8.h"
#include "common/db/Connection.h"
#include "common/db/Statement.h"
#include "common/ui/ErrorMessage.h"

#include <QDate>
#include <QStringList>

#include <bit>
#include <cstring>
#include <cmath>
#include <optional>
#include <span>
#include <utility>
#include <variant>

int InsertedRecordCount = 0;

namespace {

enum class Kind { Text, Integer, Real, Date, Payer };

using Member = std::variant<QString TBuildingValues::*, int TBuildingValues::*, double TBuildingValues::*,
                            QVariant TBuildingValues::*>;

struct Column {
    const char* name;
    Kind kind;
    Member member;
    int width = 0;       // text columns: the table's width
    bool written = true; // false: carried for the importer only
};

// Every member of the object's part by its column name, in the order the insert writes them.
const Column kColumns[] = {
    {"CadastralNo", Kind::Text, &TBuildingValues::CadastralNo, 20},
    {"CadastralNo2", Kind::Text, &TBuildingValues::CadastralNo2, 20},
    {"CadastralBlock", Kind::Text, &TBuildingValues::CadastralBlock, 15},
    {"ObjectTypeID", Kind::Integer, &TBuildingValues::ObjectTypeID},
    {"VRIsNo", Kind::Integer, &TBuildingValues::VRIsNo},
    {"PodgrNo", Kind::Integer, &TBuildingValues::PodgrNo},
    {"Area", Kind::Real, &TBuildingValues::Area},
    {"BuildingName", Kind::Text, &TBuildingValues::BuildingName, 160},
    {"Assignation", Kind::Text, &TBuildingValues::Assignation, 160},
    {"CadastralNoOKS", Kind::Text, &TBuildingValues::CadastralNoOKS, 20},
    {"YearBuilt", Kind::Integer, &TBuildingValues::YearBuilt},
    {"YearUsed", Kind::Integer, &TBuildingValues::YearUsed},
    {"Floors", Kind::Text, &TBuildingValues::Floors, 50},
    {"UndergroundFloors", Kind::Text, &TBuildingValues::UndergroundFloors, 50},
    {"ParentCadastralNo", Kind::Text, &TBuildingValues::ParentCadastralNo, 65},
    {"OKATO", Kind::Text, &TBuildingValues::OKATO, 12},
    {"KLADR", Kind::Text, &TBuildingValues::KLADR, 14},
    {"PostalCode", Kind::Text, &TBuildingValues::PostalCode, 6},
    {"District", Kind::Text, &TBuildingValues::District, 100},
    {"City", Kind::Text, &TBuildingValues::City, 100},
    {"Locality", Kind::Text, &TBuildingValues::Locality, 100},
    {"Street", Kind::Text, &TBuildingValues::Street, 100},
    {"Dom", Kind::Text, &TBuildingValues::Dom, 30},
    {"AddressNote", Kind::Text, &TBuildingValues::AddressNote, 160},
    {"FlatFloors", Kind::Text, &TBuildingValues::FlatFloors, 20},
    {"KeyParameters", Kind::Text, &TBuildingValues::KeyParameters, 150},
    {"Wall", Kind::Text, &TBuildingValues::Wall, 150},
    {"DegreeReadiness", Kind::Integer, &TBuildingValues::DegreeReadiness},
    {"SCCost", Kind::Real, &TBuildingValues::SCCost},
    {"Cost", Kind::Real, &TBuildingValues::Cost},
    {"NewSCCost", Kind::Real, &TBuildingValues::NewSCCost},
    {"NewCost", Kind::Real, &TBuildingValues::NewCost},
    {"Rate", Kind::Real, &TBuildingValues::Rate},
    {"NewRate", Kind::Real, &TBuildingValues::NewRate},
    {"Payer", Kind::Payer, &TBuildingValues::Payer},
    {"Deduction", Kind::Real, &TBuildingValues::Deduction},
    {"Note", Kind::Text, &TBuildingValues::Note, 160},
    {"Note2", Kind::Text, &TBuildingValues::Note2, 160},
    {"DateSaveXML", Kind::Date, &TBuildingValues::DateSaveXML},
    {"DocNoXML", Kind::Text, &TBuildingValues::DocNoXML, 40},
    {"DocNameXML", Kind::Text, &TBuildingValues::DocNameXML, 255},
    {"DocDateXML", Kind::Date, &TBuildingValues::DocDateXML},
    {"MOsID", Kind::Integer, &TBuildingValues::MOsID, 0, false},
    {"MOsName", Kind::Text, &TBuildingValues::MOsName, 0, false},
};

// An update names the columns it sets by their bits.
static_assert(std::size(kColumns) <= 64);

// The numbers an insert stores as 0 when they were not read.
const std::variant<int TBuildingValues::*, double TBuildingValues::*> kZeroWhenUnset[] = {
    &TBuildingValues::Area, &TBuildingValues::YearBuilt, &TBuildingValues::YearUsed, &TBuildingValues::DegreeReadiness,
    &TBuildingValues::SCCost, &TBuildingValues::Cost, &TBuildingValues::NewSCCost, &TBuildingValues::NewCost,
    &TBuildingValues::Rate, &TBuildingValues::NewRate, &TBuildingValues::Deduction};

// The first width characters, a surrogate pair kept whole.
QStringView cut(const QString& text, int width) {
    if (text.size() <= width) return text;
    int size = width;
    if (size > 0 && text.at(size - 1).isHighSurrogate()) --size;
    return QStringView(text).first(size);
}

// Whether the record holds a value for the column: a text that is not empty, a number that is not
// negative, a date of at least 3 days, a Payer that is not null.
bool isSet(const TBuildingValues& data, const Column& column) {
    switch (column.kind) {
    case Kind::Text: return !(data.*std::get<QString TBuildingValues::*>(column.member)).isEmpty();
    case Kind::Integer: return data.*std::get<int TBuildingValues::*>(column.member) >= 0;
    case Kind::Real: return data.*std::get<double TBuildingValues::*>(column.member) >= 0;
    case Kind::Date: return data.*std::get<double TBuildingValues::*>(column.member) >= 3.0;
    case Kind::Payer: return !(data.*std::get<QVariant TBuildingValues::*>(column.member)).isNull();
    }
    return false;
}

// Writes the texts of one run of a statement one after the other into the record's buffer, in
// UTF-8. The buffer holds every written column of the statement's rows at its width, so it never
// moves while the texts bound from it wait for their statement.
class TextsInUtf8 {
public:
    TextsInUtf8(QByteArray& buffer, qsizetype rows) {
        static const qsizetype rowSize = [] {
            qsizetype bytes = 0;
            for (const Column& column : kColumns)
                if (column.kind == Kind::Text && column.written) bytes += Utf8Capacity(column.width);
            return bytes;
        }();
        if (buffer.size() < rowSize * rows) buffer.resize(rowSize * rows);
        m_out = buffer.data();
    }

    QByteArrayView Add(QStringView text) {
        char* const begin = m_out;
        m_out = AppendUtf8(m_out, text);
        return QByteArrayView(begin, m_out - begin);
    }

private:
    char* m_out = nullptr;
};

// A value a statement holds for a parameter; a number by its bits, so that only the very same
// number counts as the same.
struct BoundValue {
    enum class Type : quint8 { Unknown, Null, Integer, Real, Text };
    Type type = Type::Unknown;
    quint64 bits = 0;
    bool operator==(const BoundValue&) const = default;
};

} // namespace

// SQLite keeps the values of a statement from run to run: a run binds only those that changed
// since the statement's last run (a text, bound in place from the running record, every time).
struct TBuildingStatement {
    TBuildingStatement(db::Connection& connection, const QString& sql)
        : statement(connection, sql), bound(std::size_t(statement.parameterCount()) + 1) {}

    db::Statement statement;
    std::vector<BoundValue> bound; // by parameter number
};

namespace {

// Binds the value a column stores, NULL where the record holds nothing: a text cut to its column,
// a whole number, a number, a date as whole days, Payer as 0 or 1. A text is bound in place from
// texts; any other value only when the statement does not hold it already.
void bindColumn(TBuildingStatement& target, int index, const TBuildingValues& data, const Column& column,
                TextsInUtf8& texts) {
    using Type = BoundValue::Type;
    db::Statement& statement = target.statement;
    BoundValue& bound = target.bound[std::size_t(index)];
    BoundValue value{Type::Null};
    if (isSet(data, column)) {
        switch (column.kind) {
        case Kind::Text:
            bound = {Type::Text};
            return statement.bindInPlace(
                index, texts.Add(cut(data.*std::get<QString TBuildingValues::*>(column.member), column.width)));
        case Kind::Integer: value = {Type::Integer, quint64(data.*std::get<int TBuildingValues::*>(column.member))}; break;
        case Kind::Real:
            value = {Type::Real, std::bit_cast<quint64>(data.*std::get<double TBuildingValues::*>(column.member))};
            break;
        case Kind::Date:
            value = {Type::Real, std::bit_cast<quint64>(std::floor(data.*std::get<double TBuildingValues::*>(column.member)))};
            break;
        case Kind::Payer: value = {Type::Integer, data.Payer.toBool() ? 1u : 0u}; break;
        }
    }
    if (bound == value) return;
    bound = BoundValue(); // unknown until the bind has succeeded
    switch (value.type) {
    case Type::Integer: statement.bind(index, qint64(value.bits)); break;
    case Type::Real: statement.bind(index, std::bit_cast<double>(value.bits)); break;
    default: statement.bindNull(index); break;
    }
    bound = value;
}

// A column's name in a statement: "Note" is a keyword to some engines, so all are quoted.
QString quoted(const Column& column) {
    return u'"' + QString::fromLatin1(column.name) + u'"';
}

const Column* columnNamed(const QString& name) {
    for (const Column& column : kColumns)
        if (name == QLatin1String(column.name)) return &column;
    return nullptr;
}

// A date variant as a day number: a date or date-time, or a number of days; no text.
std::optional<double> daysOf(const QVariant& value) {
    static const QDate epoch(1899, 12, 30);
    switch (value.typeId()) {
    case QMetaType::QDate: return double(epoch.daysTo(value.toDate()));
    case QMetaType::QDateTime: {
        const QDateTime at = value.toDateTime();
        return double(epoch.daysTo(at.date())) + at.time().msecsSinceStartOfDay() / 86400000.0;
    }
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return value.toDouble();
    default: return std::nullopt;
    }
}

// Runs the statement; a refusal is kept for the caller's protocol.
bool run(DB_DATA& data, db::Statement& statement) {
    try {
        statement.reset();
        statement.exec();
        data.LastError.clear();
        return true;
    } catch (const std::exception& e) {
        data.LastError = ErrorLine(e);
        return false;
    }
}

// The columns an update may write: the cadastral numbers are the row's identity and never change.
bool isUpdated(const Column& column) {
    const QLatin1String name(column.name);
    return column.written && name != QLatin1String("CadastralNo") && name != QLatin1String("CadastralNo2");
}

// The record's statements are prepared on its connection; another connection prepares its own.
void ForgetStatementsOfOtherConnection(DB_DATA& data) {
    if (data.StatementConnection == data.Connection) return;
    data.InsertStatements.clear();
    data.UpdateStatements.clear();
    data.StatementConnection = data.Connection;
}

// What an insert stores for a value not read: 0 for the numbers of kZeroWhenUnset, true for Payer.
void CompleteForInsert(TBuildingValues& row) {
    for (const auto& number : kZeroWhenUnset)
        std::visit(
            [&row](auto member) {
                if (row.*member < 0) row.*member = 0;
            },
            number);
    if (row.Payer.isNull()) row.Payer = true;
}

// The insert of `rows` rows at once: every written column, a row's values after the other's.
QString InsertSql(std::size_t rows) {
    QStringList names;
    for (const Column& column : kColumns)
        if (column.written) names << quoted(column);
    const QString row = u'(' + QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + u')';
    return QStringLiteral("INSERT INTO Buildings (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ") +
           QStringList(qsizetype(rows), row).join(QStringLiteral(", "));
}

} // namespace

void ClearBuildingData(DB_DATA& data) {
    static_cast<TBuildingValues&>(data) = TBuildingValues();
}

void SwapBuildingData(DB_DATA& data, DB_DATA& other) {
    std::swap(static_cast<TBuildingValues&>(data), static_cast<TBuildingValues&>(other));
}

bool SetBuildingField(DB_DATA& data, const QString& name, const QVariant& value) {
    const Column* column = columnNamed(name);
    // The sub-group is checked and set by the importer itself.
    if (!column || name == QLatin1String("PodgrNo")) return true;
    bool ok = true;
    switch (column->kind) {
    case Kind::Text: data.*std::get<QString TBuildingValues::*>(column->member) = value.toString(); break;
    case Kind::Integer: {
        const int number = value.toInt(&ok);
        if (ok) data.*std::get<int TBuildingValues::*>(column->member) = number;
        break;
    }
    case Kind::Real: {
        const double number = value.toDouble(&ok);
        if (ok) data.*std::get<double TBuildingValues::*>(column->member) = number;
        break;
    }
    case Kind::Date: {
        const std::optional<double> days = daysOf(value);
        ok = days.has_value();
        if (ok) data.*std::get<double TBuildingValues::*>(column->member) = *days;
        break;
    }
    case Kind::Payer: data.Payer = value; break;
    }
    return ok;
}

void PrefetchBuildingTexts(const TBuildingValues& values) {
    for (const Column& column : kColumns)
        if (column.kind == Kind::Text && column.written)
            PrefetchForReading((values.*std::get<QString TBuildingValues::*>(column.member)).constData());
}

bool InsertBuilding(DB_DATA& data) {
    TBuildingValues* const row = &data;
    return InsertBuildings(data, std::span(&row, 1));
}

bool InsertBuildings(DB_DATA& data, std::span<TBuildingValues* const> rows) {
    for (TBuildingValues* row : rows)
        CompleteForInsert(*row);
    ForgetStatementsOfOtherConnection(data);
    std::shared_ptr<TBuildingStatement>& statement = data.InsertStatements[rows.size()];
    try {
        if (!statement) statement = std::make_shared<TBuildingStatement>(*data.Connection, InsertSql(rows.size()));
        // A statement that ran takes new values only after a reset.
        statement->statement.reset();
        TextsInUtf8 texts(data.BoundTexts, qsizetype(rows.size()));
        int parameter = 1;
        for (const TBuildingValues* row : rows)
            for (const Column& column : kColumns)
                if (column.written) bindColumn(*statement, parameter++, *row, column, texts);
    } catch (const std::exception& e) {
        data.InsertStatements.erase(rows.size());
        data.LastError = ErrorLine(e);
        return false;
    }
    if (!run(data, statement->statement)) return false;
    InsertedRecordCount += int(rows.size());
    return true;
}

namespace {

// The place of a column in kColumns.
std::size_t columnIndex(const char* name) {
    for (std::size_t i = 0; i < std::size(kColumns); ++i)
        if (std::strcmp(kColumns[i].name, name) == 0) return i;
    return std::size(kColumns);
}

// The SET list of an update of the set columns, their values in parameters ?1, ?2... in the order
// of the table. A specific cost that the record does not set follows a cost or an area it does:
// it is the cost per area of the values the row holds after the update, where the area counts.
QString UpdateSetList(quint64 setColumns) {
    static const std::size_t area = columnIndex("Area");
    QStringList items;
    std::vector<QString> valueOf(std::size(kColumns));
    int parameter = 0;
    for (std::size_t i = 0; i < std::size(kColumns); ++i) {
        if (!(setColumns & (quint64(1) << i))) continue;
        valueOf[i] = QStringLiteral("?") + QString::number(++parameter);
        items << quoted(kColumns[i]) + QStringLiteral(" = ") + valueOf[i];
    }
    for (const auto& [specific, cost] : {std::pair{"SCCost", "Cost"}, std::pair{"NewSCCost", "NewCost"}}) {
        const std::size_t s = columnIndex(specific);
        const std::size_t c = columnIndex(cost);
        const auto given = [&](std::size_t i) { return bool(setColumns & (quint64(1) << i)); };
        if (given(s) || (!given(c) && !given(area))) continue;
        const QString a = given(area) ? valueOf[area] : quoted(kColumns[area]);
        const QString v = given(c) ? valueOf[c] : quoted(kColumns[c]);
        items << quoted(kColumns[s]) + QStringLiteral(" = CASE WHEN %1 > 0.0001 AND %2 IS NOT NULL THEN %2 / %1 ELSE %3 END")
                                           .arg(a, v, quoted(kColumns[s]));
    }
    return items.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ID = ?") + QString::number(parameter + 1);
}

} // namespace

bool UpdateBuilding(DB_DATA& data) {
    // The set columns, as bits in the order of the table; an update statement serves every record
    // that sets the same columns.
    quint64 setColumns = 0;
    for (std::size_t i = 0; i < std::size(kColumns); ++i)
        if (isUpdated(kColumns[i]) && isSet(data, kColumns[i])) setColumns |= quint64(1) << i;
    if (setColumns == 0) return true;
    ForgetStatementsOfOtherConnection(data);
    std::shared_ptr<TBuildingStatement>& statement = data.UpdateStatements[setColumns];
    try {
        if (!statement)
            statement = std::make_shared<TBuildingStatement>(
                *data.Connection, QStringLiteral("UPDATE Buildings SET ") + UpdateSetList(setColumns));
        statement->statement.reset();
        TextsInUtf8 texts(data.BoundTexts, 1);
        int parameter = 1;
        for (std::size_t i = 0; i < std::size(kColumns); ++i)
            if (setColumns & (quint64(1) << i)) bindColumn(*statement, parameter++, data, kColumns[i], texts);
        statement->statement.bind(parameter, data.ID);
        statement->bound[std::size_t(parameter)] = BoundValue();
    } catch (const std::exception& e) {
        data.UpdateStatements.erase(setColumns);
        data.LastError = ErrorLine(e);
        return false;
    }
    return run(data, statement->statement);
}
