/*
 * Offers SQLite table-valued functions that total levies, specific costs and areas for each pair
 * of keys in one pass over the rows. RegisterTaxSums lists a source and installs registerOn, which
 * gives a newly opened connection one module per listed source. In a query, bestIndex puts the
 * arguments in order, filter runs the source's statements on the same connection and sums them
 * through Summing, and next, eof and column only walk the finished groups. Sources are kept by
 * address, so they must outlive the connections that use them.
 */
#include "common/db/TaxSums.h"

#include "common/core/Rounding.h"
#include "common/db/Engine.h"
#include "common/db/SqlError.h"

#include <sqlite3.h>

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace db {
namespace {

// The order must match the columns declared by schema(), whose first two come from the source's
// keyColumns. Arguments therefore begin at column 13.
enum Column {
    Key1,
    Key2,
    Sbor,
    NewSbor,
    MinSCCost,
    MaxSCCost,
    AreaSCCost,
    MinNewSCCost,
    MaxNewSCCost,
    AreaNewSCCost,
    Area,
    PricedArea,
    Count,
    FirstArgument // the hidden columns of the arguments follow
};

// The columns of the rows statement.
enum RowColumn { RowKey1, RowKey2, Taxed, Priced, RowArea, SC, NewSC, Cost, NewCost, Rate, NewRate };

// A sum as SQL's SUM makes it: null until a value is added.
struct Sum {
    double value = 0;
    bool any = false;
    void add(double v) {
        value += v;
        any = true;
    }
};

// Null until a value is added, like Sum. The first value is taken whatever it is; otherwise the
// initial 0 would win over every positive one.
struct Least {
    double value = 0;
    bool any = false;
    void add(double v) {
        if (!any || v < value) value = v;
        any = true;
    }
};

struct Greatest {
    double value = 0;
    bool any = false;
    void add(double v) {
        // The test of any lets a negative first value replace the initial 0.
        if (!any || v > value) value = v;
        any = true;
    }
};

// One value of a key: an integer, a text or null, as the table holds it.
struct KeyValue {
    // readKey() keeps number at 0 for keys that are not integers and text empty for keys that are
    // not text, so the default comparison of all three fields is correct.
    int type = SQLITE_NULL;
    sqlite3_int64 number = 0;
    std::string text;

    bool operator==(const KeyValue&) const = default;
    bool operator<(const KeyValue& o) const {
        // Types sort by SQLite's codes: integers (1), then texts (3), then nulls (5). Texts sort
        // by bytes, without a collation, and two nulls are equal.
        if (type != o.type) return type < o.type;
        return type == SQLITE_INTEGER ? number < o.number : text < o.text;
    }
    std::size_t hash() const {
        return type == SQLITE_INTEGER ? std::hash<sqlite3_int64>()(number) : std::hash<std::string>()(text);
    }
};

struct GroupKey {
    KeyValue first;
    KeyValue second;
    bool operator==(const GroupKey&) const = default;
    bool operator<(const GroupKey& o) const { return first == o.first ? second < o.second : first < o.first; }
};

struct GroupKeyHash {
    // Multiplying the first hash makes the order of the values count, so that swapped pairs do not
    // collide as they would with a plain xor.
    std::size_t operator()(const GroupKey& k) const { return k.first.hash() * 1000003u ^ k.second.hash(); }
};

// One pair of keys: its rates (when the pairs are listed) and the sums of its rows.
struct Group {
    GroupKey key;
    // Set by readGroups() only. Without listed pairs the rates are read from each row instead.
    std::optional<double> rate;
    std::optional<double> newRate;
    Sum sbor, newSbor, areaSCCost, areaNewSCCost, area, pricedArea;
    Least minSCCost, minNewSCCost;
    Greatest maxSCCost, maxNewSCCost;
    // Counts every row of the pair, also untaxed ones and those without a cost; a group left at 0
    // is dropped at the end.
    sqlite3_int64 count = 0;
};

// The decimals of a call.
struct Decimals {
    // filter() replaces all three with the call's arguments before any summing.
    int lenSCCost = 4;
    int lenCost = 4;
    int lenSbor = 0;
};

// A statement run inside the table's filter, on the connection that runs the outer query; the
// function's arguments are bound as its ?1, ?2, ... as far as it has them.
class Query {
public:
    Query(sqlite3* db, const QString& sql, int argc, sqlite3_value** argv) : m_db(db) {
        check(sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &m_st, nullptr));
        // A statement may use fewer parameters than the function has arguments. The count is the
        // highest number used: SQL with only ?1 and ?3 has a count of 3, and the first three
        // arguments are bound.
        const int parameters = std::min(argc, sqlite3_bind_parameter_count(m_st));
        for (int i = 0; i < parameters; ++i)
            check(sqlite3_bind_value(m_st, i + 1, argv[i]));
    }
    ~Query() { sqlite3_finalize(m_st); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    bool step() {
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW) return true;
        // Anything but a row or the end is a failure, and check() throws it with the engine's
        // message.
        if (rc != SQLITE_DONE) check(rc);
        return false;
    }
    sqlite3_int64 int64(int column) const { return sqlite3_column_int64(m_st, column); }
    std::optional<double> value(int column) const {
        if (sqlite3_column_type(m_st, column) == SQLITE_NULL) return std::nullopt;
        return sqlite3_column_double(m_st, column);
    }
    // Whether the column holds the key value (read without a copy).
    bool holds(int column, const KeyValue& key) const {
        // Uses the same classification as readKey(), so a key just read from a row is recognised
        // in the next one.
        const int type = keyType(column);
        if (type != key.type) return false;
        if (type == SQLITE_INTEGER) return sqlite3_column_int64(m_st, column) == key.number;
        if (type == SQLITE_NULL) return true;
        // The text is fetched before its length, so that the length counts UTF-8 bytes.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_st, column));
        const std::size_t bytes = std::size_t(sqlite3_column_bytes(m_st, column));
        return std::string_view(text ? text : "", bytes) == key.text;
    }
    void readKey(int column, KeyValue& key) const {
        key.type = keyType(column);
        key.number = key.type == SQLITE_INTEGER ? sqlite3_column_int64(m_st, column) : 0;
        if (key.type == SQLITE_TEXT) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_st, column));
            // assign() reuses the string's buffer when the same key object is read again and
            // again.
            key.text.assign(text ? text : "", std::size_t(sqlite3_column_bytes(m_st, column)));
        } else {
            key.text.clear();
        }
    }

