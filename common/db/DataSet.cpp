/*
 * Presents the rows of an SQL query as a scrollable, editable record set. open() works out the
 * result's columns, and loadRecords() fills a list of row keys in display order; the rows are
 * either held whole or fetched page by page as recordRow() asks for them. Field values are read
 * and written through contextRowPtr(), which picks the row being shown, calculated or edited, or
 * else the current one. An edit or insert works on a buffer that post() writes to the base table
 * or keeps locally and cancel() drops. Moving, locating and sorting post a pending edit first.
 */
#include "common/db/DataSet.h"

#include "common/db/Connection.h"
#include "common/db/KeySorter.h"
#include "common/db/Schema.h"
#include "common/db/SqlError.h"
#include "common/db/SqlFunctions.h"
#include "common/db/Statement.h"

#include <QHash>
#include <QScopedValueRollback>
#include <QSet>
#include <algorithm>
#include <optional>
#include <sqlite3.h>

namespace db {

using Row = QList<QVariant>;

namespace {

// A bound in rows, not bytes, on the rows fetched by key; fetchPageAround() empties the cache once
// it holds more. Pinned rows do not count towards it.
constexpr int kMaxCachedRows = 20000;

[[noreturn]] void fail(const QString& message) {
    // Code 0 marks a refusal of the dataset itself, as opposed to an error code of the engine.
    throw SqlError(0, message);
}

bool isTextType(FieldType t) {
    return t == FieldType::String;
}

// Field type of a column from its declared type (affinity rules of SQLite).
FieldType typeFromDecl(const QString& decl, const QVariant& sample) {
    // The order of the tests matters, and INT comes first as in SQLite: a column declared BIGINT,
    // or even POINT, is an Integer. A declaration that matches no test, such as DATE or the empty
    // one of an expression, leaves the choice to the sample value; without a row to sample the
    // type is String.
    const QString d = decl.toUpper();
    if (d.contains(u"INT")) return FieldType::Integer;
    if (d.contains(u"CHAR") || d.contains(u"TEXT") || d.contains(u"CLOB")) return FieldType::String;
    if (d.contains(u"REAL") || d.contains(u"FLOA") || d.contains(u"DOUB") || d.contains(u"NUM"))
        return FieldType::Float;
    switch (sample.typeId()) {
    case QMetaType::LongLong:
        return FieldType::Integer;
    case QMetaType::Double:
        return FieldType::Float;
    default:
        return FieldType::String;
    }
}

// Width of a text column declared "TEXT(n)"; 255 when none is declared.
int declaredTextSize(const QString& decl) {
    const int open = decl.indexOf(u'(');
    const int close = decl.indexOf(u')', open + 1);
    bool ok = false;
    // "VARCHAR(50)" gives 50. "TEXT" has no parenthesis and "DECIMAL(10,2)" does not convert to
    // one number, so ok stays or becomes false and both end at 255.
    const int n = open >= 0 && close > open ? decl.mid(open + 1, close - open - 1).trimmed().toInt(&ok) : 0;
    return ok && n > 0 ? n : 255;
}

bool sameValue(const QVariant& a, const QVariant& b, FieldType type) {
    // A null equals nothing but another null, so turning an empty text into a null, or back,
    // counts as a change and gets written.
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    switch (type) {
    case FieldType::String:
        // Case counts here, as an edit that merely changes a letter's case must still reach the
        // table.
        return a.toString() == b.toString();
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::DateTime:
        return a.toDouble() == b.toDouble();
    default:
        return a.toLongLong() == b.toLongLong();
    }
}

// Ordering of two values of one field, nulls first (as SQL orders them).
int compareValues(const QVariant& a, const QVariant& b, FieldType type) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    if (isTextType(type)) return compareRuNoCase(a.toString(), b.toString());
    if (type == FieldType::Float || type == FieldType::Currency || type == FieldType::DateTime) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const qint64 x = a.toLongLong(), y = b.toLongLong();
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Holds the connection's page cache at SQLite's default size while a statement reads a whole
// table once: pages read once would otherwise fill the larger cache of the connection and keep
// the process that much larger for nothing.
class ScanCacheLimit {
public:
    explicit ScanCacheLimit(Connection& connection) : m_connection(connection) {
        m_saved = connection.scalar(QStringLiteral("PRAGMA cache_size")).toLongLong();
        const qint64 pageSize = connection.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
        // SQLite reports a negative cache_size in KiB and a positive one in pages: -16384 means
        // 16384 KB, and 4000 pages of 4096 bytes are 16000 KB. Both exceed 2048 and get limited; a
        // cache at or below that is left alone, and the destructor then has nothing to restore.
        const qint64 savedKb = m_saved < 0 ? -m_saved : m_saved * pageSize / 1024;
        m_limited = savedKb > kScanCacheKb;
        if (m_limited) connection.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kScanCacheKb));
    }
    ~ScanCacheLimit() {
        if (!m_limited) return;
        try {
            // The saved value goes back with its sign, and so in its own unit.
            m_connection.exec(QStringLiteral("PRAGMA cache_size = %1").arg(m_saved));
        } catch (...) { // the cache merely stays small
        }
    }
    ScanCacheLimit(const ScanCacheLimit&) = delete;
    ScanCacheLimit& operator=(const ScanCacheLimit&) = delete;

private:
    static constexpr qint64 kScanCacheKb = 2048;
    Connection& m_connection;
    qint64 m_saved = 0;
    bool m_limited = false;
};

// The command ends up inside parentheses as a subquery, where a closing semicolon would be a
// syntax error.
QString trimmedCommand(QString sql) {
    sql = sql.trimmed();
    while (sql.endsWith(u';'))
        sql.chop(1);
    return sql;
}

// Makes a text match itself in a LIKE pattern: 50%_a becomes 50\%\_a. The backslash escapes only
// because matchingKeys() writes ESCAPE '\' beside the pattern, so the two must change together.
QString escapeLike(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c == u'%' || c == u'_' || c == u'\\') out += u'\\';
        out += c;
    }
    return out;
}

} // namespace

// State of one opening: open() and close() replace it. A row is found in two steps, from its
// position in keys to its key, then from the key to pinned or cache. Without a key field the keys
// are running numbers and every row is pinned.
struct TDataSet::Impl {
    bool keyed = false;               // rows have real keys (a key field)
    bool whole = false;               // every row is read at open
    std::vector<qint64> keys;         // records in display order
    QHash<qint64, Row> pinned;        // rows that are never evicted: rows read whole, local posts
    // Mutable, as reading a row through a const method may have to fetch it.
    mutable QHash<qint64, Row> cache; // rows fetched by key
    std::vector<int> columnOfField;   // result column of each data field, -1 for others
    int keyFieldIndex = -1;
    int pos = -1;       // current record (0-based), -1 when none
    // Counted among view rows. pos stays on the old record during an insert, so a cancelled insert
    // returns to it.
    int insertPos = -1; // view row of a record being inserted
    bool rowGone = false; // a post found the edited row deleted from its table
    Row editBuffer;
    // The record as it was when the edit began: the source of old values, of the comparison that
    // finds the changed fields, and of the key to update.
    Row originalRow;
    // In keyed mode it counts down from -1, and deleteRecord() and reloadKeepingLocalRows()
    // recognise local rows by the negative key. Without a key field loadRecords() sets it to the
    // row count and it counts up.
    qint64 nextLocalKey = -1; // keys of rows posted locally in keyed mode
    int pageSize = 200;
    std::optional<Statement> pageStatement;
    // The page statement binds its keys after this many parameters of the command.
    int commandParamCount = 0;
    // Row context of the fields: a view row being read, or a row being calculated.
    mutable Row* contextRow = nullptr;
    mutable int contextRecNo = 0; // 0: no override
    // While set, setContextValue() accepts lookup and calculated fields outside an edit.
    bool inCalc = false;
    // The fields were made from the query by open() and go again at close().
    bool dynamicFields = false;
    mutable Row scratch; // the row of displayTextFor
};

