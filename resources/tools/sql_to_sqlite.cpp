// Build-time tool: makes a SQLite database file from SQL scripts and tab-separated row files.
//
//   sql_to_sqlite OUTPUT [--sql FILE]... [--tsv TABLE FILE]...
//
// The inputs are applied in the order given, inside one transaction. A TSV file's first line
// names the columns; every further line is one row, inserted through a prepared statement with
// each cell bound as text (so codes keep their leading zeros). The database is written under a
// temporary name and renamed over OUTPUT only when everything succeeded.
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One step from the command line; `table` stays empty for "sql", which names its tables in the
// script.
struct Input {
    std::string kind; // "sql" or "tsv"
    std::string table;
    std::string path;
};

bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// Always gives at least one cell and keeps empty ones: "a\t\tb" yields "a", "", "b", and a
// trailing tab adds an empty last cell.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> cells;
    std::string::size_type start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return cells;
}

std::string QuoteName(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) {
        // A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier
        // early.
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// Returns false so that a caller can report and fail in one expression; db is null when the
// failure is not SQLite's.
bool Fail(sqlite3* db, const std::string& what) {
    std::fprintf(stderr, "sql_to_sqlite: %s: %s\n", what.c_str(), db ? sqlite3_errmsg(db) : "");
    return false;
}

// Runs inside the transaction Build has opened, so a script with its own BEGIN fails: SQLite does
// not nest them.
bool ApplySql(sqlite3* db, const std::string& path) {
    std::string text;
    if (!ReadFile(path, text)) return Fail(nullptr, "cannot read " + path);
    char* error = nullptr;
    if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sql_to_sqlite: %s: %s\n", path.c_str(), error ? error : "");
        sqlite3_free(error);
        return false;
    }
    return true;
}

bool ApplyTsv(sqlite3* db, const std::string& table, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(nullptr, "cannot read " + path);
    std::string line;
    if (!std::getline(in, line)) return Fail(nullptr, path + " has no header line");
    // Binary mode keeps the CR of a CRLF ending, which would otherwise become part of the last
    // column's name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto columns = SplitTabs(line);

    std::string sql = "INSERT INTO " + QuoteName(table) + " (";
    std::string marks;
    // Columns ID and Name give ("ID", "Name") VALUES (?, ?).
    for (std::size_t i = 0; i < columns.size(); ++i) {
        sql += (i ? ", " : "") + QuoteName(columns[i]);
        marks += i ? ", ?" : "?";
    }
    sql += ") VALUES (" + marks + ")";
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr) != SQLITE_OK)
        return Fail(db, path + ": " + sql);

    bool ok = true;
    int lineNo = 1;
    while (ok && std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const auto cells = SplitTabs(line);
        // A short row must not reach the insert: sqlite3_reset keeps bindings, so its missing
        // cells would repeat the previous row's values.
        if (cells.size() != columns.size()) {
            std::fprintf(stderr, "sql_to_sqlite: %s:%d: %zu cells, %zu columns\n", path.c_str(), lineNo,
                         cells.size(), columns.size());
            ok = false;
            break;
        }
        // Parameters count from 1. An empty cell is bound as an empty string, not NULL.
        for (std::size_t i = 0; i < cells.size(); ++i)
            sqlite3_bind_text(insert, int(i + 1), cells[i].c_str(), int(cells[i].size()), SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE) ok = Fail(db, path + ":" + std::to_string(lineNo));
        sqlite3_reset(insert);
    }
    // Every way out of the loop comes through here, as sqlite3_close refuses a connection with an
    // unfinalized statement.
    sqlite3_finalize(insert);
    return ok;
}

bool ParseArguments(int argc, char** argv, std::string& output, std::vector<Input>& inputs) {
    if (argc < 2) return false;
    output = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string flag = argv[i];
        // The bounds checks send a flag without all its operands to the usage error below.
        if (flag == "--sql" && i + 1 < argc) {
            inputs.push_back({"sql", "", argv[++i]});
        } else if (flag == "--tsv" && i + 2 < argc) {
            const std::string table = argv[++i];
            inputs.push_back({"tsv", table, argv[++i]});
        } else {
            return false;
        }
    }
    return !inputs.empty();
}

bool Build(const std::string& path, const std::vector<Input>& inputs) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        Fail(db, "cannot create " + path);
        // SQLite usually hands back a handle even when opening fails; it supplies the message
        // above and still has to be closed.
        sqlite3_close(db);
        return false;
    }
    // A single self-contained file: the programs copy it and open it read-only.
    bool ok = sqlite3_exec(db, "PRAGMA journal_mode=DELETE; BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    // Stops at the first failed input, which has already printed its own message.
    for (const auto& input : inputs) {
        if (!ok) break;
        ok = input.kind == "sql" ? ApplySql(db, input.path) : ApplyTsv(db, input.table, input.path);
    }
    // Fail returns false, so the right side of || both reports the error and leaves ok false.
    if (ok) ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK || Fail(db, "commit");
    // VACUUM cannot run inside a transaction, so it has to follow the COMMIT.
    if (ok) ok = sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr) == SQLITE_OK || Fail(db, "vacuum");
    // After a failed input the transaction is still open, and closing rolls it back; main then
    // deletes the file.
    sqlite3_close(db);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    std::string output;
    std::vector<Input> inputs;
    if (!ParseArguments(argc, argv, output, inputs)) {
        std::fprintf(stderr, "usage: sql_to_sqlite OUTPUT [--sql FILE]... [--tsv TABLE FILE]...\n");
        // Exit code 2 means wrong arguments, 1 a failed build or rename.
        return 2;
    }
    const std::string temporary = output + ".tmp";
    // A leftover from an interrupted run would be opened as it is, and its existing tables could
    // clash with the scripts.
    std::remove(temporary.c_str());
    if (!Build(temporary, inputs)) {
        std::remove(temporary.c_str());
        return 1;
    }
    std::remove(output.c_str()); // rename does not replace an existing file on Windows
    if (std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::fprintf(stderr, "sql_to_sqlite: cannot rename %s to %s\n", temporary.c_str(), output.c_str());
        return 1;
    }
    return 0;
}