private:
    // A key is an integer, null or else read as text.
    int keyType(int column) const {
        // The type has to be asked for before the value is read as text, since the conversion can
        // change what SQLite reports.
        const int type = sqlite3_column_type(m_st, column);
        return type == SQLITE_INTEGER || type == SQLITE_NULL ? type : SQLITE_TEXT;
    }
    void check(int rc) const {
        if (rc != SQLITE_OK) throw EngineError(m_db, rc, QString::fromUtf8(sqlite3_errmsg(m_db)));
    }

    sqlite3* m_db;
    sqlite3_stmt* m_st = nullptr;
};

// The levy of a row on its taxed cost and rate; none without either.
std::optional<double> levy(const std::optional<double>& cost, const std::optional<double>& rate, const Decimals& d) {
    if (!cost || !rate) return std::nullopt;
    // Each row is rounded before it is summed. With a cost of 100, a rate of 0.4 and no decimals a
    // row gives 0.4, rounded to 0, so three such rows total 0 and not 1.
    return RoundHalfEven(RoundHalfEven(*cost, d.lenCost) * *rate / 100., d.lenSbor);
}

// Collects groups in m_groups, with m_index mapping each pair to its position there. The calls go
// in order: readGroups() if pairs are listed, then sumRows() once, then take(). The end of
// sumRows() removes and reorders groups, after which the positions in m_index no longer hold.
class Summing {
public:
    Summing(const TaxSumsSource& source, const Decimals& decimals) : m_source(source), m_decimals(decimals) {}

    // The listed pairs and their rates.
    void readGroups(Query& st) {
        // The groups statement must return the two keys and then the two rates, in this order.
        while (st.step()) {
            Group g;
            st.readKey(0, g.key.first);
            st.readKey(1, g.key.second);
            g.rate = st.value(2);
            g.newRate = st.value(3);
            // A pair listed twice keeps the rates of its first row.
            if (m_index.emplace(g.key, m_groups.size()).second) m_groups.push_back(std::move(g));
        }
    }

