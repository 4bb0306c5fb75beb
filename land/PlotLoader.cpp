/*
 * Loads plots in two stages. TPlotReader::Read turns an element into a TPlotReading without
 * touching the database, keeping notes and any exception inside it instead of reporting them.
 * TPlotLoader::LoadPlot then reports them, merges the reading into the stored row if there is one,
 * has the settlement applied, and writes the row through a prepared statement. The two parallel
 * lists of columns and PlotRow members tie the SQL texts, the reading of stored rows and the
 * binding of parameters together, so their order must agree everywhere.
 */
#include "land/PlotLoader.h"

#include "common/core/EchoedValue.h"
#include "common/core/ListCodeTables.h"
#include "common/core/Plural.h"
#include "common/core/Prefetch.h"
#include "common/db/Connection.h"
#include "common/db/SqlError.h"
#include "common/ui/ErrorMessage.h"
#include "common/xml/XMLBinding.h"
#include "common/xml/XMLElement.h"
#include "land/PlotLoadRules.h"

#include <QRegularExpression>
#include <QStringList>
#include <QVariant>

#include <sqlite3.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// The columns an import writes, in the order of kWrittenValues below.
constexpr const char* kWrittenColumns[] = {
    "CadastralBlock", "Name",    "VRIsID",      "Area",  "RazrIsp", "RazrIspDoc", "InnerCadastralNos",
    "PoselsID",       "Address", "Elaboration", "Other", "Cost",    "SCCost",
};
// StoredRow, Update and Insert walk this list by position, so each member must stand at the place
// of its column in kWrittenColumns.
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
// Catches an entry added to one list alone. Two entries swapped in one list would still compile
// and put values into each other's columns.
static_assert(std::size(kWrittenColumns) == std::size(kWrittenValues));

// The children of a plot the loader reads, found in one pass.
constexpr std::array<const char*, 8> kPlotTags = {
    "CadastralBlock",        "Name",     "Category",      "Area", "Utilization",
    "InnerCadastralNumbers", "Location", "CadastralCost",
};
// Indexes the array that Children returns for kPlotTags, so the enumerators must keep the order of
// the tags.
enum PlotChild { kBlock, kName, kCategory, kArea, kUtilization, kInner, kLocation, kCost };

// Result column i belongs to kWrittenValues[i], which StoredRow relies on; the ID is not selected
// because the caller already has it.
QString SelectSql() {
    QStringList columns;
    for (const char* column : kWrittenColumns)
        columns << QString::fromLatin1(column);
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM Parcels WHERE ID = ?");
}

// Appends a plot.
QString InsertSql() {
    QStringList columns{QStringLiteral("CadastralNo"), QStringLiteral("CadastralNo2"),
                        QStringLiteral("Payer")};
    // Payer is the literal 1 and takes no parameter. The parameters are thus the two numbers at 1
    // and 2, then the 13 written columns at 3 to 15, as Insert binds them.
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
    // The cadastral numbers are not set either, so an updated row keeps the ones it was added
    // with. The ID is the last parameter, after the 13 values.
    QStringList sets;
    for (const char* column : kWrittenColumns)
        sets << QString::fromLatin1(column) + QStringLiteral(" = ?");
    return QStringLiteral("UPDATE Parcels SET ") + sets.join(QStringLiteral(", ")) +
           QStringLiteral(" WHERE ID = ?");
}

