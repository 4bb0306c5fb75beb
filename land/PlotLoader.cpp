#include "land/PlotLoader.h"

#include "common/db/Connection.h"
#include "common/xml/XMLBinding.h"
#include "land/PlotCodeTables.h"
#include "land/PlotLoadRules.h"

#include <QStringList>

#include <cmath>
#include <exception>

namespace {

// The columns an import writes, in the order of PlotRow's values below.
constexpr const char* kWrittenColumns[] = {
    "CadastralBlock", "Name",    "VRIsID",      "Area",  "RazrIsp", "RazrIspDoc", "InnerCadastralNos",
    "PoselsID",       "Address", "Elaboration", "Other", "Cost",    "SCCost",
};
constexpr int kWrittenCount = int(std::size(kWrittenColumns));

QVariant* WrittenValues(PlotRow& row, int i) {
    QVariant* values[kWrittenCount] = {&row.cadastralBlock,
                                       &row.name,
                                       &row.vrisId,
                                       &row.area,
                                       &row.razrIsp,
                                       &row.razrIspDoc,
                                       &row.innerCadastralNos,
                                       &row.poselsId,
                                       &row.address,
                                       &row.elaboration,
                                       &row.other,
                                       &row.cost,
                                       &row.scCost};
    return values[i];
}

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

// The text of an element; empty when it cannot be read.
QString TextOrEmpty(const TXMLNode& node) {
    if (node.IsNull()) return {};
    try {
        return node.Text();
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

TExistingParcels TExistingParcels::Read(db::Connection& connection) {
    TExistingParcels existing;
    db::Statement rows(
        connection,
        QStringLiteral("SELECT ID, CadastralNo, DateSaveXML FROM Parcels ORDER BY CadastralNo, ID"));
    while (rows.step()) {
        const double exported = rows.isNull(2) ? 0 : std::trunc(rows.columnDouble(2));
        if (exported < kFirstExportDay) existing.Add(rows.columnText(1), rows.columnInt64(0));
    }
    return existing;
}

std::optional<qint64> TExistingParcels::Find(const QString& cadastralNo) const {
    const auto found = ids_.constFind(cadastralNo);
    if (found == ids_.constEnd()) return std::nullopt;
    return *found;
}

void TExistingParcels::Add(const QString& cadastralNo, qint64 id) {
    if (!ids_.contains(cadastralNo)) ids_.insert(cadastralNo, id);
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

PlotRow TPlotLoader::ChooseRow(const QString& written, const QString& normalised) {
    PlotRow row;
    if (const auto id = existing_.Find(normalised)) {
        select_.reset();
        select_.bind(1, *id);
        if (select_.step()) {
            row.id = *id;
            for (int i = 0; i < kWrittenCount; ++i)
                *WrittenValues(row, i) = select_.columnValue(i);
            select_.reset();
            number_ = normalised;
            return row;
        }
        select_.reset();
    }
    row.cadastralNo = normalised;
    row.cadastralNo2 = written;
    number_ = written;
    return row;
}

void TPlotLoader::ReadCategory(const TXMLNode& plot, PlotRow& row) {
    const int category = CategoryIdOfCode(TextOrEmpty(plot.FindChildNode("Category")));
    const auto useKind = useKindOfCategory_.constFind(category);
    if (category != -1 && useKind != useKindOfCategory_.constEnd()) {
        row.vrisId = *useKind;
        return;
    }
    Warn(QStringLiteral("неверный код категории земель"));
    row.vrisId = kUnknownCategoryUseKind;
}

bool TPlotLoader::ReadArea(const TXMLNode& plot, PlotRow& row) {
    const TXMLNode area = plot.FindChildNode("Area");
    const TXMLNode value = area.IsNull() ? TXMLNode() : area.FindChildNode("Area");
    const TXMLNode unitNode = area.IsNull() ? TXMLNode() : area.FindChildNode("Unit");
    if (value.IsNull() || unitNode.IsNull()) {
        Skip(QStringLiteral("не указана площадь"));
        return false;
    }
    double squareMetres = 0;
    QString unit;
    try {
        squareMetres = ReadListNumber(value.Text());
        unit = unitNode.Text();
    } catch (const std::exception&) {
    }
    if (const auto factor = FindUnitFactor(AreaUnits(), unit))
        squareMetres *= *factor;
    else
        Warn(QStringLiteral("Неопределена единица измерения площади"));
    if (!(squareMetres > 0)) {
        Skip(QStringLiteral("не указана площадь"));
        return false;
    }
    row.area = squareMetres;
    return true;
}

void TPlotLoader::ReadUtilization(const TXMLNode& plot, PlotRow& row) {
    const TXMLNode utilization = plot.FindChildNode("Utilization");
    if (utilization.IsNull()) return;
    const QString code = utilization.AttributeText("Utilization").trimmed();
    if (code.isEmpty())
        row.razrIsp = QVariant();
    else
        row.razrIsp = CutToColumn(FindCodeText(UtilizationKinds(), code).value_or(code));
    row.razrIspDoc = utilization.HasAttribute("ByDoc")
                         ? QVariant(CutToColumn(utilization.AttributeText("ByDoc")))
                         : QVariant();
    const QString landUse = utilization.AttributeText("LandUse");
    if (!landUse.isEmpty())
        if (const auto text = FindCodeText(PermittedUseKinds(), landUse)) row.razrIspDoc = CutToColumn(*text);
}

void TPlotLoader::ReadCost(const TXMLNode& plot, PlotRow& row) {
    const TXMLNode cost = plot.FindChildNode("CadastralCost");
    if (cost.IsNull()) {
        row.cost = row.scCost = QVariant();
        Warn(QStringLiteral("Отсутствует элемент \"CadastralCost\""));
        return;
    }
    double roubles = 0;
    if (cost.HasAttribute("Value") && cost.HasAttribute("Unit")) {
        roubles = ReadListNumber(cost.AttributeText("Value"));
        if (const auto factor = FindUnitFactor(CostUnits(), cost.AttributeText("Unit")))
            roubles *= *factor;
        else
            Warn(QStringLiteral("Неопределена единица измерения стоимости участка"));
    }
    row.cost = roubles;
    row.scCost = roubles / row.area.toDouble();
}

void TPlotLoader::Post(PlotRow& row, const QString& normalised) {
    db::Statement& statement = row.IsNew() ? insert_ : update_;
    statement.reset();
    int index = 1;
    if (row.IsNew()) {
        statement.bind(index++, row.cadastralNo);
        statement.bind(index++, row.cadastralNo2);
    }
    for (int i = 0; i < kWrittenCount; ++i)
        statement.bind(index++, *WrittenValues(row, i));
    if (!row.IsNew()) statement.bind(index++, row.id);
    statement.exec();
    statement.reset();
    if (row.IsNew()) {
        row.id = connection_.lastInsertId();
        existing_.Add(normalised, row.id);
    }
}

TPlotLoader::Outcome TPlotLoader::LoadPlot(const TXMLNode& plot, const QString& written,
                                           const QString& normalised) {
    number_ = written;
    PlotRow row = ChooseRow(written, normalised);

    if (const TXMLNode block = plot.FindChildNode("CadastralBlock"); !block.IsNull())
        row.cadastralBlock = block.Text();
    else
        row.cadastralBlock = QVariant();

    // An absent name is stored as the empty text, not as a cleared column.
    const QString name = ParcelNameText(TextOrEmpty(plot.FindChildNode("Name")));
    row.name = name.isNull() ? QString::fromLatin1("", 0) : name;
    ReadCategory(plot, row);
    if (!ReadArea(plot, row)) return Outcome::Skipped;
    ReadUtilization(plot, row);

    if (const TXMLNode inner = plot.FindChildNode("InnerCadastralNumbers"); !inner.IsNull()) {
        QStringList texts;
        const TXMLNodeList children = inner.ChildNodes();
        for (int i = 0; i < children.Count(); ++i)
            texts << children[i].Text();
        row.innerCadastralNos = TextOrNull(CutToColumn(JoinInnerNumbers(texts)));
    }

    if (!settlements_.Apply(plot, row, number_, protocol_)) return Outcome::Skipped;
    ReadCost(plot, row);
    Post(row, normalised);
    return Outcome::Posted;
}