    void sumRows(Query& rows, bool listedPairs) {
        // Points into m_groups; null when the current pair is not among the listed ones.
        Group* last = nullptr;
        // Tells that key holds a pair already looked up, even if the answer was null. It spares a
        // search for each row in a run of unlisted pairs, and it keeps a first row with two null
        // keys from matching the still empty key.
        bool lastFound = false;
        GroupKey key;
        while (rows.step()) {
            // Rows of one pair often follow each other in stored order: the pair is looked up
            // only when it changes.
            if (!lastFound || !rows.holds(RowKey1, key.first) || !rows.holds(RowKey2, key.second)) {
                rows.readKey(RowKey1, key.first);
                rows.readKey(RowKey2, key.second);
                // A new group may move the vector, but last is replaced in the same step, so no
                // old pointer is used.
                last = find(key, listedPairs);
                lastFound = true;
            }
            if (last) addRow(*last, rows, listedPairs);
        }
        // Listed pairs without rows give no result row, as with GROUP BY.
        std::erase_if(m_groups, [](const Group& g) { return g.count == 0; });
        // Makes the output order depend on the keys and not on the order in which rows were
        // stored.
        std::sort(m_groups.begin(), m_groups.end(), [](const Group& x, const Group& y) { return x.key < y.key; });
    }

    std::vector<Group> take() { return std::move(m_groups); }

private:
    // The group of a pair; a new one for a pair met the first time, unless only the listed pairs
    // are summed.
    Group* find(const GroupKey& key, bool listedPairs) {
        const auto found = m_index.find(key);
        if (found != m_index.end()) return &m_groups[found->second];
        if (listedPairs) return nullptr;
        // The size before push_back is the position the new group will get.
        m_index.emplace(key, m_groups.size());
        Group g;
        g.key = key;
        m_groups.push_back(std::move(g));
        // The vector may have moved its groups: every pointer is taken afresh.
        return &m_groups.back();
    }

    void addLevy(Sum& sum, bool taxed, const std::optional<double>& cost, const std::optional<double>& rate) const {
        // Such a row adds 0 and not nothing, so a pair made only of untaxed rows has a sum of 0
        // instead of null. With levyOnPositiveCostOnly a missing, zero or negative cost counts the
        // same way.
        if (!taxed || (m_source.levyOnPositiveCostOnly && !(cost && *cost > 0))) {
            sum.add(0.);
            return;
        }
        // A taxed row without a cost or rate adds nothing; if a pair has no other rows, its sum
        // stays null.
        if (const auto v = levy(cost, rate, m_decimals)) sum.add(*v);
    }

    void addCost(const std::optional<double>& sc, const std::optional<double>& area, Least& least,
                 Greatest& greatest, Sum& areaWeighted) const {
        if (!sc) return;
        // With minimumAboveZero, costs of 0 and 12.5 give a minimum of 12.5; without it the
        // minimum is 0. The greatest value and the weighted sum take the zero in either case.
        if (!m_source.minimumAboveZero || *sc > 0) least.add(*sc);
        greatest.add(*sc);
        // The cost is rounded before it is multiplied: area 10 and cost 1.23456 with four decimals
        // add 12.346.
        if (area) areaWeighted.add(*area * RoundHalfEven(*sc, m_decimals.lenSCCost));
    }

    // The total area takes every row that has one, while pricedArea and the specific costs take
    // only rows marked as priced.
    void addRow(Group& g, const Query& row, bool listedPairs) const {
        ++g.count;
        const bool taxed = row.int64(Taxed) != 0;
        // With listed pairs the rates belong to the pair, and the row's own rate columns are not
        // read.
        const std::optional<double> rate = listedPairs ? g.rate : row.value(Rate);
        const std::optional<double> newRate = listedPairs ? g.newRate : row.value(NewRate);
        addLevy(g.sbor, taxed, row.value(Cost), rate);
        addLevy(g.newSbor, taxed, row.value(NewCost), newRate);
        const std::optional<double> area = row.value(RowArea);
        if (area) g.area.add(*area);
        // A row without a specific cost of its own enters neither the specific costs nor their
        // averages' weight.
        if (row.int64(Priced) == 0) return;
        if (area) g.pricedArea.add(*area);
        addCost(row.value(SC), area, g.minSCCost, g.maxSCCost, g.areaSCCost);
        addCost(row.value(NewSC), area, g.minNewSCCost, g.maxNewSCCost, g.areaNewSCCost);
    }

