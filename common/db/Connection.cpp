#include "common/db/Connection.h"

#include "common/db/DatabaseFile.h"
#include "common/db/Engine.h"
#include "common/db/Platform.h"
#include "common/db/Schema.h"
#include "common/db/SqlError.h"
#include "common/db/SqlFunctions.h"
#include "common/db/Statement.h"
#include "common/db/WriteGate.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <mutex>
#include <vector>
#include <sqlite3.h>
#include <utility>

namespace db {

namespace {

constexpr const char* kEngineFileSuffixes[] = {"-wal", "-shm", "-journal"};

// The files of the connections open in this process, with how many connections hold each.
std::mutex openFilesMutex;
QHash<QString, int>& OpenFiles() {
    static QHash<QString, int> files;
    return files;
}

} // namespace

OpenFileHold::OpenFileHold(QString file) : m_file(std::move(file)) {
    if (m_file.isEmpty()) return;
    std::lock_guard lock(openFilesMutex);
    ++OpenFiles()[m_file];
}

OpenFileHold::~OpenFileHold() {
    release();
}

OpenFileHold::OpenFileHold(OpenFileHold&& other) noexcept : m_file(std::exchange(other.m_file, QString())) {}

OpenFileHold& OpenFileHold::operator=(OpenFileHold&& other) noexcept {
    if (this != &other) {
        release();
        m_file = std::exchange(other.m_file, QString());
    }
    return *this;
}

void OpenFileHold::release() {
    if (m_file.isEmpty()) return;
    {
        std::lock_guard lock(openFilesMutex);
        auto it = OpenFiles().find(m_file);
        if (it != OpenFiles().end() && --*it <= 0) OpenFiles().erase(it);
    }
    m_file.clear();
}

bool IsOpenDatabaseFile(const QString& path) {
    QString file = ResolvedFilePath(path);
    for (const char* suffix : kEngineFileSuffixes) {
        if (file.endsWith(QLatin1String(suffix))) {
            file = ResolvedFilePath(file.chopped(qsizetype(qstrlen(suffix))));
            break;
        }
    }
    QStringList openFiles;
    {
        std::lock_guard lock(openFilesMutex);
        if (OpenFiles().contains(file)) return true;
        openFiles = OpenFiles().keys();
    }
    // Under another name (a hard link) it is still the same file, and so are the engine's files.
    std::vector<FileIdentity> identities;
    for (const QString& name : {path, file})
        if (const std::optional<FileIdentity> identity = IdentityOfFile(name)) identities.push_back(*identity);
    if (identities.empty()) return false;
    const auto isIt = [&](const QString& name) {
        const std::optional<FileIdentity> other = IdentityOfFile(name);
        return other && std::any_of(identities.begin(), identities.end(),
                                    [&](const FileIdentity& identity) { return identity.sameFileAs(*other); });
    };
    for (const QString& open : std::as_const(openFiles)) {
        if (isIt(open)) return true;
        for (const char* suffix : kEngineFileSuffixes)
            if (isIt(open + QLatin1String(suffix))) return true;
    }
    return false;
}

Connection::Connection(const QString& path, OpenMode mode) {
    open(path, mode);
}

Connection::~Connection() {
    close();
}

Connection::Connection(Connection&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)),
      m_refusingWrites(std::exchange(other.m_refusingWrites, false)), m_path(std::move(other.m_path)),
      m_openFile(std::move(other.m_openFile)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        close();
        m_db = std::exchange(other.m_db, nullptr);
        m_refusingWrites = std::exchange(other.m_refusingWrites, false);
        m_path = std::move(other.m_path);
        m_openFile = std::move(other.m_openFile);
    }
    return *this;
}

