#include "land/PlotTaxSums.h"

#include "common/core/Rounding.h"
#include "common/db/SqlError.h"
#include "land/TaxQuery.h"

#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

enum Column {
    PoselsID,
    VRIsID,
    Sbor,
    NewSbor,
    MinSCCost,
    MaxSCCost,
    AreaSCCost,
    MinNewSCCost,
    MaxNewSCCost,
    AreaNewSCCost,
    Area,
    CountParcels,
    FirstParameter // the eight hidden columns of the arguments follow
};
constexpr int kParameters = 8;

const char* const kSchema =
    "CREATE TABLE x(PoselsID INTEGER, VRIsID INTEGER, Sbor REAL, NewSbor REAL, MinSCCost REAL, MaxSCCost REAL,"
    " AreaSCCost REAL, MinNewSCCost REAL, MaxNewSCCost REAL, AreaNewSCCost REAL, Area REAL, CountParcels INTEGER,"
    " LenSCCost HIDDEN, LenCost HIDDEN, LenRate HIDDEN, LenSbor HIDDEN, EdZemPattern HIDDEN,"
    " ObosUchPattern HIDDEN, NoEdZem HIDDEN, NoObosUch HIDDEN)";

// A sum as SQL's SUM makes it: null until a value is added.
struct Sum {
    double value = 0;
    bool any = false;
    void add(double v) {
        value += v;
        any = true;
    }
};

struct Range {
    double min = 0;
    double max = 0;
    bool any = false;
    void add(double v) {
        if (!any || v < min) min = v;
        if (!any || v > max) max = v;
        any = true;
    }
};

// One settlement and use kind: its rates and the sums of its plots.
struct Group {
    qint64 poselsId = 0;
    qint64 vrisId = 0;
    std::optional<double> rate; // rounded to LenRate
    std::optional<double> newRate;
    Sum sbor, newSbor, areaSCCost, areaNewSCCost, area;
    Range scCost, newSCCost;
    qint64 count = 0;
};

struct GroupKey {
    qint64 poselsId;
    qint64 vrisId;
    bool operator==(const GroupKey&) const = default;
};
struct GroupKeyHash {
    std::size_t operator()(const GroupKey& k) const {
        return std::hash<qint64>()(k.poselsId * 1000003 + k.vrisId);
    }
};

struct Arguments {
    int lenSCCost = 4;
    int lenCost = 4;
    int lenRate = 2;
    int lenSbor = 0;
    sqlite3_value* edZemPattern = nullptr;
    sqlite3_value* obosUchPattern = nullptr;
    sqlite3_value* noEdZem = nullptr;
    sqlite3_value* noObosUch = nullptr;
};

// A statement run inside the table's filter, on the connection that runs the outer query.
class Query {
public:
    Query(sqlite3* db, const QString& sql) : m_db(db) {
        check(sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &m_st, nullptr));
    }
    ~Query() { sqlite3_finalize(m_st); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void bind(int index, sqlite3_value* value) { check(sqlite3_bind_value(m_st, index, value)); }
    bool step() {
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) check(rc);
        return false;
    }
    qint64 int64(int column) const { return sqlite3_column_int64(m_st, column); }
    std::optional<double> value(int column) const {
        if (sqlite3_column_type(m_st, column) == SQLITE_NULL) return std::nullopt;
        return sqlite3_column_double(m_st, column);
    }

private:
    void check(int rc) const {
        if (rc != SQLITE_OK) throw db::SqlError(rc, QString::fromUtf8(sqlite3_errmsg(m_db)));
    }

    sqlite3* m_db;
    sqlite3_stmt* m_st = nullptr;
};

std::optional<double> roundedRate(const Query& q, int column, int digits) {
    const std::optional<double> rate = q.value(column);
    if (!rate) return std::nullopt;
    return RoundHalfEven(*rate, digits);
}