    const TaxSumsSource& m_source;
    Decimals m_decimals;
    std::vector<Group> m_groups;
    std::unordered_map<GroupKey, std::size_t, GroupKeyHash> m_index;
};

// --- the virtual table ---------------------------------------------------------------------

struct Table {
    // Has to stay the first member: SQLite hands back a pointer to it, which is cast to the whole
    // Table.
    sqlite3_vtab base{};
    sqlite3* db = nullptr;
    const TaxSumsSource* source = nullptr;
    int lenSCCost = -1; // the positions of the decimals among the arguments
    int lenCost = -1;
    int lenSbor = -1;
};

struct Cursor {
    // First for the same reason as in Table. SQLite itself fills in its pVtab, which filter() uses
    // to reach the table.
    sqlite3_vtab_cursor base{};
    std::vector<Group> groups;
    // Position in groups of the row being returned.
    std::size_t row = 0;
};

int argumentIndex(const TaxSumsSource& source, const char* name) {
    // The comparison is exact, including the case of letters.
    for (std::size_t i = 0; i < source.arguments.size(); ++i)
        if (std::strcmp(source.arguments[i], name) == 0) return int(i);
    return -1;
}

QByteArray schema(const TaxSumsSource& source) {
    // HIDDEN columns are what lets the table be called with arguments: values in parentheses
    // become equality constraints on them, in the order declared here.
    QByteArray sql = QByteArray("CREATE TABLE x(") + source.keyColumns +
                     ", Sbor REAL, NewSbor REAL, MinSCCost REAL, MaxSCCost REAL, AreaSCCost REAL,"
                     " MinNewSCCost REAL, MaxNewSCCost REAL, AreaNewSCCost REAL, Area REAL, PricedArea REAL, " +
                     source.countColumn + " INTEGER";
    for (const char* argument : source.arguments)
        sql += QByteArray(", ") + argument + " HIDDEN";
    return sql + ')';
}

int connect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** vtab, char** error) {
    const auto* source = static_cast<const TaxSumsSource*>(aux);
    auto* table = new Table;
    table->db = db;
    table->source = source;
    table->lenSCCost = argumentIndex(*source, "LenSCCost");
    table->lenCost = argumentIndex(*source, "LenCost");
    table->lenSbor = argumentIndex(*source, "LenSbor");
    // filter() takes the decimals from argv at these positions, so a source that does not name all
    // three cannot be connected. The message is allocated by SQLite's own function because SQLite
    // frees it.
    if (table->lenSCCost < 0 || table->lenCost < 0 || table->lenSbor < 0) {
        delete table;
        *error = sqlite3_mprintf("%s lacks its decimals", source->name);
        return SQLITE_ERROR;
    }
    const int rc = sqlite3_declare_vtab(db, schema(*source).constData());
    if (rc != SQLITE_OK) {
        delete table;
        return rc;
    }
    *vtab = &table->base;
    return SQLITE_OK;
}

int disconnect(sqlite3_vtab* vtab) {
    delete reinterpret_cast<Table*>(vtab);
    return SQLITE_OK;
}

// Every argument must be given: the plan without one of them is refused.
int bestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
    const int arguments = int(reinterpret_cast<Table*>(vtab)->source->arguments.size());
    // One bit for each argument found, which holds for fewer than 64 arguments.
    std::uint64_t given = 0;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        const int argument = c.iColumn - FirstArgument;
        if (argument < 0 || c.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
        // The value comes from a table not yet read in this join order. Refusing the plan makes
        // SQLite try another order.
        if (!c.usable) return SQLITE_CONSTRAINT;
        // Numbers the values from 1 by declaration, so that filter() finds them in that order in
        // argv however the query lists them.
        info->aConstraintUsage[i].argvIndex = argument + 1;
        // SQLite must not check the constraint again: column() returns null for arguments, and the
        // comparison would discard every row.
        info->aConstraintUsage[i].omit = 1;
        given |= std::uint64_t(1) << argument;
    }
    // Three arguments need bits 0 to 2, that is (1 << 3) - 1 = 7; any other value means that one
    // is missing.
    if (given != (std::uint64_t(1) << arguments) - 1) return SQLITE_CONSTRAINT;
    // Fixed estimates, not derived from the data. The order of the groups is not announced to the
    // planner, so an ORDER BY is still sorted by SQLite.
    info->estimatedCost = 1e6;
    info->estimatedRows = 10000;
    return SQLITE_OK;
}

