#include "land/PlotLoader.h"

#include "common/db/Connection.h"
#include "common/db/SqlError.h"
#include "common/xml/XMLBinding.h"
#include "land/PlotCodeTables.h"
#include "land/PlotElements.h"
#include "land/PlotLoadRules.h"

#include <QStringList>

#include <sqlite3.h>

#include <array>
#include <cmath>
#include <cstdio>

namespace {

// The columns an import writes, in the order of kWrittenValues below.
constexpr const char* kWrittenColumns[] = {
    "CadastralBlock", "Name",    "VRIsID",      "Area",  "RazrIsp", "RazrIspDoc", "InnerCadastralNos",
    "PoselsID",       "Address", "Elaboration", "Other", "Cost",    "SCCost",
};
constexpr PlotValue PlotRow::*kWrittenValues[] = {
    &PlotRow::cadastralBlock,
    &PlotRow::name,
    &PlotRow::vrisId,
    &PlotRow::area,
    &PlotRow::razrIsp,
    &PlotRow::razrIspDoc,
    &PlotRow::innerCadastralNos,
    &PlotRow::poselsId,
    &PlotRow::address,
    &PlotRow::elaboration,
    &PlotRow::other,
    &PlotRow::cost,
    &PlotRow::scCost,
};
static_assert(std::size(kWrittenColumns) == std::size(kWrittenValues));

// The children of a plot the loader reads, found in one pass.
constexpr std::array<const char*, 8> kPlotTags = {
    "CadastralBlock",        "Name",     "Category",      "Area", "Utilization",
    "InnerCadastralNumbers", "Location", "CadastralCost",
};
enum PlotChild { kBlock, kName, kCategory, kArea, kUtilization, kInner, kLocation, kCost };

QString SelectSql() {
    QStringList columns;
    for (const char* column : kWrittenColumns)
        columns << QString::fromLatin1(column);
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM Parcels WHERE ID = ?");
}

QString InsertSql() {
    QStringList columns{QStringLiteral("CadastralNo"), QStringLiteral("CadastralNo2"),
                        QStringLiteral("Payer")};
    QStringList values{QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("1")};
    for (const char* column : kWrittenColumns) {
        columns << QString::fromLatin1(column);
        values << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO Parcels (") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(") VALUES (") + values.join(QStringLiteral(", ")) + u')';
}

// The payer flag of an existing row is the user's: an update leaves it alone.
QString UpdateSql() {
    QStringList sets;
    for (const char* column : kWrittenColumns)
        sets << QString::fromLatin1(column) + QStringLiteral(" = ?");
    return QStringLiteral("UPDATE Parcels SET ") + sets.join(QStringLiteral(", ")) +
           QStringLiteral(" WHERE ID = ?");
}

// Day count of 2 January 1900: rows exported before it count as not exported.
constexpr double kFirstExportDay = 3;

// A UTF-8 text bound without a copy.
void BindUtf8(db::Statement& statement, int index, const QByteArray& utf8) {
    const int rc = sqlite3_bind_text64(statement.handle(), index, utf8.constData(),
                                       sqlite3_uint64(utf8.size()), SQLITE_STATIC, SQLITE_UTF8);
    if (rc != SQLITE_OK)
        throw db::SqlError(rc, QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement.handle()))),
                           statement.sql());
}

// The stored "Name" of a plot: a kind code becomes its text; the usual name goes in as written
// when trimming would not change it.
QByteArray NameText(const char* raw) {
    const QByteArray text = DocumentText(raw ? raw : "");
    if (const char* kind = FindCodeTextUtf8(ParcelNameKinds(), text)) return DocumentText(kind);
    if (NeedsNoTrimming(text)) return WellFormedUtf8(text);
    return ParcelNameText(QString::fromUtf8(text)).toUtf8();
}

// The text of a "Utilization" code: its classifier text, or the code itself when the classifier
// does not hold it; null for an empty code.
PlotValue UtilizationText(const char* raw) {
    const QByteArray code = DocumentText(raw ? raw : "");
    if (NeedsNoTrimming(code)) {
        const char* text = FindCodeTextUtf8(UtilizationKinds(), code);
        return PlotValue::Text(Utf8ForColumn(text ? DocumentText(text) : code, kPlotTextColumnSize));
    }
    const QString trimmed = QString::fromUtf8(code).trimmed();
    if (trimmed.isEmpty()) return {};
    return PlotValue::Text(CutToColumn(FindCodeText(UtilizationKinds(), trimmed).value_or(trimmed)).toUtf8());
}

} // namespace

