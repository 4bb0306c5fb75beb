#include "common/db/Connection.h"
#include "common/db/Engine.h"
#include "common/db/Schema.h"
#include "common/db/SqlError.h"
#include "common/db/SqlFunctions.h"
#include "common/db/Statement.h"
#include "common/db/Transaction.h"
#include "common/db/WriteGate.h"
#include "tests/fixtures/ByteBudgetVfs.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

using namespace db;

class TestSqlite : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    Connection m_db;

private Q_SLOTS:
    void initTestCase() { ByteBudgetVfs::Install(); }
    void init() {
        m_db.open(m_dir.filePath(QStringLiteral("%1.mds").arg(QTest::currentTestFunction())),
                  OpenMode::Create);
    }
    void cleanup() { m_db.close(); }

    void connectionSettings() {
        QCOMPARE(m_db.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        QCOMPARE(m_db.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
        m_db.exec(
            QStringLiteral("CREATE TABLE MOs(ID INTEGER PRIMARY KEY);"
                           "CREATE TABLE Posels(ID INTEGER PRIMARY KEY, MOsID INTEGER REFERENCES MOs(ID))"));
        QVERIFY_THROWS_EXCEPTION(SqlError,
                                 m_db.execute(QStringLiteral("INSERT INTO Posels(MOsID) VALUES (?)"), {7}));

        Connection missing;
        QVERIFY_THROWS_EXCEPTION(SqlError, missing.open(m_dir.filePath(QStringLiteral("none.mds"))));
        QVERIFY(!missing.isOpen());
    }

    void roundHalfEven_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("0.125 -> 0.12") << "SELECT ROUND(0.125, 2)" << QVariant(0.12);
        QTest::newRow("0.135 -> 0.14") << "SELECT ROUND(0.135, 2)" << QVariant(0.14);
        QTest::newRow("2.5 -> 2") << "SELECT ROUND(2.5)" << QVariant(2.0);
        QTest::newRow("3.5 -> 4") << "SELECT ROUND(3.5, 0)" << QVariant(4.0);
        QTest::newRow("-2.5 -> -2") << "SELECT ROUND(-2.5)" << QVariant(-2.0);
        QTest::newRow("1.005 -> 1.0") << "SELECT ROUND(1.005, 2)" << QVariant(1.0);
        QTest::newRow("integer column") << "SELECT ROUND(1234567, -2)" << QVariant(1234600.0);
        QTest::newRow("null") << "SELECT ROUND(NULL, 2)" << QVariant();
    }
    void roundHalfEven() {
        QFETCH(QString, sql);
        QFETCH(QVariant, expected);
        const QVariant got = m_db.scalar(sql);
        QCOMPARE(got.isNull(), expected.isNull());
        if (!expected.isNull()) QCOMPARE(got.toDouble(), expected.toDouble());
    }

    void likeIsUnicodeCaseInsensitive_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matches");
        QTest::newRow("cyrillic prefix") << "Москва"
                                         << "моск%" << true;
        QTest::newRow("upper vs lower") << "ГОРОД"
                                        << "город" << true;
        QTest::newRow("yo") << "ЁЛКА"
                            << "ёл_а" << true;
        QTest::newRow("ye is not yo") << "елка"
                                      << "ёлка" << false;
        QTest::newRow("middle") << "Сельское поселение Ивановское"
                                << "%поселение%" << true;
        QTest::newRow("no match") << "Тверь"
                                  << "твер" << false;
        QTest::newRow("latin") << "ABC"
                               << "a_c" << true;
        QTest::newRow("backtracking") << "аааб"
                                      << "%аб" << true;
    }
    void likeIsUnicodeCaseInsensitive() {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(bool, matches);
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT ? LIKE ?"), {text, pattern}).toBool(), matches);
        QCOMPARE(likeMatch(pattern, text), matches);
    }

    void likeEscape() {
        QVERIFY(m_db.scalar(QStringLiteral("SELECT '100%' LIKE '100\\%' ESCAPE '\\'")).toBool());
        QVERIFY(!m_db.scalar(QStringLiteral("SELECT '1000' LIKE '100\\%' ESCAPE '\\'")).toBool());
    }

    void ruNoCaseCollation() {
        m_db.exec(QStringLiteral("CREATE TABLE Names(Name TEXT)"));
        const QStringList names{"яблоко", "Арбуз", "ёж", "Еда", "жук", "банан", "ЕЛЬ", "Zebra", "apple"};
        for (const QString& n : names)
            m_db.execute(QStringLiteral("INSERT INTO Names VALUES (?)"), {n});
        Statement st(m_db, QStringLiteral("SELECT Name FROM Names ORDER BY Name COLLATE RU_NOCASE"));
        QStringList sorted;
        while (st.step())
            sorted << st.columnText(0);
        QCOMPARE(sorted,
                 (QStringList{"apple", "Zebra", "Арбуз", "банан", "Еда", "ЕЛЬ", "ёж", "жук", "яблоко"}));
        QCOMPARE(
            m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Names WHERE Name = ? COLLATE RU_NOCASE"), {"ЁЖ"})
                .toInt(),
            1);
        QVERIFY(compareRuNoCase(QStringLiteral("МОСКВА"), QStringLiteral("москва")) == 0);
        QVERIFY(compareRuNoCase(QStringLiteral("Москва"), QStringLiteral("Москвa")) != 0); // latin a
    }

    void transactionsAndSavepoints() {
        m_db.exec(QStringLiteral("CREATE TABLE T(V INTEGER)"));
        {
            Transaction tr(m_db);
            m_db.execute(QStringLiteral("INSERT INTO T VALUES (1)"));
        } // not committed: rolled back
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 0);
        {
            Transaction tr(m_db);
            m_db.execute(QStringLiteral("INSERT INTO T VALUES (1)"));
            {
                Savepoint sp(m_db);
                m_db.execute(QStringLiteral("INSERT INTO T VALUES (2)"));
                {
                    Savepoint inner(m_db);
                    m_db.execute(QStringLiteral("INSERT INTO T VALUES (3)"));
                    inner.release();
                }
            } // outer savepoint not released: 2 and 3 undone
            tr.commitAndContinue();
            m_db.execute(QStringLiteral("INSERT INTO T VALUES (4)"));
            tr.rollback();
        }
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT group_concat(V) FROM T")).toString(),
                 QStringLiteral("1"));
        QVERIFY(!m_db.inTransaction());
    }

    void schemaHelpers() {
        m_db.exec(QStringLiteral("CREATE TABLE ProjectData(ID INTEGER PRIMARY KEY)"));
        QVERIFY(tableExists(m_db, QStringLiteral("projectdata")));
        QVERIFY(!tableExists(m_db, QStringLiteral("Parcels")));
        QVERIFY(!columnExists(m_db, QStringLiteral("ProjectData"), QStringLiteral("sAdmin")));
        addColumn(m_db, QStringLiteral("ProjectData"), QStringLiteral("sAdmin"), QStringLiteral("TEXT"));
        QVERIFY(columnExists(m_db, QStringLiteral("ProjectData"), QStringLiteral("SADMIN")));
        QVERIFY_THROWS_EXCEPTION(SqlError, addColumn(m_db, QStringLiteral("ProjectData"),
                                                     QStringLiteral("sAdmin"), QStringLiteral("TEXT")));
        QVERIFY_THROWS_EXCEPTION(SqlError, addColumn(m_db, QStringLiteral("ProjectData"),
                                                     QStringLiteral("x\" TEXT; DROP TABLE ProjectData; --"),
                                                     QStringLiteral("TEXT")));
        QVERIFY(tableExists(m_db, QStringLiteral("ProjectData")));
    }

    void statementBindsValuesAsTheyAre() {
        m_db.exec(QStringLiteral("CREATE TABLE T(S TEXT, R REAL, I INTEGER)"));
        const QString odd = QStringLiteral("O'Brien; DROP TABLE T; -- «кавычки»");
        Statement ins(m_db, QStringLiteral("INSERT INTO T VALUES (:s, :r, :i)"));
        ins.bind(QStringLiteral(":s"), odd);
        ins.bind(QStringLiteral(":r"), 0.1);
        ins.bind(QStringLiteral(":i"), QVariant());
        ins.exec();
        Statement sel(m_db, QStringLiteral("SELECT S, R, I FROM T"));
        QVERIFY(sel.step());
        QCOMPARE(sel.columnText(0), odd);
        QCOMPARE(sel.columnDouble(1), 0.1);
        QVERIFY(sel.isNull(2));
        QVERIFY(!sel.step());
    }

    void vacuumIntoWritesACompactCopy() {
        m_db.exec(QStringLiteral("CREATE TABLE T(V TEXT)"));
        m_db.execute(QStringLiteral("INSERT INTO T VALUES (?)"), {QStringLiteral("строка")});
        const QString copy = m_dir.filePath(QStringLiteral("copy.mds"));
        m_db.vacuumInto(copy);
        QVERIFY_THROWS_EXCEPTION(SqlError, m_db.vacuumInto(copy)); // never overwrites
        Connection other(copy);
        QCOMPARE(other.scalar(QStringLiteral("SELECT V FROM T")).toString(), QStringLiteral("строка"));
    }

    // While a gate holds a file, every connection opened on it (under any name) refuses each write
    // in the read-only error, a transaction before its first row, and still reads and copies the
    // file; one opened before, and any other file, write as before. A lift lets one connection
    // write and puts the refusal back; once the gate goes, new connections write again.
    void writeGateKeepsWritesOut() {
        m_db.exec(QStringLiteral("CREATE TABLE T(V INTEGER); INSERT INTO T VALUES (1)"));
        const QString path = m_db.path();
        const QString link = m_dir.filePath(QStringLiteral("link.mds"));
        QVERIFY(QFile::link(path, link));
        const auto refused = [](Connection& c, const QString& sql) {
            try {
                c.exec(sql);
            } catch (const SqlError& e) {
                return e.code() == SQLITE_READONLY;
            }
            return false;
        };
        WriteGate gate(path, WriteRefusal::ViewingAccount);
        Connection gated(link);
        QVERIFY(gated.isRefusingWrites());
        QVERIFY(refused(gated, QStringLiteral("UPDATE T SET V = 2")));
        QVERIFY(refused(gated, QStringLiteral("DELETE FROM T")));
        QVERIFY_THROWS_EXCEPTION(SqlError, Transaction(gated, Transaction::Bulk));
        QCOMPARE(gated.scalar(QStringLiteral("SELECT V FROM T")).toInt(), 1);
        const QString copy = m_dir.filePath(QStringLiteral("gated copy.mds"));
        gated.vacuumInto(copy);
        QVERIFY(gated.isRefusingWrites());
        QCOMPARE(Connection(copy).scalar(QStringLiteral("SELECT V FROM T")).toInt(), 1);

        m_db.execute(QStringLiteral("UPDATE T SET V = 3"));
        Connection other(copy);
        QVERIFY(!other.isRefusingWrites());
        other.execute(QStringLiteral("UPDATE T SET V = 4"));
        {
            const WritesLifted lifted(gated);
            gated.execute(QStringLiteral("UPDATE T SET V = 5"));
        }
        QVERIFY(refused(gated, QStringLiteral("UPDATE T SET V = 6")));
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT V FROM T")).toInt(), 5);

        gate.release();
        QVERIFY(refused(gated, QStringLiteral("UPDATE T SET V = 7")));
        Connection later(path);
        QVERIFY(!later.isRefusingWrites());
        later.execute(QStringLiteral("UPDATE T SET V = 8"));
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT V FROM T")).toInt(), 8);
    }

    // Work undone (a full disk, or a rollback of the caller's own) leaves no journal the size of
    // that work behind while another connection, as the program's own, keeps the file open: a
    // full disk gets its space back at once, not when the program ends. What was committed
    // before stays.
    void undoneWorkGivesTheJournalSpaceBack_data() {
        QTest::addColumn<bool>("diskFills");
        QTest::newRow("the disk fills") << true;
        QTest::newRow("the caller rolls back") << false;
    }
    void undoneWorkGivesTheJournalSpaceBack() {
        QFETCH(bool, diskFills);
        Connection program(m_dir.filePath(QStringLiteral("journal %1.mds").arg(QTest::currentDataTag())),
                           OpenMode::Create);
        program.exec(QStringLiteral("CREATE TABLE T(V BLOB)"));
        const QString wal = program.path() + QStringLiteral("-wal");
        Connection worker(program.path());
        // A small cache writes the pages of the open transaction into the journal as they fill;
        // a page limit stands for the disk that fills.
        worker.exec(QStringLiteral("PRAGMA cache_size = 10"));
        if (diskFills) {
            const int pages = worker.scalar(QStringLiteral("PRAGMA page_count")).toInt();
            worker.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 500));
        }
        Statement insert(worker, QStringLiteral("INSERT INTO T VALUES (randomblob(1000))"));
        {
            Transaction tr(worker);
            insert.exec();
            tr.commitAndContinue();
            try {
                for (int row = 0; row < 3000; ++row) {
                    insert.reset();
                    insert.exec();
                }
                QVERIFY(!diskFills);
                QVERIFY(QFileInfo(wal).size() > 1000 * 1000);
                tr.rollback();
            } catch (const SqlError& error) {
                QVERIFY(diskFills);
                QCOMPARE(error.code() & 0xff, SQLITE_FULL);
                QVERIFY(QFileInfo(wal).size() > 1000 * 1000);
            }
        }
        QCOMPARE(QFileInfo(wal).size(), 0);
        QCOMPARE(program.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 1);
        QCOMPARE(program.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    // A disk that fills during a transaction: the transaction is undone and the journal is cut to
    // nothing, while another connection keeps the file open and after all close, however much was
    // committed before (it waited in the journal, and cutting the journal after the rollback
    // would first copy it into the database, which the full disk no longer lets grow): before the
    // bulk transaction began, or by its own earlier batches. Nothing committed is lost.
    void fullDiskGivesItsSpaceBack_data() {
        QTest::addColumn<int>("committed"); // rows committed before the transaction
        QTest::addColumn<int>("batches");   // batches of 100 rows it commits before the disk fills
        QTest::newRow("nothing committed") << 0 << 0;
        QTest::newRow("10 rows committed") << 10 << 0;
        QTest::newRow("900 rows committed") << 900 << 0;
        QTest::newRow("its own batches committed") << 10 << 3;
    }
    void fullDiskGivesItsSpaceBack() {
        QFETCH(int, committed);
        QFETCH(int, batches);
        QTemporaryDir volume;
        const QString path = volume.filePath(QStringLiteral("full.mds"));
        const QString wal = path + QStringLiteral("-wal");
        const int kept = committed + 100 * batches;
        {
            Connection program(path, OpenMode::Create);
            program.exec(QStringLiteral("CREATE TABLE T(V BLOB)"));
            Connection worker(path);
            // A small cache writes the open transaction's pages into the journal as they fill.
            worker.exec(QStringLiteral("PRAGMA cache_size = 10"));
            Statement insert(worker, QStringLiteral("INSERT INTO T VALUES (randomblob(1000))"));
            for (int row = 0; row < committed; ++row) {
                insert.reset();
                insert.exec();
            }
            ByteBudgetVfs::Limit(volume.path(), 3 * 1000 * 1000);
            const auto unlimit = qScopeGuard([] { ByteBudgetVfs::Unlimit(); });
            try {
                Transaction tr(worker, Transaction::Bulk);
                for (int row = 0; row < 10000; ++row) {
                    insert.reset();
                    insert.exec();
                    if (row < 100 * batches && row % 100 == 99) tr.commitAndContinue();
                }
                QFAIL("the disk never filled");
            } catch (const SqlError& error) {
                QCOMPARE(error.code() & 0xff, SQLITE_FULL);
            }
            QCOMPARE(QFileInfo(wal).size(), 0);
            QCOMPARE(program.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), kept);
        }
        QVERIFY(!QFileInfo::exists(wal));
        Connection reopened(path);
        QCOMPARE(reopened.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), kept);
        QCOMPARE(reopened.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    // A short transaction costs what a plain BEGIN ... COMMIT costs: neither its start nor its
    // commit moves the journal into the database, which waits for the disk. What the commits
    // wrote waits in the journal, and the database file stays as it was until the engine's own
    // checkpoint.
    void shortTransactionsLeaveTheirWorkInTheJournal() {
        m_db.exec(QStringLiteral("CREATE TABLE T(V BLOB)"));
        m_db.releaseJournalSpace();
        const QString wal = m_db.path() + QStringLiteral("-wal");
        QCOMPARE(QFileInfo(wal).size(), 0);
        const auto content = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray database = content(m_db.path());
        QVERIFY(!database.isEmpty());
        Statement insert(m_db, QStringLiteral("INSERT INTO T VALUES (randomblob(100))"));
        for (int commit = 0; commit < 2; ++commit) {
            Transaction tr(m_db);
            insert.reset();
            insert.exec();
            tr.commit();
            QVERIFY(QFileInfo(wal).size() > 0);
        }
        QVERIFY(content(m_db.path()) == database);
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 2);
    }

    // Statements whose journal (the pages one statement changed inside a transaction, kept to undo
    // it alone) runs to megabytes: an UPDATE of every row, a CREATE INDEX after many inserts and a
    // DROP INDEX of a table that was there before, on a connection set up as the programs set it
    // up. An engine setting that keeps such journals in memory past a threshold can make each of
    // them fail as a full disk, and a failed CREATE INDEX ends its transaction.
    void largeStatementsInsideATransaction() {
        QVERIFY(EngineSetUpTaken());
        constexpr int kRows = 300000;
        const auto insertRows = [&](int from) {
            m_db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT ?1 UNION ALL SELECT i + 1 FROM n WHERE i < ?2)"
                                        " INSERT INTO P(ID, A, C) SELECT i, printf('%08d-%s', (i * 7919) % ?3,"
                                        " hex(randomblob(8))), i FROM n"),
                         {from, from + kRows - 1, kRows});
        };
        m_db.exec(QStringLiteral("CREATE TABLE P(ID INTEGER PRIMARY KEY, A TEXT, C INTEGER);"
                                 "CREATE INDEX P_C ON P(C)"));
        insertRows(1);
        {
            Transaction tr(m_db);
            m_db.execute(QStringLiteral("UPDATE P SET C = 1 WHERE ID = 1"));
            QCOMPARE(m_db.execute(QStringLiteral("UPDATE P SET C = C * 2, A = A || 'x'")), kRows);
            insertRows(kRows + 1);
            m_db.exec(QStringLiteral("CREATE INDEX P_A ON P(A)"));
            QVERIFY(m_db.inTransaction());
            tr.commit();
        }
        {
            Transaction tr(m_db);
            m_db.exec(QStringLiteral("DROP INDEX P_C"));
            tr.commit();
        }
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM P WHERE A LIKE '%x'")).toInt(), kRows);
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM P")).toInt(), 2 * kRows);
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT group_concat(name) FROM sqlite_master WHERE type = 'index'"))
                     .toString(),
                 QStringLiteral("P_A"));
        QCOMPARE(m_db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }
};

QTEST_GUILESS_MAIN(TestSqlite)
#include "tst_sqlite.moc"