int open(sqlite3_vtab*, sqlite3_vtab_cursor** cursor) {
    *cursor = &(new Cursor)->base;
    return SQLITE_OK;
}

int close(sqlite3_vtab_cursor* cursor) {
    delete reinterpret_cast<Cursor*>(cursor);
    return SQLITE_OK;
}

// Does all the work of a call before the first row is returned. In a join SQLite may call it again
// on the same cursor with other arguments, and the groups and position are then replaced.
int filter(sqlite3_vtab_cursor* base, int, const char*, int argc, sqlite3_value** argv) {
    auto* cursor = reinterpret_cast<Cursor*>(base);
    auto* table = reinterpret_cast<Table*>(base->pVtab);
    const TaxSumsSource& source = *table->source;
    if (argc != int(source.arguments.size())) return SQLITE_ERROR;
    Decimals d;
    d.lenSCCost = sqlite3_value_int(argv[table->lenSCCost]);
    d.lenCost = sqlite3_value_int(argv[table->lenCost]);
    d.lenSbor = sqlite3_value_int(argv[table->lenSbor]);
    // Exceptions must not pass through SQLite's C code, so these failures are turned into result
    // codes.
    try {
        Summing summing(source, d);
        // An empty groupsSql means that pairs are taken from the rows as they come up.
        const bool listedPairs = !source.groupsSql.isEmpty();
        if (listedPairs) {
            // The inner scope finalises this statement before the rows are read.
            Query groups(table->db, source.groupsSql, argc, argv);
            summing.readGroups(groups);
        }
        Query rows(table->db, source.rowsSql, argc, argv);
        summing.sumRows(rows, listedPairs);
        cursor->groups = summing.take();
    } catch (const SqlError& e) {
        // SQLite owns the message and frees it with sqlite3_free, so the old one is released that
        // way and the new one comes from sqlite3_mprintf.
        sqlite3_free(table->base.zErrMsg);
        table->base.zErrMsg = sqlite3_mprintf("%s", e.message().toUtf8().constData());
        // An error of the data layer itself can carry code 0, which SQLite would take for success.
        return e.code() != SQLITE_OK ? e.code() : SQLITE_ERROR;
    } catch (const std::bad_alloc&) {
        return SQLITE_NOMEM;
    }
    cursor->row = 0;
    return SQLITE_OK;
}

int next(sqlite3_vtab_cursor* base) {
    ++reinterpret_cast<Cursor*>(base)->row;
    return SQLITE_OK;
}

int eof(sqlite3_vtab_cursor* base) {
    const auto* cursor = reinterpret_cast<Cursor*>(base);
    // Also true at once when there are no groups, so column() is not called for an empty result.
    return cursor->row >= cursor->groups.size();
}

void resultKey(sqlite3_context* ctx, const KeyValue& key) {
    switch (key.type) {
    case SQLITE_INTEGER: sqlite3_result_int64(ctx, key.number); break;
    // SQLite copies the text, because the group can be replaced by the next filter() while the
    // value is still in use.
    case SQLITE_TEXT: sqlite3_result_text(ctx, key.text.data(), int(key.text.size()), SQLITE_TRANSIENT); break;
    default: sqlite3_result_null(ctx); break;
    }
}

// Serves Sum, Least and Greatest alike, which share the fields value and any.
template <typename Value>
void resultValue(sqlite3_context* ctx, const Value& v) {
    if (v.any)
        sqlite3_result_double(ctx, v.value);
    else
        sqlite3_result_null(ctx);
}