// Every settlement and use kind that has a rate row of the settlement's municipality.
std::vector<Group> readGroups(sqlite3* db, const Arguments& a,
                              std::unordered_map<GroupKey, std::size_t, GroupKeyHash>& index) {
    Query st(db, QStringLiteral("SELECT Posels.ID, Rates.VRIsID, Rates.Rate, Rates.NewRate"
                                                " FROM Posels JOIN Rates ON Rates.MOsID = Posels.MOsID"
                                                " WHERE Rates.VRIsID IS NOT NULL"));
    std::vector<Group> groups;
    while (st.step()) {
        Group g;
        g.poselsId = st.int64(0);
        g.vrisId = st.int64(1);
        g.rate = roundedRate(st, 2, a.lenRate);
        g.newRate = roundedRate(st, 3, a.lenRate);
        if (index.emplace(GroupKey{g.poselsId, g.vrisId}, groups.size()).second) groups.push_back(g);
    }
    return groups;
}

// The levy of a taxed plot: the cost rounded to LenCost times the rate, rounded to LenSbor; none
// without a cost or a rate.
std::optional<double> levy(const std::optional<double>& cost, const std::optional<double>& rate, const Arguments& a) {
    if (!cost || !rate) return std::nullopt;
    return RoundHalfEven(RoundHalfEven(*cost, a.lenCost) * *rate / 100., a.lenSbor);
}

void addPlot(Group& g, const Query& plot, const Arguments& a) {
    enum { Taxed = 2, PlotArea, SC, NewSC, Cost, NewCost };
    ++g.count;
    if (plot.int64(Taxed) != 0) {
        if (const auto v = levy(plot.value(Cost), g.rate, a)) g.sbor.add(*v);
        if (const auto v = levy(plot.value(NewCost), g.newRate, a)) g.newSbor.add(*v);
    } else {
        g.sbor.add(0.);
        g.newSbor.add(0.);
    }
    const std::optional<double> area = plot.value(PlotArea);
    const std::optional<double> sc = plot.value(SC);
    const std::optional<double> newSc = plot.value(NewSC);
    if (area) g.area.add(*area);
    if (sc) {
        g.scCost.add(*sc);
        if (area) g.areaSCCost.add(*area * RoundHalfEven(*sc, a.lenSCCost));
    }
    if (newSc) {
        g.newSCCost.add(*newSc);
        if (area) g.areaNewSCCost.add(*area * RoundHalfEven(*newSc, a.lenSCCost));
    }
}

// The groups with at least one plot, in the order of their settlement and use kind.
std::vector<Group> sumPlots(sqlite3* db, const Arguments& a) {
    std::unordered_map<GroupKey, std::size_t, GroupKeyHash> index;
    std::vector<Group> groups = readGroups(db, a, index);
    // Whether a plot pays is the plots tab's own rule, with the exclusions' patterns and switches
    // as ?5 to ?8.
    Query plots(db, QStringLiteral("SELECT PoselsID, VRIsID, IIF(") + TaxedPlotSql() +
                                        QStringLiteral(", 1, 0), Area, SCCost, NewSCCost, Cost, NewCost FROM Parcels"
                                                       " WHERE PoselsID IS NOT NULL AND VRIsID IS NOT NULL"));
    plots.bind(5, a.edZemPattern);
    plots.bind(6, a.obosUchPattern);
    plots.bind(7, a.noEdZem);
    plots.bind(8, a.noObosUch);
    const GroupKey none{-1, -1};
    GroupKey lastKey = none;
    Group* last = nullptr;
    while (plots.step()) {
        const GroupKey key{plots.int64(0), plots.int64(1)};
        if (!(key == lastKey)) {
            const auto found = index.find(key);
            last = found == index.end() ? nullptr : &groups[found->second];
            lastKey = key;
        }
        if (last) addPlot(*last, plots, a);
    }
    std::erase_if(groups, [](const Group& g) { return g.count == 0; });
    std::sort(groups.begin(), groups.end(), [](const Group& x, const Group& y) {
        return x.poselsId != y.poselsId ? x.poselsId < y.poselsId : x.vrisId < y.vrisId;
    });
    return groups;
}

// --- the virtual table ---------------------------------------------------------------------

struct Table {
    sqlite3_vtab base{};
    sqlite3* db = nullptr;
};

struct Cursor {
    sqlite3_vtab_cursor base{};
    std::vector<Group> groups;
    std::size_t row = 0;
};

int connect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** vtab, char**) {
    const int rc = sqlite3_declare_vtab(db, kSchema);
    if (rc != SQLITE_OK) return rc;
    auto* table = new Table;
    table->db = db;
    *vtab = &table->base;
    return SQLITE_OK;
}

