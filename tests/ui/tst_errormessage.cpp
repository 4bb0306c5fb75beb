// The error routine: each failure a user can act on, provoked on a real SQLite file, is told by its
// Russian cause with the engine's own text as the detail; other failures by their own text.
#include "common/db/Connection.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/db/WriteGate.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/ErrorMessage.h"
#include "common/xml/XMLError.h"

#include "tests/fixtures/ByteBudgetVfs.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <stdexcept>

namespace {

// Makes a failure happen in `folder` and returns it (null when nothing failed).
using Provoke = std::exception_ptr (*)(const QString& folder);

// Runs `fn` and returns whatever it throws, of any type, held by a pointer that keeps the
// exception alive after the catch block and after the connections of the caller are gone. Null
// means `fn` returned normally, which causeAndDetail reports as "nothing failed". The preparation
// in the functions below stays outside `fn`, so an exception there is not taken for the provoked
// failure.
template <typename Fn>
std::exception_ptr FailureOf(Fn fn) {
    try {
        fn();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Creates test.mds with one row in `t`: x is "a", n and parent are NULL, which the CHECK and the
// foreign key both let through. Parent stays empty. The constraints of `t` and this row are what
// the provoking functions below run into, so a change here can change which rule they break.
QString DatabaseIn(const QString& folder) {
    const QString path = folder + QStringLiteral("/test.mds");
    // Local, so it is closed by the time the caller opens the path on its own terms: read-only,
    // gated or twice at once.
    db::Connection create(path, db::OpenMode::Create);
    create.exec(QStringLiteral("CREATE TABLE Parent (ID INTEGER PRIMARY KEY);"
                               "CREATE TABLE t (x TEXT NOT NULL UNIQUE, n INTEGER CHECK (n > 0),"
                               " parent INTEGER REFERENCES Parent (ID));"
                               "INSERT INTO t (x) VALUES ('a');"));
    return path;
}

// Takes the values in the order x, n, parent. A null QVariant stands for NULL, and a NULL parent
// breaks no foreign key, so a caller can break one rule and satisfy the rest.
void Insert(db::Connection& connection, const QVariantList& values) {
    connection.execute(QStringLiteral("INSERT INTO t (x, n, parent) VALUES (?, ?, ?)"), values);
}

// Two connections to one file: `holder` takes the write lock and keeps it while `other` asks for
// the same lock. `holder` has to stay in scope until the second BEGIN has failed.
std::exception_ptr Busy(const QString& folder) {
    const QString path = DatabaseIn(folder);
    db::Connection holder(path);
    holder.exec(QStringLiteral("BEGIN IMMEDIATE"));
    db::Connection other(path);
    // With no waiting time the engine reports the lock at once instead of retrying first.
    sqlite3_busy_timeout(other.handle(), 0);
    return FailureOf([&] { other.exec(QStringLiteral("BEGIN IMMEDIATE")); });
}

// The conflict lies within one connection here: a SELECT that has been stepped but not finished
// keeps its table in use, so the DROP is refused. That gives "database table is locked", where
// Busy gives "database is locked".
std::exception_ptr Locked(const QString& folder) {
    db::Connection connection(DatabaseIn(folder));
    db::Statement reading(connection, QStringLiteral("SELECT x FROM t"));
    // One step stops on the single row, before the end of the result. Without it the statement
    // would not be running and the DROP would succeed.
    reading.step();
    return FailureOf([&] { connection.exec(QStringLiteral("DROP TABLE t")); });
}

std::exception_ptr DiskFull(const QString& folder) {
    db::Connection connection(DatabaseIn(folder));
    // The file may not grow past its pages now, as a full disk would refuse it.
    const qint64 pages = connection.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
    // The limit belongs to this connection and is not stored in the file, so the insert must go
    // through the same one. A text of 100000 characters needs about 25 pages of 4096 bytes, and
    // none may be added.
    connection.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
    return FailureOf([&] { Insert(connection, {QString(100000, QLatin1Char('x')), 1, QVariant()}); });
}

std::exception_ptr ReadOnly(const QString& folder) {
    // The tables are made through a writable connection first. The row inserted afterwards breaks
    // no constraint, so the open mode is the one thing that can refuse it.
    const QString path = DatabaseIn(folder);
    db::Connection connection(path, db::OpenMode::ReadOnly);
    return FailureOf([&] { Insert(connection, {QStringLiteral("b"), 1, QVariant()}); });
}

// A write into a file that may be written, kept out by the program's gate for `why`.
std::exception_ptr GatedWrite(const QString& folder, db::WriteRefusal why) {
    // The tables must be in place before the gate is set, since making them is a write too. The
    // gate then stays in scope until the insert has failed.
    const QString path = DatabaseIn(folder);
    const db::WriteGate gate(path, why);
    db::Connection connection(path);
    return FailureOf([&] { Insert(connection, {QStringLiteral("b"), 1, QVariant()}); });
}

// Provoke is a plain function pointer that takes the folder alone, so the refusal's reason is
// fixed in a small function such as this one.
std::exception_ptr NobodyLoggedIn(const QString& folder) {
    return GatedWrite(folder, db::WriteRefusal::NobodyLoggedIn);
}

std::exception_ptr ViewingAccount(const QString& folder) {
    return GatedWrite(folder, db::WriteRefusal::ViewingAccount);
}

// A file that may not be written keeps its own words, whatever the gate says.
std::exception_ptr ReadOnlyUnderAGate(const QString& folder) {
    // Two obstacles at once, a gate and a read-only connection. The expected cause is the same as
    // for ReadOnly, not the one for ViewingAccount.
    const QString path = DatabaseIn(folder);
    const db::WriteGate gate(path, db::WriteRefusal::ViewingAccount);
    db::Connection connection(path, db::OpenMode::ReadOnly);
    return FailureOf([&] { Insert(connection, {QStringLiteral("b"), 1, QVariant()}); });
}

// An opening on a full volume: the engine cannot make its shared-memory file there.
std::exception_ptr FullVolumeAtTheOpening(const QString& folder) {
    // The database is made before the budget drops to nothing, as making it needs room on the
    // volume.
    const QString path = DatabaseIn(folder);
    ByteBudgetVfs::Limit(folder, 0, true);
    // Lifts the budget however the function is left, so the rows that follow do not run on a full
    // volume.
    const auto unlimit = qScopeGuard([] { ByteBudgetVfs::Unlimit(); });
    // The opening and a first read are both inside, so the failure is caught whichever of them
    // meets it.
    return FailureOf([&] {
        db::Connection connection(path);
        connection.scalar(QStringLiteral("SELECT count(*) FROM t"));
    });
}

std::exception_ptr Missing(const QString& folder) {
    return FailureOf([&] { db::Connection(folder + QStringLiteral("/no such folder/test.mds")); });
}

// Writes 22 bytes of XML 50 times, 1100 bytes, where the engine expects its own file header. The
// content matters: SQLite would take an empty file for a new, empty database.
std::exception_ptr NotADatabase(const QString& folder) {
    const QString path = folder + QStringLiteral("/list.mds");
    QFile file(path);
    // A file that cannot be prepared gives null, so the row fails with "nothing failed" rather
    // than passing unnoticed.
    if (!file.open(QIODevice::WriteOnly)) return nullptr;
    file.write(QByteArray("<?xml version=\"1.0\"?>\n").repeated(50));
    // Brings the buffered bytes to the file before the engine reads it.
    file.close();
    // The variable needs its name: `db::Connection(path);` would declare a new variable called
    // `path` instead of opening the file.
    return FailureOf([&] { db::Connection opened(path); });
}

// Leaves a file that is still recognised as a database but whose content cannot be read, unlike
// NotADatabase, where the header itself is wrong.
std::exception_ptr Damaged(const QString& folder) {
    const QString path = DatabaseIn(folder);
    {
        // The inner scope closes the connection before the file is changed underneath it.
        db::Connection connection(path);
        // 200 texts of over 500 characters spread the table and its unique index over many pages.
        // The number at the end keeps them distinct when the letter comes round again: rows 0 and
        // 26 both use "a" but end in 0 and 26.
        for (int i = 0; i < 200; ++i)
            Insert(connection, {QString(500, QLatin1Char('a' + i % 26)) + QString::number(i), 1, QVariant()});
    }
    // The root page of the second table loses its header.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) return nullptr;
    // The offsets below fit pages of this size, SQLite's default. With another page size the bytes
    // would not land on page starts.
    const qint64 pageSize = 4096;
    // Begins at offset 4096, so the first page with the file header and the schema stays whole.
    // The pages after it get 16 bytes of 0x7f at their start, where the engine expects a page
    // header.
    for (qint64 page = 1; page * pageSize < file.size(); ++page) {
        file.seek(page * pageSize);
        file.write(QByteArray(16, '\x7f'));
    }
    file.close();
    // Opening reads too little to meet the damage for certain, so a query that has to go through
    // the content of `t` follows.
    return FailureOf([&] {
        db::Connection connection(path);
        connection.scalar(QStringLiteral("SELECT count(*) FROM t WHERE x > ''"));
    });
}

// n is valid and there is no parent, so NOT NULL on x is the one rule broken.
std::exception_ptr EmptyRequiredField(const QString& folder) {
    db::Connection connection(DatabaseIn(folder));
    return FailureOf([&] { Insert(connection, {QVariant(), 1, QVariant()}); });
}

std::exception_ptr DuplicateValue(const QString& folder) {
    db::Connection connection(DatabaseIn(folder));
    // "a" is the value DatabaseIn has already stored in the UNIQUE column.
    return FailureOf([&] { Insert(connection, {QStringLiteral("a"), 1, QVariant()}); });
}

// Parent has no rows, so 42 refers to nothing. SQLite checks this only while foreign keys are
// enforced, so the row also depends on the connection enforcing them.
std::exception_ptr MissingParent(const QString& folder) {
    db::Connection connection(DatabaseIn(folder));
    return FailureOf([&] { Insert(connection, {QStringLiteral("b"), 1, 42}); });
}

std::exception_ptr CheckRule(const QString& folder) {
    db::Connection connection(DatabaseIn(folder));
    // 0 is the nearest whole number that fails n > 0. NULL would not do, as a CHECK lets it pass.
    return FailureOf([&] { Insert(connection, {QStringLiteral("b"), 0, QVariant()}); });
}

// `t` has no column Area, so the statement itself is wrong, whatever the data.
std::exception_ptr ProgramFault(const QString& folder) {
    db::Connection connection(DatabaseIn(folder));
    return FailureOf([&] { connection.exec(QStringLiteral("SELECT Area FROM t")); });
}

// Cases that cannot be provoked here: a read-only folder means nothing to root, who runs the tests.
std::exception_ptr ReadOnlyFolder(const QString&) {
    return std::make_exception_ptr(
        db::SqlError(SQLITE_READONLY_DIRECTORY, QStringLiteral("attempt to write a readonly database")));
}

// Code 0 is no failure code of the engine. It marks a refusal whose message is already complete,
// so no cause is put before it.
std::exception_ptr LayerRefusal(const QString&) {
    return std::make_exception_ptr(
        db::SqlError(0, QStringLiteral("Значение 70000 вне допустимого диапазона от -32768 до 32767")));
}

std::exception_ptr XmlFailure(const QString&) {
    return std::make_exception_ptr(EXMLDocError(QStringLiteral("Ошибка в строке 3, позиция 7")));
}

std::exception_ptr OtherException(const QString&) {
    return std::make_exception_ptr(std::runtime_error("bad_alloc of a test"));
}

// An int is no std::exception and carries no message, so a fixed text is expected for it.
std::exception_ptr NoStdException(const QString&) {
    return std::make_exception_ptr(42);
}

} // namespace

// Lets a test table hold Provoke values and QFETCH read them back. It has to stand outside the
// namespace and before the first use of the type in a column.
Q_DECLARE_METATYPE(Provoke)

class TestErrorMessage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every connection goes through the volume with a budget; without one it changes nothing.
    void initTestCase() { ByteBudgetVfs::Install(); }
    // Qt Test pairs the slots by name: the one ending in _data fills the table, and its partner
    // then runs once for each row.
    void causeAndDetail_data();
    void causeAndDetail();
    void causeOfABareCode_data();
    void causeOfABareCode();
    void showErrorShowsTheTextAsAnError();
};

// An empty cause means the detail is expected to stand alone; causeAndDetail builds both expected
// forms from these two columns.
void TestErrorMessage::causeAndDetail_data() {
    QTest::addColumn<Provoke>("provoke");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("detail");
    // Shared by "busy" and "locked": the engine's words differ, but the user is told the same.
    const QString busy = QStringLiteral(
        "База данных занята другой программой или другим пользователем. Повторите действие позже");
    const QString damaged = QStringLiteral("Файл не является базой данных программы или поврежден");
    // The cast gives the value the exact type of the column, which Qt Test checks.
    QTest::newRow("busy") << Provoke(Busy) << busy << QStringLiteral("database is locked");
    QTest::newRow("locked") << Provoke(Locked) << busy << QStringLiteral("database table is locked");
    QTest::newRow("disk full") << Provoke(DiskFull) << QStringLiteral("Недостаточно места на диске")
                               << QStringLiteral("database or disk is full");
    QTest::newRow("read-only file")
        << Provoke(ReadOnly) << QStringLiteral("Файл базы данных или его папка доступны только для чтения")
        << QStringLiteral("attempt to write a readonly database");
    // The engine's text for a gated write is the same as for a read-only file, so the cause alone
    // tells these rows apart.
    QTest::newRow("nobody logged in yet")
        << Provoke(NobodyLoggedIn) << QStringLiteral("Запись в проект невозможна: вход в программу еще не выполнен")
        << QStringLiteral("attempt to write a readonly database");
    QTest::newRow("viewing account")
        << Provoke(ViewingAccount)
        << QStringLiteral("Запись в проект невозможна: пользователь с ограниченными правами может только "
                          "просматривать проект")
        << QStringLiteral("attempt to write a readonly database");
    QTest::newRow("read-only file, gated too")
        << Provoke(ReadOnlyUnderAGate) << QStringLiteral("Файл базы данных или его папка доступны только для чтения")
        << QStringLiteral("attempt to write a readonly database");
    // The engine speaks of an I/O error here, not of a full disk, so the cause cannot be had from
    // its text.
    QTest::newRow("full volume at the opening")
        << Provoke(FullVolumeAtTheOpening) << QStringLiteral("Недостаточно места на диске")
        << QStringLiteral("disk I/O error");
    QTest::newRow("read-only folder")
        << Provoke(ReadOnlyFolder)
        << QStringLiteral("Папка базы данных доступна только для чтения: в ней нельзя создать служебные "
                          "файлы базы данных")
        << QStringLiteral("attempt to write a readonly database");
    QTest::newRow("missing folder")
        << Provoke(Missing)
        << QStringLiteral("Не удается открыть файл базы данных: файл не найден или нет доступа к нему или "
                          "к его папке")
        << QStringLiteral("unable to open database file");
    QTest::newRow("not a database") << Provoke(NotADatabase) << damaged << QStringLiteral("file is not a database");
    QTest::newRow("damaged") << Provoke(Damaged) << damaged << QStringLiteral("database disk image is malformed");
    QTest::newRow("empty required field")
        << Provoke(EmptyRequiredField)
        << QStringLiteral("Значение нарушает правило таблицы: поле должно быть заполнено")
        << QStringLiteral("NOT NULL constraint failed: t.x");
    QTest::newRow("duplicate value") << Provoke(DuplicateValue)
                                     << QStringLiteral("Значение нарушает правило таблицы: такое значение уже есть")
                                     << QStringLiteral("UNIQUE constraint failed: t.x");
    QTest::newRow("missing parent")
        << Provoke(MissingParent)
        << QStringLiteral("Значение нарушает правило таблицы: оно не согласовано со связанной таблицей")
        << QStringLiteral("FOREIGN KEY constraint failed");
    QTest::newRow("check rule") << Provoke(CheckRule) << QStringLiteral("Значение нарушает правило таблицы")
                                << QStringLiteral("CHECK constraint failed: n > 0");
    // An engine failure outside the kinds above still gets a general cause. SqlCauseText returns
    // nothing for the bare SQLITE_ERROR, as causeOfABareCode checks.
    QTest::newRow("program fault") << Provoke(ProgramFault) << QStringLiteral("Ошибка базы данных")
                                   << QStringLiteral("no such column: Area");
    // Failures whose message is already written for the user come without a cause.
    QTest::newRow("layer refusal") << Provoke(LayerRefusal) << QString()
                                   << QStringLiteral("Значение 70000 вне допустимого диапазона от -32768 до 32767");
    QTest::newRow("xml failure") << Provoke(XmlFailure) << QString()
                                 << QStringLiteral("Ошибка в строке 3, позиция 7");
    QTest::newRow("other exception") << Provoke(OtherException) << QString()
                                     << QStringLiteral("bad_alloc of a test");
    QTest::newRow("no std::exception") << Provoke(NoStdException) << QString()
                                       << QStringLiteral("Непредвиденная ошибка.");
}

void TestErrorMessage::causeAndDetail() {
    QFETCH(Provoke, provoke);
    QFETCH(QString, cause);
    QFETCH(QString, detail);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // By now the function's connections are closed and the exception alone is left. The folder is
    // declared earlier and outlives them.
    const std::exception_ptr failure = provoke(folder.path());
    QVERIFY2(failure, "nothing failed");

    // The two layouts, with the "disk full" row: the text is "Недостаточно места на диске.", an
    // empty line and "database or disk is full"; the line is "Недостаточно места на диске
    // (database or disk is full)".
    const QString text = cause.isEmpty() ? detail : cause + QStringLiteral(".\n\n") + detail;
    const QString line = cause.isEmpty() ? detail : cause + QStringLiteral(" (") + detail + QStringLiteral(")");
    QCOMPARE(ErrorText(failure), text);
    QCOMPARE(ErrorLine(failure), line);
    // Thrown again to reach the overloads that take a std::exception, which must agree with those
    // taking the pointer. The int of NoStdException ends in the last handler, as it has no such
    // overload.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        QCOMPARE(ErrorText(e), text);
        QCOMPARE(ErrorLine(e), line);
    } catch (...) {
    }
}