// SQLite calls it only while eof() is false, so the current row exists.
int column(sqlite3_vtab_cursor* base, sqlite3_context* ctx, int col) {
    const auto* cursor = reinterpret_cast<Cursor*>(base);
    const Group& g = cursor->groups[cursor->row];
    switch (col) {
    case Key1: resultKey(ctx, g.key.first); break;
    case Key2: resultKey(ctx, g.key.second); break;
    case Sbor: resultValue(ctx, g.sbor); break;
    case NewSbor: resultValue(ctx, g.newSbor); break;
    case MinSCCost: resultValue(ctx, g.minSCCost); break;
    case MaxSCCost: resultValue(ctx, g.maxSCCost); break;
    case AreaSCCost: resultValue(ctx, g.areaSCCost); break;
    case MinNewSCCost: resultValue(ctx, g.minNewSCCost); break;
    case MaxNewSCCost: resultValue(ctx, g.maxNewSCCost); break;
    case AreaNewSCCost: resultValue(ctx, g.areaNewSCCost); break;
    case Area: resultValue(ctx, g.area); break;
    case PricedArea: resultValue(ctx, g.pricedArea); break;
    case Count: sqlite3_result_int64(ctx, g.count); break;
    default: sqlite3_result_null(ctx); break; // the arguments are not read back
    }
    return SQLITE_OK;
}

// The position in the current result, which identifies a group only within one run of filter().
int rowid(sqlite3_vtab_cursor* base, sqlite3_int64* id) {
    *id = sqlite3_int64(reinterpret_cast<Cursor*>(base)->row);
    return SQLITE_OK;
}

sqlite3_module makeModule() {
    // Entries not set stay null, among them xUpdate, which makes the tables read-only.
    sqlite3_module m{};
    m.iVersion = 0;
    m.xCreate = nullptr; // eponymous only: used as a function, never created as a table
    m.xConnect = connect;
    m.xBestIndex = bestIndex;
    m.xDisconnect = disconnect;
    m.xDestroy = disconnect;
    m.xOpen = open;
    m.xClose = close;
    m.xFilter = filter;
    m.xNext = next;
    m.xEof = eof;
    m.xColumn = column;
    m.xRowid = rowid;
    return m;
}

// One module serves all sources; the source itself arrives in connect() as aux. SQLite keeps the
// pointer, so the module must live as long as the connections.
const sqlite3_module kModule = makeModule();

// --- registration --------------------------------------------------------------------------

std::mutex& registryMutex() {
    // Created on first use, so that a source can be registered even while the program's other
    // static objects are being built.
    static std::mutex mutex;
    return mutex;
}

std::vector<const TaxSumsSource*>& registry() {
    static std::vector<const TaxSumsSource*> sources;
    return sources;
}

// Called by SQLite for each connection it opens. A failure returned here makes the opening fail.
int registerOn(sqlite3* db, const char** error, const sqlite3_api_routines*) {
    // Connections can be opened on several threads, and a source may be added at the same moment.
    const std::lock_guard lock(registryMutex());
    for (const TaxSumsSource* source : registry()) {
        // The cast only fits the engine's void pointer; connect() takes the source back as const.
        const int rc = sqlite3_create_module(db, source->name, &kModule, const_cast<TaxSumsSource*>(source));
        if (rc != SQLITE_OK) {
            if (error) *error = sqlite3_mprintf("%s cannot be registered", source->name);
            return rc;
        }
    }
    return SQLITE_OK;
}

} // namespace

// Call it before opening the connections that need the function: those already open do not receive
// it.
void RegisterTaxSums(const TaxSumsSource& source) {
    {
        // The lock ends with this block, before the engine is called, as registerOn takes the same
        // mutex, which cannot be locked twice by one thread.
        const std::lock_guard lock(registryMutex());
        auto& sources = registry();
        // Sources are compared by address, so repeating a registration has no effect.
        if (std::find(sources.begin(), sources.end(), &source) != sources.end()) return;
        sources.push_back(&source);
    }
    // Registering the extension initialises the engine: its settings come first. The same entry
    // point is registered only once however often this is called.
    SetUpEngine();
    // A refusal is logged and not thrown; the source then stays on the list.
    if (const int rc = sqlite3_auto_extension(reinterpret_cast<void (*)()>(registerOn)); rc != SQLITE_OK)
        qCritical("The database engine refused the function %s: %s (%d)", source.name, sqlite3_errstr(rc), rc);
}

} // namespace db
