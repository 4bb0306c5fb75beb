/*
 * Wraps one prepared SQLite statement from compilation to finalisation and turns failures in
 * preparing, binding and stepping into SqlError. A caller binds parameters, steps, and reads the
 * columns of the current row while step() returns true. Before binding again after a run it must
 * call reset(), because SQLite refuses to bind to a statement that has not been reset. The
 * QVariant overload of bind() sorts values by type into the typed overloads, and check() is the
 * common way out for their errors. The statement also keeps a hold on the connection's open file
 * for as long as it lives.
 */
#include "common/db/Statement.h"

#include "common/db/Connection.h"
#include "common/db/SqlError.h"

#include <sqlite3.h>
#include <utility>

namespace db {

// If preparation fails SQLite leaves m_stmt null, so the throw leaks nothing even though the
// destructor does not run.
Statement::Statement(Connection& connection, const QString& sql)
    : m_db(connection.handle()), m_openFile(connection.openFile()) {
    if (!m_db) throw SqlError(SQLITE_MISUSE, QStringLiteral("Нет соединения с базой данных"));
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    // SQLITE_PREPARE_PERSISTENT tells the engine that the statement will be kept and run many
    // times.
    const int rc = sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                                      &m_stmt, &tail);
    if (rc != SQLITE_OK) throw EngineError(m_db, rc, QString::fromUtf8(sqlite3_errmsg(m_db)));
    // SQL made only of spaces or comments prepares successfully but yields no statement.
    if (!m_stmt) throw SqlError(SQLITE_MISUSE, QStringLiteral("Пустой SQL-запрос"));
}

// Runs before the members are destroyed, so m_openFile is let go only after this. Finalising a
// null statement, as left by a move, does nothing.
Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_stmt(std::exchange(other.m_stmt, nullptr)),
      m_openFile(std::move(other.m_openFile)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The old statement must go before its file hold is overwritten below, the same order as
        // in the destructor.
        sqlite3_finalize(m_stmt);
        m_db = std::exchange(other.m_db, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_openFile = std::move(other.m_openFile);
    }
    return *this;
}

// Must be called straight after the engine call that returned rc, since a later call on the
// connection can replace the message.
void Statement::check(int rc) const {
    if (rc != SQLITE_OK) throw EngineError(m_db, rc, QString::fromUtf8(sqlite3_errmsg(m_db)));
}

// Chooses the storage class from the type held in the variant: whole numbers and bool go as
// integers, floating types as real, byte arrays as blobs, and the rest as text.
void Statement::bind(int index, const QVariant& value) {
    if (value.isNull() || !value.isValid()) return bindNull(index);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return bind(index, qint64(value.toBool() ? 1 : 0));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Char:
    case QMetaType::SChar:
        return bind(index, value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return bind(index, qint64(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return bind(index, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, as the local array ends with this call.
        check(sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                  SQLITE_TRANSIENT));
        return;
    }
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        // Without this case dates would fall to the default below and be stored as text among day
        // numbers.
        throw SqlError(SQLITE_MISMATCH, QStringLiteral("Дата передается в базу числом дней"));
    default:
        return bind(index, value.toString());
    }
}

void Statement::bind(int index, double value) {
    check(sqlite3_bind_double(m_stmt, index, value));
}

void Statement::bind(int index, qint64 value) {
    check(sqlite3_bind_int64(m_stmt, index, value));
}

// Without this overload an int argument would be ambiguous between double, qint64 and QVariant.
void Statement::bind(int index, int value) {
    check(sqlite3_bind_int64(m_stmt, index, value));
}

void Statement::bind(int index, const QString& value) {
    // A null string becomes NULL, while an empty one stays an empty text.
    if (value.isNull()) return bindNull(index);
    const QByteArray text = value.toUtf8();
    check(sqlite3_bind_text64(m_stmt, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT,
                              SQLITE_UTF8));
}

// An empty text stays a text: SQLite binds NULL for a null pointer.
void Statement::bindInPlace(int index, QStringView text) {
    // Static because SQLite keeps the pointer after this method returns.
    static const char16_t kEmpty = 0;
    // The size is given in bytes, two for each UTF-16 unit. SQLITE_STATIC means no copy is made.
    check(sqlite3_bind_text16(m_stmt, index, text.isNull() ? &kEmpty : text.utf16(), int(text.size() * 2),
                              SQLITE_STATIC));
}

void Statement::bindInPlace(int index, QByteArrayView utf8) {
    check(sqlite3_bind_text64(m_stmt, index, utf8.isNull() ? "" : utf8.data(), sqlite3_uint64(utf8.size()),
                              SQLITE_STATIC, SQLITE_UTF8));
}

void Statement::bindNull(int index) {
    check(sqlite3_bind_null(m_stmt, index));
}

// The name includes its prefix, as in ":id". SQLite answers 0 for a name it does not know.
void Statement::bind(const QString& name, const QVariant& value) {
    const int index = parameterIndex(name);
    if (index <= 0) throw SqlError(SQLITE_RANGE, QStringLiteral("Нет параметра %1").arg(name));
    bind(index, value);
}

// A list longer than the parameters fails with SQLITE_RANGE at the first extra value; a shorter
// one leaves the remaining parameters as they were.
void Statement::bindAll(const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
}

int Statement::parameterCount() const {
    return sqlite3_bind_parameter_count(m_stmt);
}

int Statement::parameterIndex(const QString& name) const {
    return sqlite3_bind_parameter_index(m_stmt, name.toUtf8().constData());
}

bool Statement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The error takes its message before the reset, which ends the failed run and lets the
    // statement be bound and stepped again.
    SqlError error = EngineError(m_db, rc, QString::fromUtf8(sqlite3_errmsg(m_db)));
    sqlite3_reset(m_stmt);
    throw error;
}

// The count is the connection's latest: after a statement that is no INSERT, UPDATE or DELETE it
// still belongs to an earlier one. The statement is not reset here.
int Statement::exec() {
    while (step()) {
    }
    return sqlite3_changes(m_db);
}

void Statement::reset() {
    // The code returned repeats a failure of the last step, which step() has already thrown, so it
    // is not checked.
    sqlite3_reset(m_stmt);
}

// Parameters become NULL, which also ends SQLite's use of texts bound by bindInPlace().
void Statement::clearBindings() {
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const {
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QString Statement::columnDeclType(int column) const {
    const char* type = sqlite3_column_decltype(m_stmt, column);
    return type ? QString::fromUtf8(type) : QString();
}

// Of several columns with the same name the first is found. Each call goes through the names
// again, so look the index up once before a loop over rows.
int Statement::columnIndex(const QString& name) const {
    const int n = columnCount();
    for (int i = 0; i < n; ++i)
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

qint64 Statement::columnInt64(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

int Statement::columnInt(int column) const {
    return sqlite3_column_int(m_stmt, column);
}

double Statement::columnDouble(int column) const {
    return sqlite3_column_double(m_stmt, column);
}

// NULL gives a null QString. The text is fetched before its size, so that the size counts UTF-8
// bytes; zero characters inside the text are kept.
QString Statement::columnText(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    if (!text) return QString();
    return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column));
}

QVariant Statement::columnValue(int column) const {
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT:
        return QVariant(columnText(column));
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        // Copies the bytes, since SQLite's pointer is valid only until the next step or reset.
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, column)));
    }
    default:
        return QVariant();
    }
}

} // namespace db
