#include "building/BuildingRecord.h"

#include "common/core/Utf8.h"
#include "common/db/Connection.h"
#include "common/db/Statement.h"
#include "common/ui/ErrorMessage.h"

#include <QDate>
#include <QStringList>

#include <bit>
#include <cmath>
#include <optional>
#include <type_traits>
#include <variant>

int InsertedRecordCount = 0;

namespace {

enum class Kind { Text, Integer, Real, Date, Payer };

using Member = std::variant<QString DB_DATA::*, int DB_DATA::*, double DB_DATA::*, QVariant DB_DATA::*>;

struct Column {
    const char* name;
    Kind kind;
    Member member;
    int width = 0;       // text columns: the table's width
    bool written = true; // false: carried for the importer only
};

// Every member of the object's part by its column name, in the order the insert writes them.
const Column kColumns[] = {
    {"CadastralNo", Kind::Text, &DB_DATA::CadastralNo, 20},
    {"CadastralNo2", Kind::Text, &DB_DATA::CadastralNo2, 20},
    {"CadastralBlock", Kind::Text, &DB_DATA::CadastralBlock, 15},
    {"ObjectTypeID", Kind::Integer, &DB_DATA::ObjectTypeID},
    {"VRIsNo", Kind::Integer, &DB_DATA::VRIsNo},
    {"PodgrNo", Kind::Integer, &DB_DATA::PodgrNo},
    {"Area", Kind::Real, &DB_DATA::Area},
    {"BuildingName", Kind::Text, &DB_DATA::BuildingName, 160},
    {"Assignation", Kind::Text, &DB_DATA::Assignation, 160},
    {"CadastralNoOKS", Kind::Text, &DB_DATA::CadastralNoOKS, 20},
    {"YearBuilt", Kind::Integer, &DB_DATA::YearBuilt},
    {"YearUsed", Kind::Integer, &DB_DATA::YearUsed},
    {"Floors", Kind::Text, &DB_DATA::Floors, 50},
    {"UndergroundFloors", Kind::Text, &DB_DATA::UndergroundFloors, 50},
    {"ParentCadastralNo", Kind::Text, &DB_DATA::ParentCadastralNo, 65},
    {"OKATO", Kind::Text, &DB_DATA::OKATO, 12},
    {"KLADR", Kind::Text, &DB_DATA::KLADR, 14},
    {"PostalCode", Kind::Text, &DB_DATA::PostalCode, 6},
    {"District", Kind::Text, &DB_DATA::District, 100},
    {"City", Kind::Text, &DB_DATA::City, 100},
    {"Locality", Kind::Text, &DB_DATA::Locality, 100},
    {"Street", Kind::Text, &DB_DATA::Street, 100},
    {"Dom", Kind::Text, &DB_DATA::Dom, 30},
    {"AddressNote", Kind::Text, &DB_DATA::AddressNote, 160},
    {"FlatFloors", Kind::Text, &DB_DATA::FlatFloors, 20},
    {"KeyParameters", Kind::Text, &DB_DATA::KeyParameters, 150},
    {"Wall", Kind::Text, &DB_DATA::Wall, 150},
    {"DegreeReadiness", Kind::Integer, &DB_DATA::DegreeReadiness},
    {"SCCost", Kind::Real, &DB_DATA::SCCost},
    {"Cost", Kind::Real, &DB_DATA::Cost},
    {"NewSCCost", Kind::Real, &DB_DATA::NewSCCost},
    {"NewCost", Kind::Real, &DB_DATA::NewCost},
    {"Rate", Kind::Real, &DB_DATA::Rate},
    {"NewRate", Kind::Real, &DB_DATA::NewRate},
    {"Payer", Kind::Payer, &DB_DATA::Payer},
    {"Deduction", Kind::Real, &DB_DATA::Deduction},
    {"Note", Kind::Text, &DB_DATA::Note, 160},
    {"Note2", Kind::Text, &DB_DATA::Note2, 160},
    {"DateSaveXML", Kind::Date, &DB_DATA::DateSaveXML},
    {"DocNoXML", Kind::Text, &DB_DATA::DocNoXML, 40},
    {"DocNameXML", Kind::Text, &DB_DATA::DocNameXML, 255},
    {"DocDateXML", Kind::Date, &DB_DATA::DocDateXML},
    {"MOsID", Kind::Integer, &DB_DATA::MOsID, 0, false},
    {"MOsName", Kind::Text, &DB_DATA::MOsName, 0, false},
};

// An update names the columns it sets by their bits.
static_assert(std::size(kColumns) <= 64);

// The numbers an insert stores as 0 when they were not read.
const std::variant<int DB_DATA::*, double DB_DATA::*> kZeroWhenUnset[] = {
    &DB_DATA::Area, &DB_DATA::YearBuilt, &DB_DATA::YearUsed, &DB_DATA::DegreeReadiness,
    &DB_DATA::SCCost, &DB_DATA::Cost, &DB_DATA::NewSCCost, &DB_DATA::NewCost,
    &DB_DATA::Rate, &DB_DATA::NewRate, &DB_DATA::Deduction};

// The first width characters, a surrogate pair kept whole.
QStringView cut(const QString& text, int width) {
    if (text.size() <= width) return text;
    int size = width;
    if (size > 0 && text.at(size - 1).isHighSurrogate()) --size;
    return QStringView(text).first(size);
}

// Whether the record holds a value for the column: a text that is not empty, a number that is not
// negative, a date of at least 3 days, a Payer that is not null.
bool isSet(const DB_DATA& data, const Column& column) {
    switch (column.kind) {
    case Kind::Text: return !(data.*std::get<QString DB_DATA::*>(column.member)).isEmpty();
    case Kind::Integer: return data.*std::get<int DB_DATA::*>(column.member) >= 0;
    case Kind::Real: return data.*std::get<double DB_DATA::*>(column.member) >= 0;
    case Kind::Date: return data.*std::get<double DB_DATA::*>(column.member) >= 3.0;
    case Kind::Payer: return !(data.*std::get<QVariant DB_DATA::*>(column.member)).isNull();
    }
    return false;
}

// Writes the texts of one run of a statement one after the other into the record's buffer, in
// UTF-8. The buffer holds every written column at its width, so it never moves while the texts
// bound from it wait for their statement.
class TextsInUtf8 {
public:
    explicit TextsInUtf8(QByteArray& buffer) {
        static const qsizetype size = [] {
            qsizetype bytes = 0;
            for (const Column& column : kColumns)
                if (column.kind == Kind::Text && column.written) bytes += Utf8Capacity(column.width);
            return bytes;
        }();
        if (buffer.size() < size) buffer.resize(size);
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
void bindColumn(TBuildingStatement& target, int index, const DB_DATA& data, const Column& column,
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
                index, texts.Add(cut(data.*std::get<QString DB_DATA::*>(column.member), column.width)));
        case Kind::Integer: value = {Type::Integer, quint64(data.*std::get<int DB_DATA::*>(column.member))}; break;
        case Kind::Real:
            value = {Type::Real, std::bit_cast<quint64>(data.*std::get<double DB_DATA::*>(column.member))};
            break;
        case Kind::Date:
            value = {Type::Real, std::bit_cast<quint64>(std::floor(data.*std::get<double DB_DATA::*>(column.member)))};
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
    data.InsertStatement.reset();
    data.UpdateStatements.clear();
    data.StatementConnection = data.Connection;
}

} // namespace

void ClearBuildingData(DB_DATA& data) {
    for (const Column& column : kColumns) {
        std::visit(
            [&data, &column](auto member) {
                using Value = std::remove_reference_t<decltype(data.*member)>;
                if constexpr (std::is_same_v<Value, QString>) (data.*member).clear();
                else if constexpr (std::is_same_v<Value, QVariant>) data.*member = QVariant();
                else if constexpr (std::is_same_v<Value, int>) data.*member = -1;
                else data.*member = column.kind == Kind::Date ? 0.0 : -1.0;
            },
            column.member);
    }
}

void SwapBuildingData(DB_DATA& data, DB_DATA& other) {
    for (const Column& column : kColumns)
        std::visit(
            [&data, &other](auto member) {
                using std::swap;
                swap(data.*member, other.*member);
            },
            column.member);
}

bool SetBuildingField(DB_DATA& data, const QString& name, const QVariant& value) {
    const Column* column = columnNamed(name);
    // The sub-group is checked and set by the importer itself.
    if (!column || name == QLatin1String("PodgrNo")) return true;
    bool ok = true;
    switch (column->kind) {
    case Kind::Text: data.*std::get<QString DB_DATA::*>(column->member) = value.toString(); break;
    case Kind::Integer: {
        const int number = value.toInt(&ok);
        if (ok) data.*std::get<int DB_DATA::*>(column->member) = number;
        break;
    }
    case Kind::Real: {
        const double number = value.toDouble(&ok);
        if (ok) data.*std::get<double DB_DATA::*>(column->member) = number;
        break;
    }
    case Kind::Date: {
        const std::optional<double> days = daysOf(value);
        ok = days.has_value();
        if (ok) data.*std::get<double DB_DATA::*>(column->member) = *days;
        break;
    }
    case Kind::Payer: data.Payer = value; break;
    }
    return ok;
}

bool InsertBuilding(DB_DATA& data) {
    for (const auto& number : kZeroWhenUnset)
        std::visit(
            [&data](auto member) {
                if (data.*member < 0) data.*member = 0;
            },
            number);
    if (data.Payer.isNull()) data.Payer = true;

    ForgetStatementsOfOtherConnection(data);
    if (!data.InsertStatement) {
        QStringList names;
        for (const Column& column : kColumns)
            if (column.written) names << quoted(column);
        const QString sql = QStringLiteral("INSERT INTO Buildings (") + names.join(QStringLiteral(", ")) +
                            QStringLiteral(") VALUES (") +
                            QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + u')';
        try {
            data.InsertStatement = std::make_shared<TBuildingStatement>(*data.Connection, sql);
        } catch (const std::exception& e) {
            data.LastError = ErrorLine(e);
            return false;
        }
    }
    // A statement that ran takes new values only after a reset.
    TBuildingStatement& insert = *data.InsertStatement;
    insert.statement.reset();
    try {
        TextsInUtf8 texts(data.BoundTexts);
        int parameter = 1;
        for (const Column& column : kColumns)
            if (column.written) bindColumn(insert, parameter++, data, column, texts);
    } catch (const std::exception& e) {
        data.LastError = ErrorLine(e);
        return false;
    }
    if (!run(data, insert.statement)) return false;
    ++InsertedRecordCount;
    return true;
}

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
        if (!statement) {
            QStringList items;
            for (std::size_t i = 0; i < std::size(kColumns); ++i)
                if (setColumns & (quint64(1) << i)) items << quoted(kColumns[i]) + QStringLiteral(" = ?");
            statement = std::make_shared<TBuildingStatement>(*data.Connection, QStringLiteral("UPDATE Buildings SET ") +
                                                                                    items.join(QStringLiteral(", ")) +
                                                                                    QStringLiteral(" WHERE ID = ?"));
        }
        statement->statement.reset();
        TextsInUtf8 texts(data.BoundTexts);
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