// Codes given directly, without an engine failure behind them, to check the mapping alone. An
// empty cause means the code has no explanation of its own for the user.
void TestErrorMessage::causeOfABareCode_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("cause");
    // An extended code: its low byte is the primary one, 261 = 256 + 5, where 5 is SQLITE_BUSY.
    // The same cause as for plain busy is expected.
    QTest::newRow("busy in recovery") << int(SQLITE_BUSY_RECOVERY)
                                      << QStringLiteral("База данных занята другой программой или другим "
                                                        "пользователем. Повторите действие позже");
    QTest::newRow("full") << int(SQLITE_FULL) << QStringLiteral("Недостаточно места на диске");
    QTest::newRow("short read")
        << int(SQLITE_IOERR_SHORT_READ)
        << QStringLiteral("Ошибка чтения или записи файла базы данных: диск или сетевая папка недоступны");
    QTest::newRow("layer's own") << 0 << QString();
    QTest::newRow("program fault") << int(SQLITE_ERROR) << QString();
    QTest::newRow("misuse") << int(SQLITE_MISUSE) << QString();
}

void TestErrorMessage::causeOfABareCode() {
    QFETCH(int, code);
    QFETCH(QString, cause);
    QCOMPARE(SqlCauseText(code), cause);
}

void TestErrorMessage::showErrorShowsTheTextAsAnError() {
    // Must exist before the first ShowError, so that the boxes are recorded instead of waiting for
    // a user.
    ScriptedMessageBoxes boxes;
    const db::SqlError busy(SQLITE_BUSY, QStringLiteral("database is locked"));
    // The two calls take the two ways in: a std::exception and an exception pointer, here to
    // something that is not a std::exception.
    ShowError(busy);
    ShowError(std::make_exception_ptr(42));
    // Checked first because a failed QCOMPARE leaves the test, which keeps at(0) and at(1) within
    // the list.
    QCOMPARE(boxes.shown().size(), 2);
    QCOMPARE(boxes.shown().at(0).text, ErrorText(busy));
    QCOMPARE(boxes.shown().at(0).flags, AppMsg::Error);
    QCOMPARE(boxes.shown().at(1).text, QStringLiteral("Непредвиденная ошибка."));
    QCOMPARE(boxes.shown().at(1).flags, AppMsg::Error);
}

QTEST_MAIN(TestErrorMessage)
#include "tst_errormessage.moc"
