// The municipality chooser over a small database: which municipalities it lists for a code, the
// choice it keeps, and what it reports to its owner.
#include "PlotsFixture.h"

#include "common/db/Connection.h"
#include "common/dialogs/frameMO.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Region 76: "Север" has settlements in district 001 (a town and a village of it), "Юг" one in
// district 002 and one in the town 003 001, "Пустое" none.
struct MOsDatabase {
    // Declared before the connection, so it is destroyed after it: the database is closed before
    // its directory is removed.
    QTemporaryDir dir;
    db::Connection conn;
    MOsDatabase() {
        conn.open(dir.filePath(QStringLiteral("mos.mds")), db::OpenMode::Create);
        // A code reads as region, district, town and locality in groups of 2, 3, 3 and 3 digits,
        // then two more: 7600300100100 is region 76, district 003, town 001, locality 001.
        conn.exec(QStringLiteral(
            "CREATE TABLE MOs(ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT);"
            "CREATE TABLE Posels(ID INTEGER PRIMARY KEY AUTOINCREMENT, MOsID INTEGER, KLADR TEXT);"
            "INSERT INTO MOs VALUES (1, 'Север'), (2, 'Юг'), (3, 'Пустое');"
            "INSERT INTO Posels (MOsID, KLADR) VALUES (1, '7600100000100'), (1, '7600100000200'),"
            " (2, '7600200000100'), (2, '7600300100000'), (2, '7600300100100');"));
    }
};

} // namespace

class tst_frame_mo : public QObject {
    Q_OBJECT
private slots:
    void listsMunicipalitiesWithSettlementsUnderTheCode_data();
    void listsMunicipalitiesWithSettlementsUnderTheCode();
    void refillKeepsAListedChoiceSilently();
    void reportsTheUsersChoice();
    void closedConnectionListsNothing();
};

void tst_frame_mo::listsMunicipalitiesWithSettlementsUnderTheCode_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("no code") << QString() << QStringList{};
    // Groups of zeros at the end widen the code to everything beneath it. Each municipality is
    // listed once, though "Юг" has three settlements here.
    QTest::newRow("region") << "7600000000000" << QStringList{"Север", "Юг"};
    QTest::newRow("district 001") << "7600100000000" << QStringList{"Север"};
    QTest::newRow("district 003") << "7600300000000" << QStringList{"Юг"};
    QTest::newRow("town 003 001") << "7600300100000" << QStringList{"Юг"};
    QTest::newRow("one locality") << "7600100000200" << QStringList{"Север"};
    // The district has settlements, but a code with its locality filled in must match that
    // locality.
    QTest::newRow("locality without settlement") << "7600100000300" << QStringList{};
    QTest::newRow("another region") << "7700000000000" << QStringList{};
}

void tst_frame_mo::listsMunicipalitiesWithSettlementsUnderTheCode() {
    QFETCH(QString, code);
    QFETCH(QStringList, listed);
    MOsDatabase base;
    TfrmMO frame(&base.conn);
    frame.SetKLADR(code);
    QCOMPARE(itemTexts(frame.cbList), listed);
    // A combo box selects its first item by itself when it is filled, so the frame has to clear
    // that selection to report no choice.
    QCOMPARE(frame.GetMOID(), -1);
    if (!listed.isEmpty()) QCOMPARE(frame.cbList->itemData(0).toInt(), listed.first() == "Юг" ? 2 : 1);
}

// Filling the list and setting the index in code are not the user's doing, so the owner's callback
// must stay quiet throughout.
void tst_frame_mo::refillKeepsAListedChoiceSilently() {
    MOsDatabase base;
    TfrmMO frame(&base.conn);
    int fired = 0;
    frame.OnChange = [&](TfrmMO*, int) { ++fired; };
    frame.SetKLADR(QStringLiteral("7600000000000"));
    frame.cbList->setCurrentIndex(frame.cbList->findData(2));
    QCOMPARE(frame.GetMOID(), 2);

    // The choice is kept by ID and not by position: "Юг" was second in the region's list and is
    // the only entry now.
    frame.SetKLADR(QStringLiteral("7600300000000")); // "Юг" is still listed
    QCOMPARE(frame.GetMOID(), 2);
    frame.SetKLADR(QStringLiteral("7600100000000")); // it is not
    QCOMPARE(frame.GetMOID(), -1);
    QCOMPARE(fired, 0);

    // The same code does not ask the database again; FillList does.
    base.conn.exec(QStringLiteral("INSERT INTO MOs VALUES (4, 'Новое');"
                                  "INSERT INTO Posels (MOsID, KLADR) VALUES (4, '7600100000500');"));
    frame.SetKLADR(QStringLiteral("7600100000000"));
    QCOMPARE(itemTexts(frame.cbList), QStringList{"Север"});
    // The new municipality lies in district 001, the current code, so it shows up once the query
    // is really run again.
    frame.FillList();
    QCOMPARE(itemTexts(frame.cbList), (QStringList{"Север", "Новое"}));
    QCOMPARE(fired, 0);
}

// Of the five actions three are reported: the selection handler with ID 2, and Delete twice with
// -1. Moving the index in code and typing a letter add nothing.
void tst_frame_mo::reportsTheUsersChoice() {
    MOsDatabase base;
    TfrmMO frame(&base.conn);
    QList<int> reported;
    frame.OnChange = [&](TfrmMO* sender, int id) {
        QCOMPARE(sender, &frame);
        reported << id;
    };
    frame.SetKLADR(QStringLiteral("7600000000000"));
    frame.cbList->setCurrentIndex(1);
    frame.cbListSelect(1);
    QTest::keyClick(frame.cbList, Qt::Key_Delete);
    QCOMPARE(frame.GetMOID(), -1);
    QTest::keyClick(frame.cbList, Qt::Key_Delete); // nothing chosen: still reported
    QTest::keyClick(frame.cbList, Qt::Key_A);      // other keys report nothing
    QCOMPARE(reported, (QList<int>{2, -1, -1}));
}

// The connection was never opened. The code is still remembered, but the list is neither filled
// nor cleared; the item added by hand shows that.
void tst_frame_mo::closedConnectionListsNothing() {
    db::Connection closed;
    TfrmMO frame(&closed);
    frame.cbList->addItem(QStringLiteral("было"), 7);
    frame.SetKLADR(QStringLiteral("7600000000000"));
    QCOMPARE(frame.KLADR, QStringLiteral("7600000000000"));
    QCOMPARE(itemTexts(frame.cbList), QStringList{"было"}); // untouched while nothing is open
}

QTEST_MAIN(tst_frame_mo)
#include "tst_frame_mo.moc"
