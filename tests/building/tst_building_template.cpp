#include "common/db/Connection.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The building template a new project database is copied from.
class TestBuildingTemplate : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    db::Connection m_db;

    int Count(const QString& sql, const QVariantList& params = {}) { return m_db.scalar(sql, params).toInt(); }

    QList<QVariantList> Rows(const QString& sql, int columns) {
        db::Statement query(m_db, sql);
        QList<QVariantList> rows;
        while (query.step()) {
            QVariantList row;
            for (int column = 0; column < columns; ++column)
                row << query.columnValue(column);
            rows << row;
        }
        return rows;
    }

    // A municipality with a rate row for every group above 0, as a new municipality gets them.
    qint64 AddMunicipality(const QString& name) {
        m_db.execute(QStringLiteral("INSERT INTO MOs (Name) VALUES (?)"), {name});
        const qint64 id = m_db.lastInsertId();
        m_db.execute(QStringLiteral("INSERT INTO Rates (VRIsNo, MOsID, Rate, NewRate) "
                                    "SELECT \"No\", ?, Rate, NewRate FROM VRIs WHERE \"No\" > 0"),
                     {id});
        return id;
    }

private Q_SLOTS:
    void init() {
        // A copy, as the new-database command makes one.
        const QString copy = m_folder.filePath(QStringLiteral("project.oks"));
        QFile::remove(copy);
        QVERIFY(QFile::copy(QStringLiteral(BUILDING_TEMPLATE_DB), copy));
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        m_db.open(copy);
    }
    void cleanup() { m_db.close(); }

    void oneSettingsRowWithTheInitialFormatsAndAccount() {
        QCOMPARE(Count(QStringLiteral("SELECT COUNT(*) FROM ProjectData")), 1);
        const auto row = Rows(QStringLiteral("SELECT XMLDateFmt, LenCost, LenSCCost, LenRate, LenSbor, sAdmin, "
                                             "sUser FROM ProjectData"),
                              7)
                             .first();
        QCOMPARE(row, (QVariantList{QStringLiteral("ГГГГ-ММ-ДД"), 4, 4, 2, 0, QStringLiteral("chief"),
                                    QString()}));
    }

    // The groups 0 to 13, each with a maximum rate of the Tax Code (0.1 %, 0.5 % or 2 %),
    // planned equal to current; the dwelling group is at the lowest rate.
    void functionalGroupsWithTheirMaximumRates() {
        const auto groups = Rows(QStringLiteral("SELECT \"No\", Name, Rate, NewRate FROM VRIs ORDER BY \"No\""), 4);
        QCOMPARE(groups.size(), 14);
        for (int no = 0; no < groups.size(); ++no) {
            const auto& group = groups[no];
            QCOMPARE(group[0].toInt(), no);
            QVERIFY2(!group[1].toString().isEmpty(), qPrintable(QString::number(no)));
            QVERIFY2(QList<double>({0.1, 0.5, 2.0}).contains(group[2].toDouble()), qPrintable(QString::number(no)));
            QCOMPARE(group[3].toDouble(), group[2].toDouble());
        }
        QCOMPARE(groups[1][2].toDouble(), 0.1);
        QCOMPARE(Count(QStringLiteral("SELECT COUNT(*) FROM Podgrups")), 0);
    }

    // The kinds the program assigns to objects all have a name the objects grid can look up.
    void objectKindsTheProgramAssigns() {
        for (const int kind : {3, 4, 5, 8, 9}) {
            const QString name =
                m_db.scalar(QStringLiteral("SELECT ObjectTypeName FROM ObjectTypes WHERE ID = ?"), {kind}).toString();
            QVERIFY2(!name.isEmpty() && name.size() <= 36, qPrintable(QString::number(kind)));
        }
    }

    // An object reaches its municipality's rate text through its settlement and group; an object
    // of an unknown settlement reaches none.
    void objectFindsItsRateThroughSettlementAndGroup() {
        const qint64 town = AddMunicipality(QStringLiteral("Город"));
        m_db.execute(QStringLiteral("UPDATE Rates SET Rate = 'КС: 0-300000:0.1;300000-:0.3' WHERE MOsID = ? "
                                    "AND VRIsNo = 1"),
                     {town});
        m_db.execute(QStringLiteral("INSERT INTO Posels (MOsID, KLADR) VALUES (?, '7601300000100')"), {town});
        m_db.execute(QStringLiteral("INSERT INTO Buildings (CadastralNo, VRIsNo, KLADR, Payer) VALUES "
                                    "('76:01:0000001:0001', 1, '7601300000100', 1), "
                                    "('76:01:0000001:0002', 1, '7601300000999', 1)"));
        const auto rates = Rows(QStringLiteral("SELECT b.CadastralNo, r.Rate FROM Buildings b "
                                               "LEFT JOIN Posels p ON p.KLADR = b.KLADR "
                                               "LEFT JOIN Rates r ON r.MOsID = p.MOsID AND r.VRIsNo = b.VRIsNo "
                                               "ORDER BY b.ID"),
                                2);
        QCOMPARE(rates[0][1].toString(), QStringLiteral("КС: 0-300000:0.1;300000-:0.3"));
        QVERIFY(rates[1][1].isNull());
    }

    // One rate row per municipality and group, one settlement per code; a municipality's rate
    // rows go with it and nobody else's do.
    void keysAndDependentRates() {
        const qint64 first = AddMunicipality(QStringLiteral("Первое"));
        const qint64 second = AddMunicipality(QStringLiteral("Второе"));
        QCOMPARE(Count(QStringLiteral("SELECT COUNT(*) FROM Rates WHERE VRIsNo = 0")), 0);
        QVERIFY_THROWS_EXCEPTION(
            db::SqlError, m_db.execute(QStringLiteral("INSERT INTO Rates (VRIsNo, MOsID) VALUES (1, ?)"), {first}));
        m_db.execute(QStringLiteral("INSERT INTO Posels (MOsID, KLADR) VALUES (?, '7601300000100')"), {first});
        QVERIFY_THROWS_EXCEPTION(
            db::SqlError,
            m_db.execute(QStringLiteral("INSERT INTO Posels (MOsID, KLADR) VALUES (?, '7601300000100')"), {second}));

        m_db.execute(QStringLiteral("DELETE FROM MOs WHERE ID = ?"), {first});
        QCOMPARE(Count(QStringLiteral("SELECT COUNT(*) FROM Rates WHERE MOsID = ?"), {first}), 0);
        QCOMPARE(Count(QStringLiteral("SELECT COUNT(*) FROM Rates WHERE MOsID = ?"), {second}), 13);
        // Ids are never reused, so a new municipality never inherits old rows.
        QVERIFY(AddMunicipality(QStringLiteral("Третье")) > second);
    }
};

QTEST_MAIN(TestBuildingTemplate)
#include "tst_building_template.moc"