// The declared width of a text column ("TEXT(255)" gives 255); none for a column without one.
std::optional<int> DeclaredWidth(const QString& declaredType) {
    // The whole declaration must match: "VARCHAR(20)" gives 20, while "INTEGER" or a plain "TEXT"
    // gives none, and such a column's texts are not checked for length.
    static const QRegularExpression kWidth(
        QStringLiteral(R"(^\s*(?:VAR)?(?:CHAR|TEXT)\s*\(\s*(\d+)\s*\)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = kWidth.match(declaredType);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1).toInt();
}

// A text of the code tables, which live as long as the program.
XMLTextView TableText(const char* text) {
    return XMLTextView(QByteArrayView(text, qsizetype(std::strlen(text))));
}

// A text cut to the width of the columns the import cuts to, copied out of its document.
QByteArray CutText(const XMLTextView& text) {
    // The copy is needed because a reading outlives the document it was made from.
    return text.CutTo(kPlotTextColumnSize).Utf8().toByteArray();
}

} // namespace

// Copies the value out of the statement, so it stays valid after the statement is reset. The
// storage class is kept as well, so that an update writes an untouched column back as it was.
PlotValue PlotValue::Stored(const db::Statement& statement, int column) {
    sqlite3_stmt* handle = statement.handle();
    const auto bytes = [&] {
        // The bytes are asked for before their count, as the engine wants it.
        const auto* data = static_cast<const char*>(sqlite3_column_blob(handle, column));
        return QByteArray(data, sqlite3_column_bytes(handle, column));
    };
    // The type is asked for before the value is fetched, since SQLite leaves it undefined after a
    // type conversion.
    switch (sqlite3_column_type(handle, column)) {
    case SQLITE_INTEGER:
        return Integer(sqlite3_column_int64(handle, column));
    case SQLITE_FLOAT:
        return Real(sqlite3_column_double(handle, column));
    case SQLITE_TEXT:
        return Text(bytes());
    case SQLITE_BLOB: {
        PlotValue blob(Kind::Blob);
        blob.m_text = bytes();
        return blob;
    }
    default:
        return PlotValue();
    }
}

void PlotValue::Bind(db::Statement& statement, int index) const {
    switch (m_kind) {
    case Kind::Null:
        return statement.bindNull(index);
    case Kind::Integer:
        return statement.bind(index, m_integer);
    case Kind::Real:
        return statement.bind(index, m_real);
    case Kind::Text:
        // Bound without a copy: this value must stay alive and unchanged until the statement has
        // run and its bindings are cleared, which ClearBindings sees to.
        return statement.bindInPlace(index, QByteArrayView(m_text));
    case Kind::Blob:
        return statement.bind(index, QVariant(m_text));
    }
}

TPlotReader::TPlotReader(db::Connection& connection) {
    db::Statement kinds(connection,
                        QStringLiteral("SELECT ID, CategoryID FROM VRIs WHERE \"No\" = 0 ORDER BY ID"));
    // Rows come in ID order and the first one of a category is kept, so with IDs 5 and 9 for the
    // same category the map holds 5.
    while (kinds.step())
        if (!m_useKindOfCategory.contains(kinds.columnInt(1)))
            m_useKindOfCategory.insert(kinds.columnInt(1), kinds.columnInt(0));
    db::Statement columns(connection, QStringLiteral("SELECT name, type FROM pragma_table_info('Parcels')"));
    while (columns.step())
        if (const auto width = DeclaredWidth(columns.columnText(1)))
            m_columnWidths.insert(columns.columnText(0).toUtf8(), *width);
}

int TPlotReader::ColumnWidth(const char* column) const {
    // The raw-data key spares a copy for the lookup. The match is case-sensitive: a name spelled
    // otherwise than in the table gives -1, which turns the length check off.
    return m_columnWidths.value(QByteArray::fromRawData(column, qsizetype(std::strlen(column))), -1);
}

void TPlotReader::RefuseLongText(const char* column, int width) {
    // Thrown with SQLite's own code for a failed CHECK, so that callers handle it like a refusal
    // by the database.
    throw db::SqlError(SQLITE_CONSTRAINT_CHECK,
                       QStringLiteral("текст длиннее поля \"%1\": не более %2")
                           .arg(QLatin1StringView(column), CharactersAfterMoreNoun().counted(width)));
}

// Refuses where CutText would shorten. Within Read the exception ends up in the reading's failure
// and is thrown again by LoadPlot.
QByteArray TPlotReader::WholeText(const char* column, const XMLTextView& text) const {
    // Measured no further than the column's width, so that a huge text costs no more.
    if (const int width = ColumnWidth(column); width >= 0 && text.LongerThan(width))
        RefuseLongText(column, width);
    return text.Utf8().toByteArray();
}

void TPlotReader::ReadCategory(const XMLElement& category, TPlotReading& plot) const {
    const XMLTextView code = category ? category.Text().value_or(XMLTextView()) : XMLTextView();
    const int id = CategoryIdOfCode(code.ToString());
    const auto useKind = m_useKindOfCategory.constFind(id);
    // A category that has no use kind numbered 0 in VRIs is treated like an unreadable code: the
    // plot gets a note without the skip flag and is still loaded, under the fallback use kind.
    if (id != -1 && useKind != m_useKindOfCategory.constEnd()) {
        plot.values.vrisId = PlotValue::Integer(*useKind);
        return;
    }
    plot.notes.push_back({QStringLiteral("неверный код категории земель")});
    plot.values.vrisId = PlotValue::Integer(kUnknownCategoryUseKind);
}

// Returns true only with an area above zero, which ReadCost later divides by. An unknown unit
// alone does not stop the plot: the number is kept as written and noted. With a factor of 10000,
// "2" becomes 20000.
bool TPlotReader::ReadArea(const XMLElement& area, TPlotReading& plot, double& squareMetres) const {
    const auto parts = area.Children(std::array{"Area", "Unit"});
    if (!area || !parts[0] || !parts[1]) {
        plot.notes.push_back({QStringLiteral("не указана площадь"), true});
        return false;
    }
    // A value or unit that is no text reads as none.
    squareMetres = 0;
    XMLTextView unit;
    if (const auto value = parts[0].Text()) {
        squareMetres = ReadListNumber(value->Utf8());
        unit = parts[1].Text().value_or(XMLTextView());
    }
    if (const auto factor = FindUnitFactor(AreaUnits(), unit.Utf8()))
        squareMetres *= *factor;
    else
        plot.notes.push_back({QStringLiteral("Неопределена единица измерения площади")});
    // Written as a negation so that NaN is turned away together with zero and negative values. The
    // skip note goes in last, where LoadPlot looks for it.
    if (!(squareMetres > 0)) {
        plot.notes.push_back({QStringLiteral("не указана площадь"), true});
        return false;
    }
    plot.values.area = PlotValue::Real(squareMetres);
    return true;
}

void TPlotReader::ReadUtilization(const XMLElement& utilization, TPlotReading& plot) const {
    // Leaving hasUtilization false makes PutOver keep the stored use texts. An element that is
    // present but has an empty code clears RazrIsp instead.
    if (!utilization) return;
    plot.hasUtilization = true;
    PlotRow& row = plot.values;
    // A known code gives its classifier text, cut to the column; an unknown one is written as it is.
    const XMLTextView code = utilization.Attribute("Utilization").value_or(XMLTextView()).Trimmed();
    if (code.IsEmpty())
        row.razrIsp = PlotValue();
    else if (const char* text = FindCodeTextUtf8(UtilizationKinds(), code.Utf8()))
        row.razrIsp = PlotValue::Text(CutText(TableText(text)));
    else
        row.razrIsp = PlotValue::Text(WholeText("RazrIsp", code));

    // The document's own wording is put in first, then replaced if LandUse holds a known code. An
    // unknown LandUse code leaves the wording in place.
    const auto byDoc = utilization.Attribute("ByDoc");
    row.razrIspDoc = byDoc ? PlotValue::Text(CutText(*byDoc)) : PlotValue();
    const auto landUse = utilization.Attribute("LandUse");
    if (landUse && !landUse->IsEmpty())
        if (const char* text = FindCodeTextUtf8(PermittedUseKinds(), landUse->Utf8()))
            row.razrIspDoc = PlotValue::Text(CutText(TableText(text)));
}

void TPlotReader::ReadCost(const XMLElement& cost, double squareMetres, TPlotReading& plot) const {
    PlotRow& row = plot.values;
    if (!cost) {
        // Null rather than zero marks a missing cost, and PutOver carries it over a stored cost
        // too.
        row.cost = row.scCost = PlotValue();
        plot.costNotes.push_back({QStringLiteral("Отсутствует элемент \"CadastralCost\"")});
        return;
    }
    double roubles = 0;
    const auto value = cost.Attribute("Value");
    const auto unit = cost.Attribute("Unit");
    // If either attribute is missing, the cost stays 0 and no note is made.
    if (value && unit) {
        roubles = ReadListNumber(value->Utf8());
        if (const auto factor = FindUnitFactor(CostUnits(), unit->Utf8()))
            roubles *= *factor;
        else
            plot.costNotes.push_back({QStringLiteral("Неопределена единица измерения стоимости участка")});
    }
    row.cost = PlotValue::Real(roubles);
    // Read gets here only after ReadArea accepted the area, so the divisor is above zero. A cost
    // of 500000 for 1000 square metres gives 500.
    row.scCost = PlotValue::Real(roubles / squareMetres);
}

TPlotReading TPlotReader::Read(const TXMLNode& element) const {
    TPlotReading plot;
    plot.written = element.AttributeText("CadastralNumber");
    plot.shown = EchoedValue(plot.written);
    plot.number = ParseCadastralNo(plot.written);
    // Without a number the reading holds just the written and shown texts. LoadPlot dereferences
    // the number unchecked, so its caller must sort such plots out first.
    if (!plot.number) return plot;
    PlotRow& row = plot.values;
    row.cadastralNo = NormalCadastralNoText(*plot.number);
    row.cadastralNo2 = plot.written.toUtf8();
    try {
        const auto children = XMLElement::Of(element).Children(kPlotTags);
        if (const XMLElement& block = children[kBlock])
            row.cadastralBlock = PlotValue::Text(WholeText("CadastralBlock", block.RequireText()));

        // A kind code becomes its text; an absent name is stored as the empty text, not as a
        // cleared column.
        const XMLTextView name =
            children[kName] ? children[kName].Text().value_or(XMLTextView()) : XMLTextView();
        row.name = PlotValue::Text(WholeText("Name", ParcelNameText(name)));
        ReadCategory(children[kCategory], plot);
        double squareMetres = 0;
        // A skipped plot needs nothing more, so its use, location and cost are left unread.
        if (!ReadArea(children[kArea], plot, squareMetres)) return plot;
        ReadUtilization(children[kUtilization], plot);

        if (const XMLElement& inner = children[kInner]) {
            // Set even if the element lists no usable number, so that on an update the result
            // still replaces the stored list.
            plot.hasInner = true;
            QStringList texts;
            for (XMLElement child = inner.FirstChild(); child; child = child.NextSibling())
                texts << child.RequireText().ToString();
            row.innerCadastralNos = PlotValue::TextOrNull(CutToColumn(JoinInnerNumbers(texts)).toUtf8());
        }
        plot.location = ReadPlotLocation(children[kLocation]);
        ReadCost(children[kCost], squareMetres, plot);
    } catch (...) {
        // Kept instead of thrown, so that the notes gathered before the fault reach the protocol
        // first and the error surfaces in the thread that calls LoadPlot.
        plot.failure = std::current_exception();
    }
    return plot;
}

// The three statements are prepared once and reused for each plot. The connection, the number list
// and the settlements are held by reference and must outlive the loader; the reader is needed here
// only for the column width.
TPlotLoader::TPlotLoader(db::Connection& connection, const TPlotReader& reader, TExistingNumbers& existing,
                         TPlotSettlements& settlements, Protocol protocol)
    : m_connection(connection), m_existing(existing), m_settlements(settlements),
      m_protocol(std::move(protocol)), m_select(connection, SelectSql()), m_update(connection, UpdateSql()),
      m_insert(connection, InsertSql()), m_cadastralNo2Width(reader.ColumnWidth("CadastralNo2")) {}

std::optional<PlotRow> TPlotLoader::StoredRow(const TPlotReading& plot) {
    const auto id = m_existing.Find(*plot.number);
    if (!id) return std::nullopt;
    m_select.reset();
    m_select.bind(1, *id);
    std::optional<PlotRow> row;
    // If the listed ID no longer has a row, the result stays empty and LoadPlot treats the plot as
    // new.
    if (m_select.step()) {
        row.emplace();
        row->id = *id;
        for (std::size_t i = 0; i < std::size(kWrittenValues); ++i)
            row.value().*kWrittenValues[i] = PlotValue::Stored(m_select, int(i));
    }
    // Ends the read at once, so that the SELECT is not left open while the plot is written.
    m_select.reset();
    return row;
}

// Moves the values out, so plot.values must not be used for them afterwards. The settlement and
// address columns are not touched here and still hold their stored values when the settlement is
// applied.
void TPlotLoader::PutOver(TPlotReading& plot, PlotRow& row) {
    PlotRow& read = plot.values;
    row.cadastralBlock = std::move(read.cadastralBlock);
    row.name = std::move(read.name);
    row.vrisId = std::move(read.vrisId);
    row.area = std::move(read.area);
    if (plot.hasUtilization) {
        row.razrIsp = std::move(read.razrIsp);
        row.razrIspDoc = std::move(read.razrIspDoc);
    }
    if (plot.hasInner) row.innerCadastralNos = std::move(read.innerCadastralNos);
    row.cost = std::move(read.cost);
    row.scCost = std::move(read.scCost);
}

namespace {

// The texts of a row are bound without a copy: the bindings are cleared before the row goes.
struct ClearBindings {
    db::Statement& statement;
    ~ClearBindings() {
        // The reset comes first so that the bindings are not cleared under a statement still in
        // progress, for instance after exec has thrown.
        statement.reset();
        statement.clearBindings();
    }
};

} // namespace

void TPlotLoader::Post(const PlotRow& row, const CadastralNumber& number) {
    if (row.IsNew())
        Insert(row, number);
    else
        Update(row);
}

void TPlotLoader::Update(const PlotRow& row) {
    // Declared before any binding, so its destructor also runs when a bind or exec throws, and no
    // pointer into the row stays in the statement.
    const ClearBindings clear{m_update};
    m_update.reset();
    int index = 1;
    for (const auto value : kWrittenValues)
        (row.*value).Bind(m_update, index++);
    // After the 13 values the index is 14, the parameter of the WHERE clause.
    m_update.bind(index, row.id);
    m_update.exec();
}

void TPlotLoader::Insert(const PlotRow& row, const CadastralNumber& number) {
    const ClearBindings clear{m_insert};
    m_insert.reset();
    int parameter = 1;
    m_insert.bindInPlace(parameter++, QByteArrayView(row.cadastralNo));
    m_insert.bindInPlace(parameter++, QByteArrayView(row.cadastralNo2));
    for (const auto value : kWrittenValues)
        (row.*value).Bind(m_insert, parameter++);
    m_insert.exec();
    // Registered only once the insert has succeeded, so a later plot with the same number finds
    // this row and updates it. The ID must be taken before anything else is inserted on the
    // connection.
    m_existing.Add(number, m_connection.lastInsertId());
}

TPlotLoader::Outcome TPlotLoader::LoadPlot(TPlotReading& plot) {
    // A new plot is written from its own values where they are: a million of them are not
    // moved, and their texts are freed with the plot by the thread that read it.
    std::optional<PlotRow> stored = StoredRow(plot);
    // Done before any note is reported, since Report puts the shown number into each line. The
    // width of CadastralNo2 matters only to a new plot, because an update does not write that
    // column.
    if (stored)
        plot.shown = QString::fromLatin1(plot.values.cadastralNo);
    else if (m_cadastralNo2Width >= 0 && plot.written.size() > m_cadastralNo2Width)
        TPlotReader::RefuseLongText("CadastralNo2", m_cadastralNo2Width);
    for (const TPlotReading::Note& note : plot.notes)
        Report(plot, note);
    // Comes after the notes and before the stored row is merged, so a failed reading writes
    // nothing.
    if (plot.failure) std::rethrow_exception(plot.failure);
    // Testing the last note is enough, because Read stops at the note that skips the plot.
    if (!plot.notes.empty() && plot.notes.back().skip) return Outcome::Skipped;

    PlotRow& row = stored ? *stored : plot.values;
    if (stored) PutOver(plot, row);
    // Runs after PutOver, on the row that will be written. If it refuses the plot, the cost notes
    // are not reported.
    if (!m_settlements.Apply(std::move(plot.location), row, plot.shown, m_protocol)) return Outcome::Skipped;
    for (const TPlotReading::Note& note : plot.costNotes)
        Report(plot, note);
    Post(row, *plot.number);
    // Reached only if Post did not throw, so refused rows are not counted.
    ++m_loaded;
    return Outcome::Posted;
}

void TPlotLoader::PrefetchTexts(const TPlotReading& plot) {
    const PlotRow& row = plot.values;
    PrefetchForReading(row.cadastralNo.constData());
    PrefetchForReading(row.cadastralNo2.constData());
    for (const auto value : kWrittenValues)
        (row.*value).PrefetchBytes();
    // The location's texts are fetched separately because they are still outside the row; LoadPlot
    // hands them to the settlement step later.
    for (const PlotValue* value : {&plot.location.address, &plot.location.elaboration, &plot.location.other})
        value->PrefetchBytes();
}

void TPlotLoader::ReportFailure(const TPlotReading& plot, const std::exception& error) {
    // Uses the number as LoadPlot left it, so a plot that matched a listed row is named by its
    // normal number.
    Line(SkippedLine(plot, ErrorLine(error)));
}
