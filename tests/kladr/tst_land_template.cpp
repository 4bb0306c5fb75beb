#include "common/db/Connection.h"
#include "common/db/Statement.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The land template a new project database is copied from.
class TestLandTemplate : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    db::Connection db_;

    int Count(const QString& sql, const QVariantList& params = {}) { return db_.scalar(sql, params).toInt(); }

private Q_SLOTS:
    void init() {
        // A copy, as the new-database command makes one.
        const QString copy = folder_.filePath(QStringLiteral("project.mds"));
        QFile::remove(copy);
        QVERIFY(QFile::copy(QStringLiteral(LAND_TEMPLATE_DB), copy));
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        db_.open(copy);
    }
    void cleanup() { db_.close(); }

    // A new project starts with one settings row holding the initial date picture and decimals.
    // (That the program's queries find every table and column is shown by opening a copy in the
    // land data module's tests.)
    void oneSettingsRowWithTheInitialFormats() {
        QCOMPARE(Count(QStringLiteral("SELECT COUNT(*) FROM ProjectData")), 1);
        db::Statement row(
            db_, QStringLiteral("SELECT XMLDateFmt, LenCost, LenSCCost, LenRate, LenSbor FROM ProjectData"));
        QVERIFY(row.step());
        QCOMPARE(row.columnText(0), QStringLiteral("ГГГГ-ММ-ДД"));
        QCOMPARE(QList<int>({row.columnInt(1), row.columnInt(2), row.columnInt(3), row.columnInt(4)}),
                 QList<int>({4, 4, 2, 0}));
    }

    // Each category has its use kinds numbered from 0 (the category itself) up to its highest
    // segment, and no further; the maximum rates are the Tax Code's.
    void useKindsCoverEverySegmentOfEachCategory() {
        const int highest[] = {6, 3, 17, 6, 2, 1, 6, 1, 1};
        QCOMPARE(Count(QStringLiteral("SELECT COUNT(*) FROM Categories")), 9);
        for (int category = 1; category <= 9; ++category) {
            db::Statement kinds(
                db_, QStringLiteral("SELECT \"No\" FROM VRIs WHERE CategoryID = ? ORDER BY \"No\""));
            kinds.bind(1, category);
            QList<int> numbers, expected;
            while (kinds.step())
                numbers << kinds.columnInt(0);
            for (int no = 0; no <= highest[category - 1]; ++no)
                expected << no;
            QCOMPARE(numbers, expected);
        }
        QCOMPARE(Count(QStringLiteral(
                     "SELECT COUNT(*) FROM VRIs WHERE Rate NOT IN (0.3, 1.5) OR NewRate <> Rate")),
                 0);
        QCOMPARE(
            Count(QStringLiteral("SELECT COUNT(*) FROM VRIs WHERE CategoryID IN (1, 2) AND Rate <> 0.3")), 0);
        // The import's fallback use kind of an unknown category.
        QCOMPARE(Count(QStringLiteral("SELECT COUNT(*) FROM VRIs WHERE ID = 60 AND \"No\" = 0")), 1);
    }

    void deletingParentsRemovesDependents() {
        db_.execute(QStringLiteral("INSERT INTO MOs (Name) VALUES ('Первое'), ('Второе')"));
        db_.execute(QStringLiteral("INSERT INTO Posels (MOsID, KLADR) VALUES (1, '7601300000100'), "
                                   "(1, '7601300000200'), (2, '7601400000200')"));
        db_.execute(
            QStringLiteral("INSERT INTO Parcels (CadastralNo, PoselsID) VALUES ('a', 1), ('b', 2), ('c', 3), "
                           "('d', 0)"));
        db_.execute(QStringLiteral("DELETE FROM Posels WHERE ID = 2"));
        QCOMPARE(Count(QStringLiteral("SELECT COUNT(*) FROM Parcels WHERE PoselsID = 2")), 0);
        db_.execute(QStringLiteral("DELETE FROM MOs WHERE ID = 1"));
        QCOMPARE(Count(QStringLiteral("SELECT COUNT(*) FROM Posels")), 1);
        db::Statement left(db_, QStringLiteral("SELECT CadastralNo FROM Parcels ORDER BY ID"));
        QStringList numbers;
        while (left.step())
            numbers << left.columnText(0);
        QCOMPARE(numbers, (QStringList{"c", "d"}));
        // Ids are never reused.
        db_.execute(QStringLiteral("INSERT INTO MOs (Name) VALUES ('Третье')"));
        QCOMPARE(db_.lastInsertId(), 3);
    }
};

QTEST_MAIN(TestLandTemplate)
#include "tst_land_template.moc"