TDataSet::TDataSet(QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {}

TDataSet::~TDataSet() = default;

// ---------------------------------------------------------------------------------------------
// definition

void TDataSet::setConnection(Connection* connection) {
    // The rows and the page statement come from the old connection, so they have to go before the
    // pointer changes.
    if (active()) close();
    m_connection = connection;
}

void TDataSet::setCommandText(const QString& sql, const QVariantList& params) {
    if (active()) close();
    m_commandText = sql;
    m_params = params;
}

void TDataSet::setKeyField(const QString& fieldName) {
    if (active()) close();
    m_keyField = fieldName;
}

void TDataSet::setBaseTable(const QString& table, const QString& keyColumn) {
    // The quoted results are dropped here: the names are stored bare and quoted again where a
    // statement is built.
    quoteIdentifier(table);
    quoteIdentifier(keyColumn);
    m_baseTable = table;
    m_baseKeyColumn = keyColumn;
}

void TDataSet::mapColumn(const QString& fieldName, const QString& baseColumn) {
    // Without a base column the field's own name is used. The map's key is in lower case, since
    // fields are found without regard to case. A data field absent from the map is shown but left
    // out of INSERT and UPDATE.
    const QString column = baseColumn.isEmpty() ? fieldName : baseColumn;
    quoteIdentifier(column);
    m_columnMap.insert(fieldName.toLower(), column);
}

void TDataSet::mapColumns(const QStringList& fieldNames) {
    for (const QString& name : fieldNames)
        mapColumn(name);
}

QString TDataSet::mappedColumn(const QString& fieldName) const {
    return m_columnMap.value(fieldName.toLower());
}

void TDataSet::setPageSize(int rows) {
    // Takes effect at the next open(), which copies it into the Impl: the page statement's
    // placeholder count and the paging arithmetic must agree while the dataset is open. At least
    // 1, since fetchPageAround() divides by it.
    m_pageSize = std::max(1, rows);
}

void TDataSet::setFetchAll(bool fetchAll) {
    if (active()) close();
    m_fetchAll = fetchAll;
}

TField& TDataSet::addField(const QString& fieldName, FieldType type, int size, FieldKind kind) {
    if (findField(fieldName)) fail(QStringLiteral("Поле \"%1\" уже есть в наборе данных").arg(fieldName));
    // Rows are sized by the field count when they are read, so a field added later would lie past
    // their end. open() itself can add fields because the state is still Inactive then.
    if (active()) fail(QStringLiteral("Поле \"%1\" нельзя добавить в открытый набор данных").arg(fieldName));
    auto field = std::make_unique<TField>(this, fieldName, type, size, kind);
    // The index is the field's place in m_fields, in a Row and in columnOfField, so the three must
    // keep one order.
    field->m_index = int(m_fields.size());
    m_fields.push_back(std::move(field));
    return *m_fields.back();
}

// Takes over the query, filter, sort, calculation hook and persistent fields, but not the
// connection, base table or column map. The copy needs setConnection() before open(), and what it
// posts stays in the dataset until it gets a base table.
void TDataSet::copyDefinition(const TDataSet& from) {
    if (active()) fail(QStringLiteral("Набор данных открыт"));
    m_commandText = from.m_commandText;
    m_params = from.m_params;
    m_keyField = from.m_keyField;
    m_fetchAll = from.m_fetchAll;
    m_pageSize = from.m_pageSize;
    m_filter = from.m_filter;
    m_filterParams = from.m_filterParams;
    m_sortField = from.m_sortField;
    m_sortOrder = from.m_sortOrder;
    OnCalcFields = from.OnCalcFields;
    m_fields.clear();
    for (const auto& f : from.m_fields) {
        if (!f->m_persistent) continue;
        auto copy = std::make_unique<TField>(*f);
        copy->m_dataSet = this;
        // Numbered anew, as skipped fields would leave gaps in the source's indexes.
        copy->m_index = int(m_fields.size());
        m_fields.push_back(std::move(copy));
    }
}

TField* TDataSet::findField(const QString& fieldName) const {
    for (const auto& f : m_fields)
        if (f->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0) return f.get();
    return nullptr;
}

TField* TDataSet::fieldByName(const QString& fieldName) const {
    TField* f = findField(fieldName);
    if (!f) fail(QStringLiteral("Поле \"%1\" не найдено").arg(fieldName));
    return f;
}

QStringList TDataSet::fieldNames() const {
    QStringList names;
    for (const auto& f : m_fields)
        names << f->fieldName();
    return names;
}

bool TDataSet::canModify() const {
    return active() && !m_readOnly;
}

// ---------------------------------------------------------------------------------------------
// SQL text of our own around the command

namespace {

// Wraps the command as a subquery named q, so that filters and conditions can name its result
// columns whatever joins and aliases it uses inside. The command stands before the filter in the
// text, which is why callers bind m_params first and m_filterParams after them.
QString sourceSql(const QString& command, const QString& filter) {
    QString sql = QStringLiteral("SELECT * FROM (") + trimmedCommand(command) + QStringLiteral(") AS q");
    if (!filter.isEmpty()) sql += QStringLiteral(" WHERE (") + filter + u')';
    return sql;
}

QString column(const QString& name) {
    return QStringLiteral("q.") + quoteIdentifier(name);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// open / close

void TDataSet::open() {
    if (active()) return;
    if (!m_connection || !m_connection->isOpen()) fail(QStringLiteral("Нет соединения с базой данных"));
    if (m_commandText.trimmed().isEmpty()) fail(QStringLiteral("Не задан текст запроса"));

    // A fresh Impl drops whatever an earlier opening, or one that failed, left behind.
    d = std::make_unique<Impl>();
    d->pageSize = m_pageSize;
    d->keyed = !m_keyField.isEmpty();
    // Without a key a row could not be fetched again later, so all rows are read at open.
    d->whole = !d->keyed || m_fetchAll;
    d->commandParamCount = int(m_params.size());

    // The shape of the result: a statement that reads nothing.
    QVariantList allParams = m_params + m_filterParams;
    // LIMIT 0 still gives the column names and declared types, without a row being read.
    Statement shape(*m_connection, sourceSql(m_commandText, m_filter) + QStringLiteral(" LIMIT 0"));
    shape.bindAll(allParams);
    const int columns = shape.columnCount();

    d->dynamicFields = m_fields.empty();
    if (d->dynamicFields) {
        // Types come from the declared column types; the first row settles the others.
        Statement sample(*m_connection, sourceSql(m_commandText, m_filter) + QStringLiteral(" LIMIT 1"));
        sample.bindAll(allParams);
        // With an empty result hasRow is false, and columns without a telling declaration become
        // String.
        const bool hasRow = sample.step();
        for (int c = 0; c < columns; ++c) {
            const QString name = shape.columnName(c);
            // Of two result columns with the same name, compared without case, the first gets the
            // field.
            if (findField(name)) continue;
            TField& f = addField(
                name, typeFromDecl(shape.columnDeclType(c), hasRow ? sample.columnValue(c) : QVariant()), 0);
            // Marks the field for removal by close() and makes copyDefinition() skip it.
            f.m_persistent = false;
            if (f.dataType() == FieldType::String) f.m_size = declaredTextSize(shape.columnDeclType(c));
        }
    }
    // Lookup and calculated fields keep -1, as no result column feeds them.
    d->columnOfField.assign(m_fields.size(), -1);
    for (const auto& f : m_fields) {
        if (f->fieldKind() != FieldKind::Data) continue;
        const int c = shape.columnIndex(f->fieldName());
        if (c < 0) {
            if (d->dynamicFields) continue;
            close();
            fail(QStringLiteral("Поле \"%1\" не найдено").arg(f->fieldName()));
        }
        d->columnOfField[size_t(f->index())] = c;
    }
    if (d->keyed) {
        TField* key = findField(m_keyField);
        if (!key || d->columnOfField[size_t(key->index())] < 0) {
            // close() does its work here though the state is still Inactive: it removes the fields
            // made above when they came from the query.
            close();
            fail(QStringLiteral("Ключевое поле \"%1\" не найдено").arg(m_keyField));
        }
        d->keyFieldIndex = key->index();
    }

    // Set before the rows are read, so OnCalcFields runs on them in the Browse state. A failed
    // read goes through close(), which returns to Inactive and tells the views.
    m_state = State::Browse;
    try {
        loadRecords();
    } catch (...) {
        close();
        throw;
    }
    positionAtFirst();
    emitStateChanged();
    emitChanged();
    // Called after the notifications, and just when there is a record to stand on.
    if (AfterScroll && d->pos >= 0) AfterScroll(*this);
}

// Reads the key list (keyed mode) or every row, in the order of the current sort.
void TDataSet::loadRecords() {
    // Taken before the list is cleared: the last row count is the size hint for the key sorter.
    const std::size_t previousCount = d->keys.size();
    d->keys.clear();
    // Local posts are pinned too and go with the rest; reloadKeepingLocalRows() copies out
    // beforehand those that must stay.
    d->pinned.clear();
    d->cache.clear();
    d->pageStatement.reset();
    const QVariantList allParams = m_params + m_filterParams;
    // A sort field that cannot be found counts as no sort.
    const TField* sortField = m_sortOrder == SortOrder::None ? nullptr : findField(m_sortField);

    if (!d->whole) {
        if (sortField) return loadSortedKeys(sortField, previousCount);
        // Just the key column is read, one integer per row; recordRow() fetches the rest when a
        // row is asked for.
        Statement st(*m_connection, QStringLiteral("SELECT ") + column(m_keyField) +
                                        QStringLiteral(" FROM (") + sourceSql(m_commandText, m_filter) +
                                        QStringLiteral(") AS q"));
        st.bindAll(allParams);
        while (st.step())
            d->keys.push_back(st.columnInt64(0));
        return;
    }

    Statement st(*m_connection,
                 m_filter.isEmpty() ? trimmedCommand(m_commandText) : sourceSql(m_commandText, m_filter));
    st.bindAll(allParams);
    qint64 key = 0;
    while (st.step()) {
        Row row = rowFromStatement(st);
        // Without a key field the rows are numbered 0, 1, 2 in query order. setSort() relies on
        // this to bring that order back.
        const qint64 k = d->keyed ? row.at(d->keyFieldIndex).toLongLong() : key++;
        // Rows are held by key: a second row under one key would take the first one's place.
        if (d->keyed && d->pinned.contains(k))
            fail(QStringLiteral("Ключевое поле \"%1\" повторяется в строках запроса (значение %2)")
                     .arg(m_keyField, QString::number(k)));
        d->pinned.insert(k, std::move(row));
        d->keys.push_back(k);
    }
    // Five rows have the keys 0 to 4, so the first local post gets 5 and stands after them in
    // query order.
    if (!d->keyed) d->nextLocalKey = key;
    // Has to wait until the rows are pinned, as the comparison reads their values there.
    if (sortField) sortInMemory(sortField);
}

// Keys in the order of one column. The keys and that column are read in the query's order and
// sorted here: the database's own ORDER BY over a joined query may walk the table through an
// index and cost seconds at a region's size. expectedRows sizes the buffers.
void TDataSet::loadSortedKeys(const TField* field, std::size_t expectedRows) {
    // Declared before the statement and so destroyed after it: the larger cache comes back once
    // the scan is over.
    const ScanCacheLimit cacheLimit(*m_connection);
    Statement st(*m_connection, QStringLiteral("SELECT ") + column(m_keyField) + QStringLiteral(", ") +
                                    column(field->fieldName()) + QStringLiteral(" FROM (") +
                                    sourceSql(m_commandText, m_filter) + QStringLiteral(") AS q"));
    st.bindAll(m_params + m_filterParams);
    const bool text = isTextType(field->dataType());
    KeySorter sorter(text ? KeySorter::Values::Texts : KeySorter::Values::Numbers, expectedRows);
    sqlite3_stmt* const handle = st.handle();
    while (st.step()) {
        const qint64 key = st.columnInt64(0);
        // Nulls are handed over as such, since the engine would read one as the number 0.
        if (st.isNull(1)) {
            sorter.addNull(key);
        } else if (text) {
            // The UTF-8 bytes are taken straight from the engine, which spares a QString per row.
            // sqlite3_column_text() must come before sqlite3_column_bytes(), so that the length is
            // that of the UTF-8 form.
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(handle, 1));
            sorter.addText(key, bytes, std::size_t(sqlite3_column_bytes(handle, 1)));
        } else {
            sorter.addNumber(key, st.columnDouble(1));
        }
    }
    sorter.takeSortedKeys(m_sortOrder == SortOrder::Ascending, d->keys);
}

void TDataSet::sortInMemory(const TField* field) {
    const int fi = field->index();
    const FieldType type = field->dataType();
    const bool asc = m_sortOrder == SortOrder::Ascending;
    // Stable, so rows with equal values keep the order they had, in both directions. Descending
    // tests c > 0 and does not negate the ascending test: a negation would put two equal rows each
    // before the other, which std::stable_sort does not allow. Nulls come first ascending and last
    // descending.
    std::stable_sort(d->keys.begin(), d->keys.end(), [&](qint64 a, qint64 b) {
        const int c = compareValues(d->pinned[a].at(fi), d->pinned[b].at(fi), type);
        return asc ? c < 0 : c > 0;
    });
}

Row TDataSet::rowFromStatement(const Statement& st) {
    // Fields without a result column start as null and are filled by calculate(), which needs the
    // data fields in place first.
    Row row(int(m_fields.size()));
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const int c = d->columnOfField[i];
        if (c >= 0) row[int(i)] = NormalisedValue(st.columnValue(c), m_fields[i]->dataType());
    }
    calculate(row);
    return row;
}

// Fills the lookup and calculated fields of a row.
void TDataSet::calculate(Row& row) const {
    bool hasComputed = false;
    for (const auto& f : m_fields)
        hasComputed |= f->fieldKind() != FieldKind::Data;
    // A dataset of data fields alone stops here, and OnCalcFields is then not called.
    if (!hasComputed) return;
    // Until the method ends, the fields read and write this row, whatever record is current. Both
    // old values come back on any exit, also when the hook throws.
    const QScopedValueRollback rowContext(d->contextRow, &row);
    const QScopedValueRollback calculating(d->inCalc, true);
    for (const auto& f : m_fields) {
        if (f->fieldKind() != FieldKind::Lookup || !f->lookupDataSet()) continue;
        // Key fields such as "A;B" are read from this same row. A lookup keyed on another lookup
        // field finds it filled only when that one stands earlier in m_fields.
        QVariantList values;
        for (const QString& name : f->keyFields().split(u';', Qt::SkipEmptyParts))
            values << fieldByName(name.trimmed())->value();
        row[f->index()] = f->lookupDataSet()->lookup(f->lookupKeyFields(), values, f->lookupResultField());
    }
    // Called after the lookups, so the hook can use their results.
    if (OnCalcFields) OnCalcFields(const_cast<TDataSet&>(*this));
}

void TDataSet::recalculateFields() {
    if (!active()) return;
    // Rows not held in memory need nothing: they are calculated when they are fetched.
    for (Row& row : d->pinned)
        calculate(row);
    for (Row& row : d->cache)
        calculate(row);
    // The edited record is shown from its buffer, so that has to be recalculated as well.
    if (isEditing()) calculate(d->editBuffer);
    emitChanged();
}

void TDataSet::close() {
    // An Inactive dataset may still carry the fields of an open() that failed halfway; those are
    // removed below without notifications.
    if (m_state == State::Inactive && !d->dynamicFields) return;
    const bool wasActive = active();
    d->pageStatement.reset();
    if (d->dynamicFields) {
        m_fields.erase(
            std::remove_if(m_fields.begin(), m_fields.end(), [](const auto& f) { return !f->m_persistent; }),
            m_fields.end());
        // After the removal the indexes must match the places in m_fields again.
        for (size_t i = 0; i < m_fields.size(); ++i)
            m_fields[i]->m_index = int(i);
    }
    d = std::make_unique<Impl>();
    m_state = State::Inactive;
    m_modified = false;
    m_bof = m_eof = true;
    if (wasActive) {
        emitStateChanged();
        emitChanged();
    }
}

void TDataSet::requery() {
    if (!active()) return open();
    if (isEditing()) cancel();
    // Read before loadRecords() drops the rows. The key finds the same record again wherever it
    // stands in the new list.
    const QVariant key = currentKey();
    const int oldPos = d->pos;
    loadRecords();
    const int count = int(d->keys.size());
    int pos = -1;
    if (key.isValid() && d->keyed) {
        const auto it = std::find(d->keys.begin(), d->keys.end(), key.toLongLong());
        if (it != d->keys.end()) pos = int(it - d->keys.begin());
    }
    // The record is gone, or there are no keys to find it by, so the place is kept. From position
    // 9 with 9 rows left, that is position 8.
    if (pos < 0 && count > 0) pos = std::clamp(oldPos, 0, count - 1);
    d->pos = pos;
    m_bof = pos <= 0;
    m_eof = count == 0;
    emitChanged();
}

// ---------------------------------------------------------------------------------------------
// rows

int TDataSet::recordCount() const {
    return active() ? int(d->keys.size()) : 0;
}

const Row& TDataSet::recordRow(int index) const {
    const qint64 key = d->keys.at(size_t(index));
    // Pinned rows come first: values kept in the dataset must win over a fetched copy.
    auto pin = d->pinned.constFind(key);
    if (pin != d->pinned.constEnd()) return *pin;
    auto hit = d->cache.constFind(key);
    if (hit != d->cache.constEnd()) return *hit;
    // Loads the whole page around the row, so that neighbours asked for next are already there.
    fetchPageAround(index);
    hit = d->cache.constFind(key);
    if (hit == d->cache.constEnd()) {
        // The row is gone from the query (deleted by someone else): it shows as empty.
        d->cache.insert(key, Row(int(m_fields.size())));
        hit = d->cache.constFind(key);
    }
    // The reference points into a hash and may not outlive the next fetch. A caller that runs
    // other code while using the row takes a copy, as withRow() does.
    return *hit;
}

void TDataSet::fetchPageAround(int index) const {
    // Emptied before the fetch and not after it, so that the page about to be read stays.
    if (d->cache.size() > kMaxCachedRows) d->cache.clear();
    // Pages lie on fixed boundaries: with 200 rows to a page, index 450 fetches 400 to 599, or up
    // to the last row. Rows already held are skipped.
    const int start = (index / d->pageSize) * d->pageSize;
    const int end = std::min(int(d->keys.size()), start + d->pageSize);
    std::vector<qint64> wanted;
    for (int i = start; i < end; ++i) {
        const qint64 k = d->keys[size_t(i)];
        if (!d->cache.contains(k) && !d->pinned.contains(k)) wanted.push_back(k);
    }
    fetchKeys(wanted);
}

void TDataSet::fetchKeys(const std::vector<qint64>& keys) const {
    auto* self = const_cast<TDataSet*>(this);
    // Prepared once per load with a full page of placeholders, so that any number of keys up to
    // pageSize runs on the same text.
    if (!d->pageStatement) {
        QString placeholders;
        for (int i = 0; i < d->pageSize; ++i)
            placeholders += i ? QStringLiteral(",?") : QStringLiteral("?");
        // The filter is left out: the keys are chosen already, and a row edited so that it no
        // longer fits the filter can still be read back. Hence the command's parameters alone are
        // bound below.
        d->pageStatement.emplace(*m_connection, sourceSql(m_commandText, QString()) +
                                                    QStringLiteral(" WHERE ") + column(m_keyField) +
                                                    QStringLiteral(" IN (") + placeholders + u')');
    }
    Statement& st = *d->pageStatement;
    for (size_t from = 0; from < keys.size(); from += size_t(d->pageSize)) {
        st.reset();
        // A short page leaves its last placeholders unbound, which SQLite treats as null, and IN
        // matches no key to a null. Without the clearing they would still hold keys of the page
        // before.
        st.clearBindings();
        st.bindAll(m_params);
        const size_t n = std::min(keys.size() - from, size_t(d->pageSize));
        // The keys follow the command's parameters: with two of those, the first key goes to
        // position 3.
        for (size_t i = 0; i < n; ++i)
            st.bind(d->commandParamCount + int(i) + 1, keys[from + i]);
        const int keyColumn = d->columnOfField[size_t(d->keyFieldIndex)];
        while (st.step())
            d->cache.insert(st.columnInt64(keyColumn), self->rowFromStatement(st));
        st.reset();
    }
}

// Fetches the row anew and tells by its presence in the cache whether the command still returns
// it. Rows without a key field cannot be asked for again.
bool TDataSet::reloadRow(qint64 key) {
    if (!d->keyed) return false;
    d->cache.remove(key);
    fetchKeys({key});
    if (!d->cache.contains(key)) return false;
    // A dataset read whole holds its rows pinned, so the fresh copy moves there and replaces the
    // old one.
    if (d->whole) d->pinned.insert(key, d->cache.take(key));
    return true;
}

// The row the fields read: a view row or a row being calculated, the record being edited or
// inserted, else the current record.
Row* TDataSet::contextRowPtr() const {
    // The order of these tests is the rule: a row being shown or calculated wins even during an
    // edit, or a view reading other rows would get the edit buffer for them.
    if (d->contextRow) return d->contextRow;
    if (isEditing()) return &d->editBuffer;
    if (!active() || d->pos < 0) return nullptr;
    return const_cast<Row*>(&recordRow(d->pos));
}

QVariant TDataSet::contextValue(int fieldIndex) const {
    const Row* row = contextRowPtr();
    return row ? row->at(fieldIndex) : QVariant();
}

QVariant TDataSet::contextOldValue(int fieldIndex) const {
    // Inside a row context, or with no edit open, the old value is the value itself.
    if (d->contextRow || !isEditing()) return contextValue(fieldIndex);
    return d->originalRow.at(fieldIndex);
}

bool TDataSet::setContextValue(int fieldIndex, const QVariant& value) {
    TField* f = m_fields.at(size_t(fieldIndex)).get();
    // Inside calculate() a computed field may be written on any row, with no edit open. A data
    // field written there fails in the check below, since calculate() has set a row context.
    const bool calcWrite = d->inCalc && f->fieldKind() != FieldKind::Data;
    if (!calcWrite) {
        if (!isEditing() || d->contextRow)
            fail(QStringLiteral("Набор данных не находится в режиме редактирования"));
        if (f->readOnly()) fail(QStringLiteral("Поле «%1» нельзя изменить").arg(f->displayLabelOneLine()));
    }
    QVariant v = f->storedForm(value);
    bool whole = true;
    // A text too long for its field is cut and the write goes ahead; the false result tells the
    // caller. With size 5, "abcdefg" is stored as "abcde". Size 0 sets no limit.
    if (f->dataType() == FieldType::String && f->size() > 0 && v.toString().size() > f->size()) {
        v = v.toString().left(f->size());
        whole = false;
    }
    Row* row = contextRowPtr();
    if (!row) fail(QStringLiteral("Нет текущей записи"));
    (*row)[fieldIndex] = v;
    // Computed fields may depend on the new value, so they are refreshed before the views hear of
    // it. Writes made by the calculation itself skip this block, or it would call itself without
    // end.
    if (!calcWrite) {
        m_modified = true;
        calculate(d->editBuffer);
        emitRecordChanged(f);
    }
    return whole;
}

// ---------------------------------------------------------------------------------------------
// views

int TDataSet::viewRowCount() const {
    // The record being inserted takes a row of its own in the views though it has no key yet.
    return recordCount() + (m_state == State::Insert ? 1 : 0);
}

int TDataSet::pendingInsertRow() const {
    return m_state == State::Insert ? d->insertPos : -1;
}

int TDataSet::currentViewRow() const {
    if (!active()) return -1;
    if (m_state == State::Insert) return d->insertPos;
    return d->pos;
}

void TDataSet::withRow(int row, const std::function<void()>& fn) const {
    Row* rowPtr = nullptr;
    Row held; // a shared copy of a cached row: a page fetched while fn runs may move the cache
    int recNo = -1;
    if (m_state == State::Insert && row == d->insertPos) {
        rowPtr = &d->editBuffer;
    } else {
        // Rows below the one being inserted are shifted by one: with the insert at view row 2,
        // view row 3 is record 2.
        const int index = (m_state == State::Insert && row > d->insertPos) ? row - 1 : row;
        // For a row outside the view fn is not called, so fieldValueAt() returns an invalid
        // QVariant and displayTextAt() an empty text.
        if (index < 0 || index >= recordCount()) return;
        if (m_state == State::Edit && index == d->pos) {
            rowPtr = &d->editBuffer;
        } else {
            held = recordRow(index);
            rowPtr = &held;
        }
        recNo = index + 1;
    }
    // While fn runs, recNo() answers with this row's number; for the record being inserted that is
    // -1.
    const QScopedValueRollback rowContext(d->contextRow, rowPtr);
    const QScopedValueRollback recNoContext(d->contextRecNo, recNo);
    fn();
}

QVariant TDataSet::fieldValueAt(int row, int fieldIndex) const {
    QVariant v;
    withRow(row, [&] { v = m_fields.at(size_t(fieldIndex))->value(); });
    return v;
}

QString TDataSet::displayTextAt(int row, int fieldIndex) const {
    QString text;
    withRow(row, [&] { text = m_fields.at(size_t(fieldIndex))->displayText(); });
    return text;
}

void TDataSet::forEachValue(int fieldIndex,
                            const std::function<bool(int row, qint64 key, const QVariant& value)>& fn) const {
    if (!active()) return;
    const TField* field = m_fields.at(size_t(fieldIndex)).get();
    if (field->fieldKind() != FieldKind::Data)
        fail(QStringLiteral("Поле \"%1\" не является полем запроса").arg(field->fieldName()));
    // The edited record's value is taken from the buffer, so that the caller gets what the views
    // show.
    const int editedRow = m_state == State::Edit ? d->pos : -1;
    const auto visit = [&](int row, qint64 key, const QVariant& value) {
        return fn(row, key, row == editedRow ? d->editBuffer.at(fieldIndex) : value);
    };
    const int count = int(d->keys.size());
    if (d->whole) {
        for (int row = 0; row < count; ++row) {
            const qint64 key = d->keys[size_t(row)];
            if (!visit(row, key, d->pinned.value(key).value(fieldIndex))) return;
        }
        return;
    }
    // Rows posted locally are not in the query.
    QHash<qint64, int> rowOfKey;
    rowOfKey.reserve(count);
    // Pinned rows are visited at once from memory, the others afterwards in one scan of the query.
    // The callback may thus get rows out of display order and has the row number to place them by.
    for (int row = 0; row < count; ++row) {
        const qint64 key = d->keys[size_t(row)];
        const auto pin = d->pinned.constFind(key);
        if (pin == d->pinned.constEnd())
            rowOfKey.insert(key, row);
        else if (!visit(row, key, pin->at(fieldIndex)))
            return;
    }
    const ScanCacheLimit cacheLimit(*m_connection);
    // Nothing from this scan goes into the row cache: a whole column passes through without
    // displacing the rows the views use.
    Statement st(*m_connection, QStringLiteral("SELECT ") + column(m_keyField) + QStringLiteral(", ") +
                                    column(field->fieldName()) + QStringLiteral(" FROM (") +
                                    sourceSql(m_commandText, m_filter) + QStringLiteral(") AS q"));
    st.bindAll(m_params + m_filterParams);
    const FieldType type = field->dataType();
    // A row deleted from the table since its key was read does not turn up here, and the callback
    // is not called for it.
    while (st.step()) {
        const qint64 key = st.columnInt64(0);
        const auto it = rowOfKey.constFind(key);
        if (it == rowOfKey.constEnd()) continue; // came into the result after the dataset read it
        if (!visit(*it, key, NormalisedValue(st.columnValue(1), type))) return;
    }
}

QString TDataSet::displayTextFor(int row, int fieldIndex, const QVariant& value) const {
    // One row is kept and reused, so that formatting a long column does not build a row per call.
    // Just the asked field is set: code that reads another field meanwhile gets a null.
    Row& scratch = d->scratch;
    if (scratch.size() != int(m_fields.size())) scratch = Row(int(m_fields.size()));
    scratch[fieldIndex] = value;
    QString text;
    {
        const QScopedValueRollback rowContext(d->contextRow, &scratch);
        const QScopedValueRollback recNoContext(d->contextRecNo, row + 1);
        text = m_fields.at(size_t(fieldIndex))->displayText();
    }
    // Back to null, so that a later call for another field does not see this value.
    scratch[fieldIndex] = QVariant();
    return text;
}

// ---------------------------------------------------------------------------------------------
// position

int TDataSet::recNo() const {
    if (!active()) return -1;
    // Within withRow() or displayTextFor() the row being read counts, not the current record.
    if (d->contextRow && d->contextRecNo != 0) return d->contextRecNo;
    if (m_state == State::Insert) return -1;
    return d->pos >= 0 ? d->pos + 1 : -1;
}

QVariant TDataSet::currentKey() const {
    // While a record is being inserted there is no key. During an edit the result is the stored
    // row's key, not one typed into the buffer.
    if (!active() || d->pos < 0 || m_state == State::Insert || d->keyFieldIndex < 0) return QVariant();
    return recordRow(d->pos).at(d->keyFieldIndex);
}

bool TDataSet::checkBrowseMode() {
    if (!isEditing()) return true;
    // An aborted post leaves the edit open, and false makes the caller stay where it is. A post
    // that fails throws through here.
    return post() == Outcome::Done;
}

bool TDataSet::moveTo(int index) {
    if (!active()) return false;
    if (!checkBrowseMode()) return false;
    const int count = recordCount();
    if (count == 0) {
        m_bof = m_eof = true;
        return true;
    }
    // A request beyond either end lands on the end row and raises its flag. On the last of 10 rows
    // next() asks for index 10: m_eof is set, the index is clamped to 9, and the distance of 0
    // sends no notification. A loop over next() ends this way.
    m_bof = index < 0;
    m_eof = index > count - 1;
    index = std::clamp(index, 0, count - 1);
    const int distance = index - d->pos;
    if (distance == 0) return true;
    d->pos = index;
    emitScrolled(distance);
    if (AfterScroll) AfterScroll(*this);
    return true;
}

// The first record of freshly read rows, without a notification.
void TDataSet::positionAtFirst() {
    d->pos = d->keys.empty() ? -1 : 0;
    m_bof = true;
    m_eof = d->keys.empty();
}

bool TDataSet::setRecNo(int n) {
    // Record numbers start at 1, indexes at 0.
    return moveTo(n - 1);
}

bool TDataSet::first() {
    const bool ok = moveTo(0);
    // moveTo(0) clears the flag, as index 0 is not before the first row, so it is raised
    // afterwards.
    m_bof = true;
    return ok;
}

bool TDataSet::last() {
    const bool ok = moveTo(recordCount() - 1);
    // Raised afterwards for the same reason as m_bof in first().
    m_eof = true;
    return ok;
}

bool TDataSet::next() {
    return moveBy(1);
}

bool TDataSet::prior() {
    return moveBy(-1);
}

bool TDataSet::moveBy(int distance) {
    return moveTo(d->pos + distance);
}

// ---------------------------------------------------------------------------------------------
// locate and lookup

namespace {

struct Condition {
    const TField* field;
    QVariant value;
};

bool matches(const Condition& c, const QVariant& v, int options) {
    // A null condition finds null values and nothing else.
    if (c.value.isNull() || v.isNull()) return c.value.isNull() && v.isNull();
    if (isTextType(c.field->dataType())) {
        const QString want = c.value.toString();
        const QString have = v.toString();
        if (options & TDataSet::PartialKey) {
            // Partial means the beginning of the text: "Iva" finds "Ivanov", while a value shorter
            // than the text sought cannot match.
            if (have.size() < want.size()) return false;
            const QString prefix = have.left(want.size());
            return (options & TDataSet::CaseInsensitive) ? compareRuNoCase(prefix, want) == 0
                                                         : prefix == want;
        }
        return (options & TDataSet::CaseInsensitive) ? compareRuNoCase(have, want) == 0 : have == want;
    }
    return compareValues(NormalisedValue(c.value, c.field->dataType()), v, c.field->dataType()) == 0;
}

} // namespace

std::vector<qint64> TDataSet::matchingKeys(const QString& fieldNames, const QVariantList& values, int options,
                                           bool firstOnly) const {
    const QStringList names = fieldNames.split(u';', Qt::SkipEmptyParts);
    // "A;B" needs exactly two values.
    if (names.isEmpty() || names.size() != values.size())
        fail(QStringLiteral("Число полей и значений поиска не совпадает"));
    std::vector<Condition> conditions;
    for (int i = 0; i < names.size(); ++i)
        conditions.push_back({fieldByName(names.at(i).trimmed()), values.at(i)});

    std::vector<qint64> found;
    const bool allData = std::all_of(conditions.begin(), conditions.end(), [](const Condition& c) {
        return c.field->fieldKind() == FieldKind::Data;
    });
    // The query has no column for a computed field, so a condition on one means walking the rows
    // in display order. When they are not all in memory, this fetches page after page until the
    // first match, or to the end when firstOnly is off.
    if (d->whole || !allData) {
        for (size_t i = 0; i < d->keys.size(); ++i) {
            const qint64 key = d->keys[i];
            const Row& row = recordRow(int(i));
            const bool ok = std::all_of(conditions.begin(), conditions.end(), [&](const Condition& c) {
                return matches(c, row.at(c.field->index()), options);
            });
            if (ok) {
                found.push_back(key);
                if (firstOnly) break;
            }
        }
        return found;
    }

    // Keyed: the database finds the keys, the key list gives their order.
    QString where;
    // The conditions stand last in the text, after command and filter, so their parameters are
    // appended in the same order.
    QVariantList params = m_params + m_filterParams;
    for (const Condition& c : conditions) {
        if (!where.isEmpty()) where += QStringLiteral(" AND ");
        const QString col = column(c.field->fieldName());
        // In SQL "= NULL" is true for no row, so a null needs a test of its own.
        if (c.value.isNull()) {
            where += col + QStringLiteral(" IS NULL");
        } else if (isTextType(c.field->dataType()) && (options & PartialKey)) {
            if (options & CaseInsensitive) {
                where += col + QStringLiteral(" LIKE ? ESCAPE '\\'");
                // LIKE as registered on the connection ignores case, Cyrillic included, which is
                // what this option asks for.
                params << escapeLike(c.value.toString()) + u'%';
            } else {
                where += QStringLiteral("substr(") + col + QStringLiteral(", 1, ?) = ?");
                // LIKE would ignore case here, so the beginning is cut out and compared exactly:
                // for "ab" the condition reads substr(column, 1, 2) = 'ab'. Two parameters go in,
                // the length and then the text.
                params << c.value.toString().size() << c.value.toString();
            }
        } else if (isTextType(c.field->dataType())) {
            where += col + ((options & CaseInsensitive) ? QStringLiteral(" = ? COLLATE RU_NOCASE")
                                                        : QStringLiteral(" = ?"));
            params << c.value.toString();
        } else {
            where += col + QStringLiteral(" = ?");
            params << NormalisedValue(c.value, c.field->dataType());
        }
    }
    Statement st(*m_connection, QStringLiteral("SELECT ") + column(m_keyField) + QStringLiteral(" FROM (") +
                                    sourceSql(m_commandText, m_filter) + QStringLiteral(") AS q WHERE ") +
                                    where);
    st.bindAll(params);
    // The set tells which keys match; their order, and which of them is the first, comes from the
    // key list below. A key that the database finds but the dataset does not list is ignored
    // there.
    QSet<qint64> hits;
    while (st.step())
        hits.insert(st.columnInt64(0));
    // Rows the dataset holds itself (posted without a base table, or gone from the query) are
    // judged by the values it holds, not by the table's.
    for (auto it = d->pinned.cbegin(); it != d->pinned.cend(); ++it) {
        const bool ok = std::all_of(conditions.begin(), conditions.end(), [&](const Condition& c) {
            return matches(c, it->at(c.field->index()), options);
        });
        if (ok)
            hits.insert(it.key());
        else
            hits.remove(it.key());
    }
    if (hits.isEmpty()) return found;
    for (const qint64 key : d->keys) {
        if (!hits.contains(key)) continue;
        found.push_back(key);
        if (firstOnly) break;
    }
    return found;
}

bool TDataSet::locate(const QString& fieldNames, const QVariantList& values, int options) {
    if (!active() || !checkBrowseMode()) return false;
    // A search by the key itself needs no query, as the key list is in memory.
    if (d->keyed && values.size() == 1 &&
        fieldNames.trimmed().compare(m_keyField, Qt::CaseInsensitive) == 0 && !values.first().isNull())
        return locateKey(values.first().toLongLong());
    const std::vector<qint64> found = matchingKeys(fieldNames, values, options, true);
    if (found.empty()) return false;
    return locateKey(found.front());
}

bool TDataSet::locateKey(qint64 key) {
    // Posting comes before the search in the list, since a posted insert adds a key and shifts the
    // positions after it.
    if (!active() || !checkBrowseMode()) return false;
    const auto it = std::find(d->keys.begin(), d->keys.end(), key);
    if (it == d->keys.end()) return false;
    return moveTo(int(it - d->keys.begin()));
}

QVariant TDataSet::lookup(const QString& keyFields, const QVariantList& keyValues,
                          const QString& resultField) {
    if (!active()) return QVariant();
    const TField* result = fieldByName(resultField);
    // Options 0 ask for an exact match. The current record does not move and no edit is posted, so
    // calculate() can call this on a lookup dataset while rows are being read.
    const std::vector<qint64> found = matchingKeys(keyFields, keyValues, 0, true);
    if (found.empty()) return QVariant();
    const auto it = std::find(d->keys.begin(), d->keys.end(), found.front());
    return recordRow(int(it - d->keys.begin())).at(result->index());
}

// ---------------------------------------------------------------------------------------------
// editing

void TDataSet::edit() {
    // A second edit() keeps what was typed so far, and during an insert the call does nothing
    // either.
    if (isEditing()) return;
    if (!canModify()) fail(QStringLiteral("Набор данных нельзя изменить"));
    if (d->pos < 0) fail(QStringLiteral("Нет текущей записи"));
    d->originalRow = recordRow(d->pos);
    d->editBuffer = d->originalRow;
    d->rowGone = false;
    m_modified = false;
    setState(State::Edit);
}

void TDataSet::insert() {
    if (!canModify()) fail(QStringLiteral("Набор данных нельзя изменить"));
    if (!checkBrowseMode()) return;
    // The new record goes before the current one, or to row 0 of an empty dataset.
    startInsert(std::max(d->pos, 0));
}

void TDataSet::append() {
    if (!canModify()) fail(QStringLiteral("Набор данных нельзя изменить"));
    if (!checkBrowseMode()) return;
    startInsert(recordCount());
}

void TDataSet::startInsert(int at) {
    d->insertPos = at;
    d->originalRow = Row(int(m_fields.size()));
    d->editBuffer = d->originalRow;
    m_modified = false;
    // Computed fields are worked out for the empty record, so the views have them as soon as its
    // row appears.
    calculate(d->editBuffer);
    m_state = State::Insert;
    emitStateChanged();
    emitChanged();
}

TDataSet::Outcome TDataSet::cancel() {
    if (!isEditing()) return Outcome::Done;
    if (BeforeCancel) {
        try {
            BeforeCancel(*this);
        } catch (const AbortError&) {
            return Outcome::Aborted;
        }
        // The hook may have ended the edit itself, which leaves nothing to undo.
        if (!isEditing()) return Outcome::Done;
    }
    const bool wasInsert = m_state == State::Insert;
    d->editBuffer.clear();
    d->originalRow.clear();
    d->insertPos = -1;
    m_modified = false;
    // The state has to be Browse before requery() runs below, which would otherwise call cancel()
    // again.
    m_state = State::Browse;
    emitStateChanged();
    if (d->rowGone) {
        // The row the edit was for is deleted: the rows are read again, without it.
        d->rowGone = false;
        requery();
    } else if (wasInsert) {
        emitChanged();
    } else {
        emitRowChanged(d->pos);
    }
    return Outcome::Done;
}

TDataSet::Outcome TDataSet::post() {
    if (!isEditing()) return Outcome::Done;
    if (BeforePost) {
        try {
            BeforePost(*this);
        } catch (const AbortError&) {
            // The edit stays open with what was typed in it.
            return Outcome::Aborted;
        } catch (const std::exception&) {
            // The hook may have written the row (writeEdits) in a transaction that then failed and
            // was undone: the row it re-read, or kept when it could not, is not what the file
            // holds. The edit stays; the row shown once it is given up must be the stored one.
            if (m_state == State::Edit && d->keyed && !m_baseTable.isEmpty()) {
                const qint64 key = d->originalRow.at(d->keyFieldIndex).toLongLong();
                // Pinned rows win over fetched ones in recordRow(), so this one has to go before
                // the row is read again.
                d->pinned.remove(key);
                try {
                    reloadRow(key);
                } catch (const SqlError&) {
                    // The failed write is what the caller hears of; the row is read when next shown.
                }
            }
            throw;
        }
        // The hook may have written the row itself and cancelled.
        if (!isEditing()) return Outcome::Done;
    }
    // Checked after BeforePost, so that the hook can still fill in a required field. Just a null
    // fails, and computed fields are left out.
    for (const auto& f : m_fields)
        if (f->required() && f->fieldKind() == FieldKind::Data && d->editBuffer.at(f->index()).isNull())
            fail(QStringLiteral("Поле «%1» должно иметь значение").arg(f->displayLabelOneLine()));

    const bool inserting = m_state == State::Insert;
    // Writing comes before the state changes: if it throws, the edit is still open and can be
    // corrected or cancelled.
    const qint64 key = inserting ? writeInsert() : writeUpdate();

    m_state = State::Browse;
    m_modified = false;
    if (inserting) {
        // The new key goes where the record was shown, whatever the sort order says, and becomes
        // the current one.
        d->keys.insert(d->keys.begin() + d->insertPos, key);
        d->pos = d->insertPos;
        d->insertPos = -1;
    }
    d->editBuffer.clear();
    d->originalRow.clear();
    emitStateChanged();
    if (inserting)
        emitChanged();
    else
        emitRowChanged(d->pos);
    // Called last, with the dataset in Browse and the notifications sent.
    if (AfterPost) AfterPost(*this);
    return Outcome::Done;
}

void TDataSet::failRowGone() {
    if (m_state != State::Edit) fail(QStringLiteral("Нет изменяемой записи"));
    // Remembered for cancel(), which then reads the rows again so that the deleted one disappears.
    d->rowGone = true;
    fail(QStringLiteral("Изменения не сохранены: этой записи уже нет в базе данных (ее удалил другой "
                        "пользователь или другая программа). Отмените правку (Esc), чтобы обновить таблицу."));
}

// Lets a BeforePost hook write the edit within a transaction of its own. State and original row
// stay as they are, so unless the hook then cancels the edit, post() writes the same fields once
// more.
void TDataSet::writeEdits() {
    if (m_state != State::Edit) fail(QStringLiteral("Нет изменяемой записи"));
    writeUpdate();
}

// Writes the changed, mapped fields of the edited record to the base table, or keeps them in
// the dataset when it has none; returns the record's key.
qint64 TDataSet::writeUpdate() {
    // Taken from the original row, since the key field in the buffer may have been changed.
    const qint64 key =
        d->keyed ? d->originalRow.at(d->keyFieldIndex).toLongLong() : d->keys.at(size_t(d->pos));
    if (m_baseTable.isEmpty() || !d->keyed) {
        keepLocally(key);
        return key;
    }
    QStringList sets;
    QVariantList params;
    for (const auto& f : m_fields) {
        const QString col = mappedColumn(f->fieldName());
        if (col.isEmpty() || f->fieldKind() != FieldKind::Data) continue;
        // Unchanged fields are left out, so that what another program wrote to them since the row
        // was read is not overwritten.
        if (sameValue(d->editBuffer.at(f->index()), d->originalRow.at(f->index()), f->dataType())) continue;
        sets << quoteIdentifier(col) + QStringLiteral(" = ?");
        params << d->editBuffer.at(f->index());
    }
    // With no mapped field changed no UPDATE runs, and the row is just read again below.
    if (!sets.isEmpty()) {
        // The key goes last, as WHERE follows SET in the text.
        params << key;
        const int changed = m_connection->execute(QStringLiteral("UPDATE ") + quoteIdentifier(m_baseTable) +
                                                      QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
                                                      QStringLiteral(" WHERE ") + quoteIdentifier(m_baseKeyColumn) +
                                                      QStringLiteral(" = ?"),
                                                  params);
        // No row has this key any more: it was deleted after the dataset read it.
        if (changed == 0) failRowGone();
    }
    // Reading the row back brings in what triggers and joined tables made of the change. When the
    // command no longer returns the row, the edited values are kept in its place.
    if (!reloadRow(key)) keepLocally(key);
    return key;
}

qint64 TDataSet::writeInsert() {
    if (m_baseTable.isEmpty() || !d->keyed) {
        // A key entered in the record is used as it is. Otherwise keyed mode gives -1, -2 and so
        // on, which deleteRecord() takes for rows kept in the dataset alone; without a key field
        // the next running number follows.
        qint64 key = d->keyed && !d->editBuffer.at(d->keyFieldIndex).isNull()
                         ? d->editBuffer.at(d->keyFieldIndex).toLongLong()
                         : (d->keyed ? d->nextLocalKey-- : d->nextLocalKey++);
        keepLocally(key);
        return key;
    }
    QStringList columns;
    QVariantList params;
    for (const auto& f : m_fields) {
        const QString col = mappedColumn(f->fieldName());
        // A null field is left out, so that the column gets its default from the table; an
        // explicit null would override it.
        if (col.isEmpty() || f->fieldKind() != FieldKind::Data || d->editBuffer.at(f->index()).isNull())
            continue;
        columns << quoteIdentifier(col);
        params << d->editBuffer.at(f->index());
    }
    QString sql = QStringLiteral("INSERT INTO ") + quoteIdentifier(m_baseTable);
    // SQL takes no empty column list, hence this form for a record with nothing filled in.
    if (columns.isEmpty()) {
        sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        sql += QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
               QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + u')';
    }
    sql += QStringLiteral(" RETURNING ") + quoteIdentifier(m_baseKeyColumn);
    // SQLite finishes the insert during the first step, before it hands out the RETURNING row, so
    // reading that one value is enough.
    const qint64 key = m_connection->scalar(sql, params).toLongLong();
    // If the row cannot be read back, the buffer itself is kept under this key, so its key field
    // must hold it too.
    d->editBuffer[d->keyFieldIndex] = key;
    if (!reloadRow(key)) keepLocally(key);
    return key;
}

// Pins the edited values as the row for this key. The cache would not do, as it may be emptied and
// the same values could not be fetched again. Computed fields are worked out from the values kept.
void TDataSet::keepLocally(qint64 key) {
    Row row = d->editBuffer;
    calculate(row);
    d->cache.remove(key);
    d->pinned.insert(key, row);
}

TDataSet::Outcome TDataSet::deleteRecord() {
    // A record still being inserted has no row in the table, so deleting it means giving it up.
    if (m_state == State::Insert) return cancel();
    if (!canModify()) fail(QStringLiteral("Набор данных нельзя изменить"));
    if (d->pos < 0) fail(QStringLiteral("Нет записей для удаления"));
    if (BeforeDelete) {
        try {
            BeforeDelete(*this);
        } catch (const AbortError&) {
            return Outcome::Aborted;
        }
    }
    // The DELETE runs before the lists change: if it throws, the row is still in view.
    const qint64 key = d->keys.at(size_t(d->pos));
    // Rows kept only in the dataset (negative keys) have nothing to delete in the table.
    if (!m_baseTable.isEmpty() && d->keyed && key >= 0)
        m_connection->execute(QStringLiteral("DELETE FROM ") + quoteIdentifier(m_baseTable) +
                                  QStringLiteral(" WHERE ") + quoteIdentifier(m_baseKeyColumn) +
                                  QStringLiteral(" = ?"),
                              {key});
    d->keys.erase(d->keys.begin() + d->pos);
    d->cache.remove(key);
    d->pinned.remove(key);
    // The edit was for the row just deleted, so it is dropped here without BeforeCancel.
    if (m_state == State::Edit) {
        d->editBuffer.clear();
        d->originalRow.clear();
        m_modified = false;
        m_state = State::Browse;
        emitStateChanged();
    }
    const int count = recordCount();
    // The next record moves up to the same position. After the last of 5 is deleted, position 4
    // becomes 3; after a sole record it becomes -1.
    if (d->pos >= count) d->pos = count - 1;
    m_eof = count == 0;
    m_bof = d->pos <= 0;
    emitChanged();
    // Called also when no record is left, unlike in open(), so the hook must cope with an empty
    // dataset.
    if (AfterScroll) AfterScroll(*this);
    return Outcome::Done;
}

// ---------------------------------------------------------------------------------------------
// sort and filter

void TDataSet::setSort(const QString& fieldName, SortOrder order) {
    if (order != SortOrder::None) {
        const TField* f = fieldByName(fieldName);
        // A keyed dataset reads its order from the query, which has no column for a computed
        // field.
        if (f->fieldKind() != FieldKind::Data)
            fail(QStringLiteral("Нельзя сортировать по полю \"%1\"").arg(fieldName));
    }
    // An aborted post leaves the old sort in force.
    if (active() && !checkBrowseMode()) return;
    // Stored in the field's own spelling, which indexFieldNames() gives back.
    m_sortField = order == SortOrder::None ? QString() : fieldByName(fieldName)->fieldName();
    m_sortOrder = order;
    if (!active()) return;
    // Without a key field the keys are numbers given in query order, so sorting them restores it,
    // with local posts at the end.
    if (!d->keyed && order == SortOrder::None)
        std::sort(d->keys.begin(), d->keys.end()); // query order
    else if (!d->keyed)
        sortInMemory(findField(m_sortField));
    else
        reloadKeepingLocalRows();
    // A new order starts from its first row; the record that was current is not sought.
    positionAtFirst();
    emitChanged();
    if (AfterScroll && d->pos >= 0) AfterScroll(*this);
}

void TDataSet::setIndexFieldNames(const QString& fieldAndOrder) {
    // "Name DESC" sorts descending, "Name" or "Name ASC" ascending, and a blank text switches
    // sorting off. Words after the second are ignored.
    const QStringList parts = fieldAndOrder.simplified().split(u' ', Qt::SkipEmptyParts);
    if (parts.isEmpty()) return setSort(QString(), SortOrder::None);
    const bool desc =
        parts.size() > 1 && parts.at(1).compare(QStringLiteral("DESC"), Qt::CaseInsensitive) == 0;
    setSort(parts.at(0), desc ? SortOrder::Descending : SortOrder::Ascending);
}

QString TDataSet::indexFieldNames() const {
    if (m_sortOrder == SortOrder::None) return QString();
    return m_sortField +
           (m_sortOrder == SortOrder::Ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
}

// Reads the keys (or rows) again; rows kept only in the dataset stay, at the end.
void TDataSet::reloadKeepingLocalRows() {
    // loadRecords() clears the pinned rows, so the local ones, known by their negative keys, are
    // copied out before it and put back after.
    QHash<qint64, Row> local;
    for (auto it = d->pinned.cbegin(); it != d->pinned.cend(); ++it)
        if (it.key() < 0) local.insert(it.key(), *it);
    loadRecords();
    for (auto it = local.cbegin(); it != local.cend(); ++it) {
        d->pinned.insert(it.key(), *it);
        d->keys.push_back(it.key());
    }
}

void TDataSet::setFilter(const QString& condition, const QVariantList& params) {
    m_filter = condition.trimmed();
    m_filterParams = params;
    if (!active()) return;
    // The edit is given up here, not posted as in setSort().
    if (isEditing()) cancel();
    // The current row stays current when the new filter keeps it (a picker that narrows a table
    // and widens it again leaves the picked row current); otherwise the first row is.
    const QVariant key = d->keyed ? currentKey() : QVariant();
    // Without a key field the row's values are copied before the reload, as its number may then
    // belong to another row.
    const Row row = !d->keyed && d->pos >= 0 ? recordRow(d->pos) : Row();
    loadRecords();
    positionAtFirst();
    int found = -1;
    if (key.isValid() && !key.isNull()) {
        const auto it = std::find(d->keys.begin(), d->keys.end(), key.toLongLong());
        if (it != d->keys.end()) found = int(it - d->keys.begin());
    } else if (!row.isEmpty()) {
        // Held by position: the first row with the same values is the same row.
        for (size_t i = 0; i < d->keys.size() && found < 0; ++i)
            if (d->pinned.value(d->keys[i]) == row) found = int(i);
    }
    // positionAtFirst() has set the flags for row 0, so m_bof has to be cleared for a later row.
    if (found >= 0) {
        d->pos = found;
        m_bof = found == 0;
    }
    emitChanged();
}

// ---------------------------------------------------------------------------------------------
// notifications

void TDataSet::setState(State state) {
    if (m_state == state) return;
    m_state = state;
    emitStateChanged();
}

void TDataSet::disableControls() {
    // Calls nest: after two of them it takes two enableControls() before the views are told
    // anything.
    ++m_disableCount;
}

void TDataSet::enableControls() {
    if (m_disableCount == 0) return;
    if (--m_disableCount == 0 && m_changedWhileDisabled) {
        m_changedWhileDisabled = false;
        // One general change stands for all that was held back, so a view has to refresh as a
        // whole even after a mere scroll.
        Q_EMIT dataSetChanged();
    }
}

// False while controls are disabled: the notification is then held back and enableControls()
// sends one dataSetChanged() for all of them.
bool TDataSet::notifying() {
    if (m_disableCount == 0) return true;
    m_changedWhileDisabled = true;
    return false;
}

void TDataSet::emitChanged() {
    if (notifying()) Q_EMIT dataSetChanged();
}

void TDataSet::emitScrolled(int distance) {
    if (notifying()) Q_EMIT dataSetScrolled(distance);
}

void TDataSet::emitRecordChanged(TField* field) {
    if (notifying()) Q_EMIT recordChanged(field);
}

void TDataSet::emitStateChanged() {
    if (notifying()) Q_EMIT stateChanged();
}

void TDataSet::emitRowChanged(int row) {
    if (notifying()) Q_EMIT rowChanged(row);
}

} // namespace db