void PlotValue::Bind(db::Statement& statement, int index) const {
    switch (kind_) {
    case Kind::Null:
        return statement.bindNull(index);
    case Kind::Integer:
        return statement.bind(index, integer_);
    case Kind::Real:
        return statement.bind(index, real_);
    case Kind::Text:
        return BindUtf8(statement, index, text_);
    case Kind::Stored:
        return statement.bind(index, stored_);
    }
}

QByteArray NormalCadastralNoText(const CadastralNumber& number) {
    char text[48];
    const int size = std::snprintf(text, sizeof text, "%02d:%02d:%07d:%04d", number.district, number.area,
                                   number.block, number.plot);
    return QByteArray(text, size);
}

quint64 TExistingParcels::Key(const CadastralNumber& number) {
    // The parts fit 2, 2, 7 and 6 digits (ReadListCadastralNo refuses wider ones).
    return ((quint64(number.district) * 100 + quint64(number.area)) * 10000000 + quint64(number.block)) *
               1000000 +
           quint64(number.plot);
}

TExistingParcels TExistingParcels::Read(db::Connection& connection) {
    TExistingParcels existing;
    db::Statement rows(
        connection,
        QStringLiteral("SELECT ID, CadastralNo, DateSaveXML FROM Parcels ORDER BY CadastralNo, ID"));
    while (rows.step()) {
        const double exported = rows.isNull(2) ? 0 : std::trunc(rows.columnDouble(2));
        if (exported >= kFirstExportDay) continue;
        const QString stored = rows.columnText(1);
        const auto number = ReadListCadastralNo(stored);
        if (number && QLatin1StringView(NormalCadastralNoText(*number)) == stored)
            existing.Add(*number, rows.columnInt64(0));
    }
    return existing;
}

std::optional<qint64> TExistingParcels::Find(const CadastralNumber& number) const {
    const auto found = ids_.constFind(Key(number));
    if (found == ids_.constEnd()) return std::nullopt;
    return *found;
}

void TExistingParcels::Add(const CadastralNumber& number, qint64 id) {
    const quint64 key = Key(number);
    if (!ids_.contains(key)) ids_.insert(key, id);
}

TPlotLoader::TPlotLoader(db::Connection& connection, TExistingParcels& existing,
                         TPlotSettlements& settlements, Protocol protocol)
    : connection_(connection), existing_(existing), settlements_(settlements), protocol_(std::move(protocol)),
      select_(connection, SelectSql()), insert_(connection, InsertSql()), update_(connection, UpdateSql()) {
    db::Statement kinds(connection,
                        QStringLiteral("SELECT ID, CategoryID FROM VRIs WHERE \"No\" = 0 ORDER BY ID"));
    while (kinds.step())
        if (!useKindOfCategory_.contains(kinds.columnInt(1)))
            useKindOfCategory_.insert(kinds.columnInt(1), kinds.columnInt(0));
}

PlotRow TPlotLoader::ChooseRow(const QString& written, const CadastralNumber& number) {
    PlotRow row;
    if (const auto id = existing_.Find(number)) {
        select_.reset();
        select_.bind(1, *id);
        if (select_.step()) {
            row.id = *id;
            for (std::size_t i = 0; i < std::size(kWrittenValues); ++i)
                row.*kWrittenValues[i] = PlotValue::Stored(select_.columnValue(int(i)));
            select_.reset();
            number_ = QString::fromLatin1(NormalCadastralNoText(number));
            return row;
        }
        select_.reset();
    }
    row.cadastralNo = NormalCadastralNoText(number);
    row.cadastralNo2 = written.toUtf8();
    number_ = written;
    return row;
}

void TPlotLoader::ReadCategory(pugi::xml_node category, PlotRow& row) {
    const char* code = category ? XMLElementText(category) : nullptr;
    const int id = CategoryIdOfCode(QString::fromUtf8(code ? code : ""));
    const auto useKind = useKindOfCategory_.constFind(id);
    if (id != -1 && useKind != useKindOfCategory_.constEnd()) {
        row.vrisId = PlotValue::Integer(*useKind);
        return;
    }
    Warn(QStringLiteral("неверный код категории земель"));
    row.vrisId = PlotValue::Integer(kUnknownCategoryUseKind);
}

