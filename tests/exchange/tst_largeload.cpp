// The large-load rule of the list imports: a list found large has the table's secondary indexes
// set aside while it is written and built again before the commit (a table that keeps them for a
// list in order keeps them until the order breaks); the unique indexes stay; a small list, or one
// small against the table, keeps them all.
#include "common/core/CadastralNo.h"
#include "common/db/Connection.h"
#include "common/db/Statement.h"
#include "common/db/Transaction.h"
#include "common/exchange/LargeLoad.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

Q_DECLARE_METATYPE(TLargeLoad::Indexes)

class TestLargeLoad : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    db::Connection m_db;

    QStringList Indexes() {
        db::Statement st(m_db, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' "
                                              "AND tbl_name = 'Plots' ORDER BY name"));
        QStringList all;
        while (st.step())
            all << st.columnText(0) + u' ' + st.columnText(1);
        return all;
    }

private Q_SLOTS:
    void init() {
        m_db.open(m_dir.filePath(QStringLiteral("%1.mds").arg(QTest::currentDataTag())),
                  db::OpenMode::Create);
        m_db.exec(
            QStringLiteral("CREATE TABLE Plots(ID INTEGER PRIMARY KEY, No TEXT UNIQUE, Name TEXT, Area REAL);"
                           "CREATE INDEX Plots_Name ON Plots(Name);"
                           "CREATE UNIQUE INDEX Plots_NameArea ON Plots(Name, Area);"
                           "CREATE INDEX Plots_Area ON Plots(Area)"));
    }
    void cleanup() { m_db.close(); }

    // objectsRead / readShare estimates the list's size once 1000 objects are noted.
    void indexesSetAsideForALargeList_data() {
        QTest::addColumn<int>("tableRows");
        QTest::addColumn<double>("readShare");
        QTest::addColumn<TLargeLoad::Indexes>("rule");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<bool>("large");
        QTest::addColumn<bool>("setAside");
        using enum TLargeLoad::Indexes;
        // 100 000 expected in an empty table.
        QTest::newRow("large, in order") << 0 << 0.01 << Deferred << false << true << true;
        QTest::newRow("large, out of order") << 0 << 0.01 << Deferred << true << true << true;
        QTest::newRow("large, smaller table") << 200 << 0.02 << Deferred << false << true << true; // 50 000
        QTest::newRow("kept when ordered, in order")
            << 0 << 0.01 << KeptWhenOrdered << false << true << false;
        QTest::newRow("kept when ordered, out of order")
            << 0 << 0.01 << KeptWhenOrdered << true << true << true;
        QTest::newRow("small list") << 0 << 0.05 << Deferred << false << false << false; // 20 000
        QTest::newRow("list smaller than the table") << 150000 << 0.01 << Deferred << false << false << false;
    }
    void indexesSetAsideForALargeList() {
        QFETCH(int, tableRows);
        QFETCH(double, readShare);
        QFETCH(TLargeLoad::Indexes, rule);
        QFETCH(bool, descending);
        QFETCH(bool, large);
        QFETCH(bool, setAside);
        m_db.execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO Plots(No, Name, Area) SELECT 'n' || i, 'a', i FROM n"),
            {tableRows});
        const QStringList before = Indexes();
        QCOMPARE(before.size(), 4); // the unique number's own index included

        db::Transaction transaction(m_db);
        TLargeLoad load(m_db, QStringLiteral("Plots"), rule);
        constexpr int kNoted = 2000;
        int estimates = 0;
        const auto note = [&](int i) {
            const CadastralNumber number{76, 9, 9, descending ? kNoted - i : i};
            if (load.Note(number, i, readShare * i / 1000)) ++estimates;
        };
        for (int i = 1; i < 1000; ++i)
            note(i);
        QCOMPARE(Indexes(), before); // not estimated yet
        QCOMPARE(load.ExpectedObjects(), 0);
        for (int i = 1000; i <= kNoted; ++i)
            note(i);
        // The size is estimated once, from the share of the file the first thousand objects took.
        QCOMPARE(estimates, 1);
        QCOMPARE(load.ExpectedObjects(), qint64(std::llround(1000 / readShare)));
        QCOMPARE(load.IsLarge(), large);
        if (setAside) {
            // The unique indexes still check every row written.
            QCOMPARE(Indexes().size(), 2);
            QCOMPARE(Indexes().filter(QStringLiteral("Plots_NameArea")).size(), 1);
            m_db.execute(QStringLiteral("INSERT INTO Plots(No, Name, Area) VALUES ('u1', 'b', 5)"));
            QVERIFY_THROWS_EXCEPTION(
                std::exception,
                m_db.execute(QStringLiteral("INSERT INTO Plots(No, Name, Area) VALUES ('u2', 'b', 5)")));
        } else {
            QCOMPARE(Indexes(), before);
        }
        m_db.execute(QStringLiteral("INSERT INTO Plots(No, Name, Area) VALUES ('new', 'b', -1)"));
        load.Finish();
        transaction.commit();
        QCOMPARE(Indexes(), before);
        QCOMPARE(
            m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Plots INDEXED BY Plots_Area WHERE Area < 0"))
                .toInt(),
            1);
        QCOMPARE(m_db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    // A load that fails is rolled back with its transaction: the indexes set aside come back.
    void rollbackBringsTheIndexesBack() {
        const QStringList before = Indexes();
        {
            db::Transaction transaction(m_db);
            TLargeLoad load(m_db, QStringLiteral("Plots"));
            for (int i = 1; i <= 1000; ++i)
                load.Note(CadastralNumber{76, 9, 9, i}, i, 0.001 * i / 1000);
            QVERIFY(load.IsLarge());
            QCOMPARE(Indexes().size(), 2);
            m_db.execute(QStringLiteral("INSERT INTO Plots(No, Name) VALUES ('x', 'b')"));
        }
        QCOMPARE(Indexes(), before);
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Plots")).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestLargeLoad)
#include "tst_largeload.moc"