int disconnect(sqlite3_vtab* vtab) {
    delete reinterpret_cast<Table*>(vtab);
    return SQLITE_OK;
}

// Every argument must be given: the plan without one of them is refused.
int bestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
    int given = 0;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        const int parameter = c.iColumn - FirstParameter;
        if (parameter < 0 || c.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
        if (!c.usable) return SQLITE_CONSTRAINT;
        info->aConstraintUsage[i].argvIndex = parameter + 1;
        info->aConstraintUsage[i].omit = 1;
        given |= 1 << parameter;
    }
    if (given != (1 << kParameters) - 1) return SQLITE_CONSTRAINT;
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

int filter(sqlite3_vtab_cursor* base, int, const char*, int argc, sqlite3_value** argv) {
    auto* cursor = reinterpret_cast<Cursor*>(base);
    auto* table = reinterpret_cast<Table*>(base->pVtab);
    if (argc != kParameters) return SQLITE_ERROR;
    Arguments a;
    a.lenSCCost = sqlite3_value_int(argv[0]);
    a.lenCost = sqlite3_value_int(argv[1]);
    a.lenRate = sqlite3_value_int(argv[2]);
    a.lenSbor = sqlite3_value_int(argv[3]);
    a.edZemPattern = argv[4];
    a.obosUchPattern = argv[5];
    a.noEdZem = argv[6];
    a.noObosUch = argv[7];
    try {
        cursor->groups = sumPlots(table->db, a);
    } catch (const db::SqlError& e) {
        sqlite3_free(table->base.zErrMsg);
        table->base.zErrMsg = sqlite3_mprintf("%s", e.message().toUtf8().constData());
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
    return cursor->row >= cursor->groups.size();
}

void resultSum(sqlite3_context* ctx, const Sum& sum) {
    if (sum.any)
        sqlite3_result_double(ctx, sum.value);
    else
        sqlite3_result_null(ctx);
}

void resultBound(sqlite3_context* ctx, const Range& range, bool minimum) {
    if (range.any)
        sqlite3_result_double(ctx, minimum ? range.min : range.max);
    else
        sqlite3_result_null(ctx);
}

int column(sqlite3_vtab_cursor* base, sqlite3_context* ctx, int col) {
    const Group& g = reinterpret_cast<Cursor*>(base)->groups[reinterpret_cast<Cursor*>(base)->row];
    switch (col) {
    case PoselsID: sqlite3_result_int64(ctx, g.poselsId); break;
    case VRIsID: sqlite3_result_int64(ctx, g.vrisId); break;
    case Sbor: resultSum(ctx, g.sbor); break;
    case NewSbor: resultSum(ctx, g.newSbor); break;
    case MinSCCost: resultBound(ctx, g.scCost, true); break;
    case MaxSCCost: resultBound(ctx, g.scCost, false); break;
    case AreaSCCost: resultSum(ctx, g.areaSCCost); break;
    case MinNewSCCost: resultBound(ctx, g.newSCCost, true); break;
    case MaxNewSCCost: resultBound(ctx, g.newSCCost, false); break;
    case AreaNewSCCost: resultSum(ctx, g.areaNewSCCost); break;
    case Area: resultSum(ctx, g.area); break;
    case CountParcels: sqlite3_result_int64(ctx, g.count); break;
    default: sqlite3_result_null(ctx); break; // the arguments are not read back
    }
    return SQLITE_OK;
}

int rowid(sqlite3_vtab_cursor* base, sqlite3_int64* id) {
    *id = sqlite3_int64(reinterpret_cast<Cursor*>(base)->row);
    return SQLITE_OK;
}

sqlite3_module makeModule() {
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

const sqlite3_module kModule = makeModule();

} // namespace

namespace {

int registerOn(sqlite3* db, const char** error, const sqlite3_api_routines*) {
    const int rc = sqlite3_create_module(db, "PlotTaxSums", &kModule, nullptr);
    if (rc != SQLITE_OK && error) *error = sqlite3_mprintf("PlotTaxSums cannot be registered");
    return rc;
}

} // namespace

void RegisterPlotTaxSums() {
    // The same entry point is registered only once however often this is called.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(registerOn));
}