bool TPlotLoader::ReadArea(pugi::xml_node area, PlotRow& row, double& squareMetres) {
    const auto parts = FirstChildren(area, std::array{"Area", "Unit"});
    if (!area || !parts[0] || !parts[1]) {
        Skip(QStringLiteral("не указана площадь"));
        return false;
    }
    // A value or unit that is no text reads as none.
    squareMetres = 0;
    const char* unit = "";
    if (const char* value = XMLElementText(parts[0])) {
        squareMetres = ReadListNumber(QByteArrayView(value));
        if (const char* text = XMLElementText(parts[1])) unit = text;
    }
    if (const auto factor = FindUnitFactor(AreaUnits(), QByteArrayView(unit)))
        squareMetres *= *factor;
    else
        Warn(QStringLiteral("Неопределена единица измерения площади"));
    if (!(squareMetres > 0)) {
        Skip(QStringLiteral("не указана площадь"));
        return false;
    }
    row.area = PlotValue::Real(squareMetres);
    return true;
}

void TPlotLoader::ReadUtilization(pugi::xml_node utilization, PlotRow& row) {
    if (!utilization) return;
    row.razrIsp = UtilizationText(AttributeByLocalName(utilization, "Utilization"));
    const char* byDoc = AttributeByLocalName(utilization, "ByDoc");
    row.razrIspDoc =
        byDoc ? PlotValue::Text(Utf8ForColumn(DocumentText(byDoc), kPlotTextColumnSize)) : PlotValue();
    const char* landUse = AttributeByLocalName(utilization, "LandUse");
    if (landUse && *landUse)
        if (const char* text = FindCodeTextUtf8(PermittedUseKinds(), QByteArrayView(landUse)))
            row.razrIspDoc = PlotValue::Text(Utf8ForColumn(DocumentText(text), kPlotTextColumnSize));
}

void TPlotLoader::ReadCost(pugi::xml_node cost, double squareMetres, PlotRow& row) {
    if (!cost) {
        row.cost = row.scCost = PlotValue();
        Warn(QStringLiteral("Отсутствует элемент \"CadastralCost\""));
        return;
    }
    double roubles = 0;
    const char* value = AttributeByLocalName(cost, "Value");
    const char* unit = AttributeByLocalName(cost, "Unit");
    if (value && unit) {
        roubles = ReadListNumber(QByteArrayView(value));
        if (const auto factor = FindUnitFactor(CostUnits(), QByteArrayView(unit)))
            roubles *= *factor;
        else
            Warn(QStringLiteral("Неопределена единица измерения стоимости участка"));
    }
    row.cost = PlotValue::Real(roubles);
    row.scCost = PlotValue::Real(roubles / squareMetres);
}

void TPlotLoader::Post(PlotRow& row, const CadastralNumber& number) {
    db::Statement& statement = row.IsNew() ? insert_ : update_;
    // The texts are bound without a copy: the bindings go with the row.
    struct ClearBindings {
        db::Statement& statement;
        ~ClearBindings() {
            statement.reset();
            statement.clearBindings();
        }
    } clear{statement};
    statement.reset();
    int index = 1;
    if (row.IsNew()) {
        BindUtf8(statement, index++, row.cadastralNo);
        BindUtf8(statement, index++, row.cadastralNo2);
    }
    for (const auto value : kWrittenValues)
        (row.*value).Bind(statement, index++);
    if (!row.IsNew()) statement.bind(index++, row.id);
    statement.exec();
    if (row.IsNew()) {
        row.id = connection_.lastInsertId();
        existing_.Add(number, row.id);
    }
}

TPlotLoader::Outcome TPlotLoader::LoadPlot(const TXMLNode& plot, const QString& written,
                                           const CadastralNumber& number) {
    number_ = written;
    PlotRow row = ChooseRow(written, number);
    const auto children = FirstChildren(ElementOf(plot), kPlotTags);

    if (const pugi::xml_node block = children[kBlock])
        row.cadastralBlock = PlotValue::Text(WellFormedUtf8(DocumentText(RequireText(plot, block).data())));
    else
        row.cadastralBlock = PlotValue();

    // An absent name is stored as the empty text, not as a cleared column.
    row.name = PlotValue::Text(NameText(children[kName] ? XMLElementText(children[kName]) : nullptr));
    ReadCategory(children[kCategory], row);
    double squareMetres = 0;
    if (!ReadArea(children[kArea], row, squareMetres)) return Outcome::Skipped;
    ReadUtilization(children[kUtilization], row);

    if (const pugi::xml_node inner = children[kInner]) {
        QStringList texts;
        for (pugi::xml_node child = inner.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_element) texts << QString::fromUtf8(RequireText(plot, child));
        row.innerCadastralNos = PlotValue::TextOrNull(CutToColumn(JoinInnerNumbers(texts)).toUtf8());
    }

    if (!settlements_.Apply(children[kLocation], row, number_, protocol_)) return Outcome::Skipped;
    ReadCost(children[kCost], squareMetres, row);
    Post(row, number);
    return Outcome::Posted;
}