void Connection::open(const QString& path, OpenMode mode, const QString& requiredTable) {
    close();
    int flags = 0;
    switch (mode) {
    case OpenMode::ReadWrite:
        flags = SQLITE_OPEN_READWRITE;
        break;
    case OpenMode::Create:
        flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case OpenMode::ReadOnly:
        flags = SQLITE_OPEN_READONLY;
        break;
    }
    SetUpEngine();
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(QFileInfo(path).absoluteFilePath().toUtf8().constData(), &handle,
                                   flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        SqlError error = EngineError(
            handle, rc, handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc)));
        sqlite3_close(handle);
        throw error;
    }
    m_db = handle;
    m_path = path;
    m_openFile = OpenFileHold(ResolvedFilePath(path));
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    registerSqlFunctions(m_db);
    try {
        exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        if (!requiredTable.isEmpty() && !tableExists(*this, requiredTable))
            throw SqlError(SQLITE_NOTADB, QStringLiteral("В файле %1 нет таблицы %2")
                                              .arg(QDir::toNativeSeparators(path), requiredTable));
        if (mode != OpenMode::ReadOnly) {
            exec(QStringLiteral("PRAGMA journal_mode = WAL"));
            exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
        }
        // A 16 MB page cache and sorter threads keep ORDER BY and bulk writes over a region's plots
        // in memory; larger only grows a browsing grid's footprint.
        exec(QStringLiteral("PRAGMA cache_size = -16384"));
        exec(QStringLiteral("PRAGMA threads = 4"));
        // Last, so that the journal above is set up as for any connection.
        if (WritesRefused(path)) setRefusingWrites(true);
    } catch (...) {
        close();
        throw;
    }
}

void Connection::close() {
    if (!m_db) return;
    // A statement still alive keeps the engine's file open, and its own hold on it.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_refusingWrites = false;
    m_openFile.release();
}

bool Connection::isReadOnly() const {
    return m_db && sqlite3_db_readonly(m_db, "main") == 1;
}

void Connection::setRefusingWrites(bool refusing) {
    exec(refusing ? QStringLiteral("PRAGMA query_only = ON") : QStringLiteral("PRAGMA query_only = OFF"));
    m_refusingWrites = refusing;
}

static void requireOpen(sqlite3* db) {
    if (!db) throw SqlError(SQLITE_MISUSE, QStringLiteral("Нет соединения с базой данных"));
}

void Connection::exec(const QString& sql) {
    requireOpen(m_db);
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(error);
        throw EngineError(m_db, rc, message);
    }
}

int Connection::execute(const QString& sql, const QVariantList& params) {
    Statement st(*this, sql);
    st.bindAll(params);
    return st.exec();
}

QVariant Connection::scalar(const QString& sql, const QVariantList& params) {
    Statement st(*this, sql);
    st.bindAll(params);
    return st.step() ? st.columnValue(0) : QVariant();
}

qint64 Connection::lastInsertId() const {
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

int Connection::changes() const {
    return m_db ? sqlite3_changes(m_db) : 0;
}

bool Connection::inTransaction() const {
    return m_db && !sqlite3_get_autocommit(m_db);
}

void Connection::releaseJournalSpace() noexcept {
    if (!m_db || inTransaction() || isReadOnly()) return;
    // Busy when another connection reads or writes: its own end, or the last close, frees the space.
    // The check never waits for it; every connection has the one busy timeout to go back to.
    sqlite3_busy_timeout(m_db, 0);
    sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
}

void Connection::vacuumInto(const QString& targetPath) {
    if (QFileInfo::exists(targetPath))
        throw SqlError(0, QStringLiteral("Файл уже существует: %1").arg(targetPath)); // our own refusal
    // The engine writes into an empty file that only the owner may read; the database's own
    // permissions follow once the copy is complete.
    if (!CreatePrivateFile(targetPath))
        throw SqlError(
            SQLITE_CANTOPEN,
            QStringLiteral("Не удалось создать файл %1").arg(QDir::toNativeSeparators(targetPath)));
    {
        // The copy is written, never the database: a connection that refuses writes makes it too.
        const WritesLifted copying(*this);
        execute(QStringLiteral("VACUUM INTO ?"), {QFileInfo(targetPath).absoluteFilePath()});
    }
    if (!CopyPermissions(m_path, targetPath))
        throw SqlError(
            SQLITE_CANTOPEN,
            QStringLiteral("Не удалось задать права файла %1").arg(QDir::toNativeSeparators(targetPath)));
}

} // namespace db
