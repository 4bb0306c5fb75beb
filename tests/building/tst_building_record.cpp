/*
 * Checks, by writing through the building functions and reading back with plain SQL, which record
 * values end up as NULL, as 0 or as themselves. Before each test function and each data row,
 * init() opens the database and resets the global insert counter, so a test can compare ids and
 * counts as absolute numbers. Tests take a cleared record from Record(), set members directly or
 * through SetBuildingField, pass it to InsertBuilding or UpdateBuilding, then fetch the stored
 * columns with Row(). The unset marks (-1, an empty text, a null payer, a date of 0) tie the tests
 * together: an insert completes them with defaults, while an update skips them.
 */
#include "BuildingFixture.h"

#include "building/BuildingRecord.h"
#include "building/Function.h"
#include "common/db/Connection.h"
#include "common/db/Statement.h"

#include <QDate>
#include <QTest>

// The building record of the imports and its two writes, on a copy of the template; and the SQL
// values, placeholders and rates of the building Function unit they rest on.
class TestBuildingRecord : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Kept beside the open connection so that a test can open a second, read-only connection to
    // the same file and make a write fail.
    QString m_path;
    db::Connection m_db;

    // A record ready for an import's first object.
    DB_DATA Record() {
        // The connection is set before the clearing because ClearBuildingData leaves it alone;
        // clearingKeepsTheImportsPart holds it to that.
        DB_DATA data;
        data.Connection = &m_db;
        ClearBuildingData(data);
        return data;
    }

    QVariantMap Row(qint64 id, const QStringList& columns) {
        // Column names cannot be bound, so they are joined into the SQL text and must be plain
        // names from the test itself; only the ID is bound.
        db::Statement st(m_db, "SELECT " + columns.join(", ") + " FROM Buildings WHERE ID = ?");
        st.bind(1, id);
        QVariantMap row;
        // Without a matching row the map stays empty, and value() on it then gives an invalid
        // QVariant, which also counts as null.
        if (!st.step()) return row;
        for (int c = 0; c < columns.size(); ++c)
            row.insert(columns[c], st.columnValue(c));
        return row;
    }

private Q_SLOTS:
    void init() {
        QVERIFY(m_dir.isValid());
        m_path = CopyBuildingTemplate(m_dir);
        m_db.open(m_path);
        // The counter is a global that outlives a single test; without the reset, the comparisons
        // with 0, 1 and 4 would depend on which tests ran before.
        InsertedRecordCount = 0;
    }
    void cleanup() { m_db.close(); }

    // --- SQL values ------------------------------------------------------------------------------

    void sqlValuesStoreNullForWhatWasNotRead() {
        // V has no declared type, so SQLite applies no column affinity and keeps what was bound.
        // The table is temporary and goes when cleanup() closes the connection.
        m_db.exec("CREATE TEMP TABLE T (V)");
        // The pairs sit on the borders: an empty text is NULL but one space is kept; a date below
        // 3 is NULL, 3.0 is kept, and 41414.75 loses its time of day to become 41414; a negative
        // number is NULL while 0 is a real value.
        const QList<QPair<QVariant, QVariant>> cases{
            {SQLText("O'Brien"), QString("O'Brien")}, {SQLText(""), QVariant()}, {SQLText(" "), QString(" ")},
            {SQLDate(2.9), QVariant()},              {SQLDate(3.0), 3.0},       {SQLDate(41414.75), 41414.0},
            {SQLInt(-1), QVariant()},                {SQLInt(0), 0},            {SQLFloat(-0.5), QVariant()},
            {SQLFloat(1.5), 1.5},                    {SQLBool(true), 1},        {SQLBool(false), 0},
        };
        for (const auto& [value, stored] : cases) {
            m_db.execute("DELETE FROM T");
            m_db.execute("INSERT INTO T VALUES (?)", {value});
            const QVariant read = m_db.scalar("SELECT V FROM T");
            // Nullness is compared first because a NULL and an empty text would both read as "" in
            // the text comparison below, which in turn spares the cases from matching integer and
            // floating types exactly.
            QCOMPARE(read.isNull(), stored.isNull());
            if (!stored.isNull()) QCOMPARE(read.toString(), stored.toString());
        }
    }

    // --- placeholders and rates ----------------------------------------------------------------------

    void ratesOfANewMunicipalityForEveryGroupButZero() {
        // CopyRatesToMO is handed over as a callback, so creating the municipality also fills its
        // rates.
        const int id = db::CreateMunicipality(m_db, "Город", CopyRatesToMO);
        QCOMPARE(m_db.scalar("SELECT COUNT(*) FROM Rates WHERE MOsID = ?", {id}).toInt(), 13);
        QCOMPARE(m_db.scalar("SELECT COUNT(*) FROM Rates WHERE MOsID = ? AND VRIsNo = 0", {id}).toInt(), 0);
        // The comma shows that the rates are stored as text: SQLite would have joined a number
        // with a decimal point.
        QCOMPARE(m_db.scalar("SELECT Rate || '/' || NewRate FROM Rates WHERE MOsID = ? AND VRIsNo = 13", {id}).toString(),
                 QStringLiteral("0,5/0,5"));
        // A second row for a (group, municipality) pair is refused.
        QVERIFY_THROWS_EXCEPTION(std::exception, CopyRatesToMO(id, m_db));
        // Counted without a municipality filter: the refused copy left no rows behind, and no
        // other municipality has rates here.
        QCOMPARE(m_db.scalar("SELECT COUNT(*) FROM Rates").toInt(), 13);
    }

    void placeholdersAreMadeOnceAndFoundAgain() {
        // The Find functions only look, giving -1 or an empty text when there is no placeholder;
        // the Get functions create it on the first call and return the same one afterwards.
        QCOMPARE(FindUnspecifiedMO(m_db), -1);
        const int mo = GetUnspecifiedMO(m_db);
        QVERIFY(mo > 0);
        QCOMPARE(GetUnspecifiedMO(m_db), mo);
        QCOMPARE(m_db.scalar("SELECT Name FROM MOs WHERE ID = ?", {mo}).toString(), QStringLiteral("<Не указано>"));
        // The placeholder municipality gets the same 13 rates as one created by name.
        QCOMPARE(m_db.scalar("SELECT COUNT(*) FROM Rates WHERE MOsID = ?", {mo}).toInt(), 13);

        QCOMPARE(FindUnspecifiedPosel(m_db, "50"), QString());
        // The region passed in, 50, forms the start of the settlement's key, and the settlement is
        // tied to the municipality given as mo.
        QCOMPARE(GetUnspecifiedPosel(m_db, mo, "50"), QStringLiteral("5000000000011"));
        QCOMPARE(GetUnspecifiedPosel(m_db, mo, "50"), QStringLiteral("5000000000011"));
        QCOMPARE(FindUnspecifiedPosel(m_db, "50"), QStringLiteral("5000000000011"));
        QCOMPARE(m_db.scalar("SELECT COUNT(*) FROM Posels").toInt(), 1);
        QCOMPARE(m_db.scalar("SELECT MOsID FROM Posels").toInt(), mo);
    }

    // --- the record ----------------------------------------------------------------------------------

    void setFieldConvertsByColumn_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("column"); // the member read back after an insert ("" none)
        // An invalid QVariant here means that the column must read NULL.
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("text") << "BuildingName" << QVariant("Склад") << true << "BuildingName" << QVariant("Склад");
        QTest::newRow("number as text") << "Area" << QVariant("12.5") << true << "Area" << QVariant(12.5);
        // The refused text leaves Area unset, and the insert then completes it to 0, hence a
        // stored 0 and not NULL.
        QTest::newRow("not a number") << "Area" << QVariant("abc") << false << "Area" << QVariant(0.0);
        QTest::newRow("whole number") << "YearBuilt" << QVariant(1975) << true << "YearBuilt" << QVariant(1975);
        // Dates are held as day numbers counted from 30.12.1899, so 20.05.2013 becomes 41414.
        QTest::newRow("date") << "DocDateXML" << QVariant(QDate(2013, 5, 20)) << true << "DocDateXML"
                              << QVariant(41414.0);
        QTest::newRow("day number") << "DateSaveXML" << QVariant(41414.0) << true << "DateSaveXML" << QVariant(41414.0);
        // A date column takes a QDate or a day number; a written-out date is refused and the
        // column stays NULL.
        QTest::newRow("date as text") << "DateSaveXML" << QVariant("20.05.2013") << false << "DateSaveXML" << QVariant();
        QTest::newRow("payer") << "Payer" << QVariant(false) << true << "Payer" << QVariant(0);
        // Names match by exact letter case. One that matches nothing is ignored and still returns
        // true, so a true result does not prove that a member was set.
        QTest::newRow("lower-case name") << "cadastralno" << QVariant("x") << true << "" << QVariant();
        // The call reports success, yet the column reads NULL after the insert.
        QTest::newRow("sub-group") << "PodgrNo" << QVariant(101) << true << "PodgrNo" << QVariant();
        QTest::newRow("unknown name") << "Colour" << QVariant("red") << true << "" << QVariant();
    }
    void setFieldConvertsByColumn() {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        QFETCH(bool, ok);
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        DB_DATA data = Record();
        data.CadastralNo = "50:01:0000001:0001";
        QCOMPARE(SetBuildingField(data, name, value), ok);
        // The insert runs even after a refused conversion: a bad value costs its own field, not
        // the whole record.
        QVERIFY(InsertBuilding(data));
        if (column.isEmpty()) {
            QCOMPARE(data.CadastralNo, QStringLiteral("50:01:0000001:0001"));
            return;
        }
        const QVariant read = Row(m_db.lastInsertId(), {column}).value(column);
        QCOMPARE(read.isNull(), stored.isNull());
        if (!stored.isNull()) QCOMPARE(read.toString(), stored.toString());
    }

    // An import keeps one record for its run: each object after the first is inserted too, with
    // its own values whatever the object before held (a value set, unset, the same again).
    void oneRecordInsertsRowAfterRow() {
        struct Object {
            const char* number;
            double area;      // -1: unset
            const char* name; // empty: unset
            int group;        // -1: unset
            QVariant payer;
            double exported; // 0: unset
        };
        // Set, unset, set again to the same values, then different ones: a value carried over from
        // the object before would show in the second row, and one wrongly skipped as unchanged in
        // the third. In the fourth, -0.0 is not below 0 and so is no unset mark, and 3 is the
        // lowest date that is stored.
        const Object objects[] = {
            {"50:01:0000001:0001", 10.5, "Дом", 2, false, 45000.25},
            {"50:01:0000001:0002", -1, "", -1, QVariant(), 0},
            {"50:01:0000001:0003", 10.5, "Дом", 2, false, 45000.25},
            {"50:01:0000001:0004", -0.0, "Склад", 3, true, 3},
        };
        DB_DATA data = Record();
        QList<qint64> ids;
        for (const Object& object : objects) {
            // Needed before each object because InsertBuilding writes its defaults into the
            // record; uncleared, the members not assigned below would carry over.
            ClearBuildingData(data);
            data.CadastralNo = QString::fromLatin1(object.number);
            data.Area = object.area;
            data.BuildingName = QString::fromUtf8(object.name);
            data.VRIsNo = object.group;
            data.Payer = object.payer;
            data.DateSaveXML = object.exported;
            QVERIFY2(InsertBuilding(data), qPrintable(data.LastError));
            // Taken straight after its insert, since the connection remembers only the latest id.
            ids << m_db.lastInsertId();
        }
        QCOMPARE(InsertedRecordCount, 4);
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(DISTINCT CadastralNo) FROM Buildings")).toInt(), 4);
        const QStringList columns{"CadastralNo", "Area", "BuildingName", "VRIsNo", "Payer", "DateSaveXML"};
        // Worked out from the objects above: the date 45000.25 loses its quarter day, an unset
        // area becomes 0, an unset payer becomes 1, and an unset name, group or date becomes NULL.
        const QList<QVariantList> expected{
            {"50:01:0000001:0001", 10.5, "Дом", 2, 0, 45000.0},
            {"50:01:0000001:0002", 0.0, QVariant(), QVariant(), 1, QVariant()},
            {"50:01:0000001:0003", 10.5, "Дом", 2, 0, 45000.0},
            {"50:01:0000001:0004", 0.0, "Склад", 3, 1, 3.0},
        };
        for (qsizetype i = 0; i < ids.size(); ++i) {
            const QVariantMap row = Row(ids[i], columns);
            for (qsizetype c = 0; c < columns.size(); ++c) {
                const QVariant want = expected[i][c];
                const QVariant read = row.value(columns[c]);
                QVERIFY2(read.isNull() == want.isNull() && (want.isNull() || read.toString() == want.toString()),
                         qPrintable(QStringLiteral("row %1 %2: %3").arg(i + 1).arg(columns[c], read.toString())));
            }
        }
    }

    // A record with only its number set: NULL texts, kind, group and sub-group and dates, 0 for
    // every other number, a payer; the record itself is completed the same way.
    void insertOfANearlyEmptyRecord() {
        DB_DATA data = Record();
        data.CadastralNo = "50:01:0000001:0001";
        QVERIFY(InsertBuilding(data));
        QCOMPARE(InsertedRecordCount, 1);
        const QStringList nulls{"CadastralNo2", "CadastralBlock", "ObjectTypeID", "VRIsNo", "PodgrNo", "BuildingName",
                                "KLADR", "Note", "DateSaveXML", "DocDateXML", "DocNameXML"};
        // Unset numbers in these columns are completed to 0, unlike the kind, group and sub-group
        // above, which stay NULL.
        const QStringList zeros{"Area", "YearBuilt", "YearUsed", "DegreeReadiness", "SCCost", "Cost", "NewSCCost",
                                "NewCost", "Rate", "NewRate", "Deduction"};
        const QVariantMap row = Row(m_db.lastInsertId(), nulls + zeros + QStringList{"Payer", "CadastralNo"});
        for (const QString& column : nulls)
            QVERIFY2(row.value(column).isNull(), qPrintable(column));
        for (const QString& column : zeros)
            QVERIFY2(!row.value(column).isNull() && row.value(column).toDouble() == 0, qPrintable(column));
        QCOMPARE(row.value("Payer").toInt(), 1);
        QCOMPARE(row.value("CadastralNo").toString(), QStringLiteral("50:01:0000001:0001"));
        // InsertBuilding changes the caller's record: Area goes from -1 to 0 and Payer from null
        // to true, while VRIsNo keeps its -1. Passed on to UpdateBuilding without clearing, such a
        // record would count these defaults as set values.
        QCOMPARE(data.Area, 0.0);
        QCOMPARE(data.YearBuilt, 0);
        QCOMPARE(data.Deduction, 0.0);
        QCOMPARE(data.Payer, QVariant(true));
        QCOMPARE(data.VRIsNo, -1);
    }

    // Texts are cut to their columns and kept as typed, apostrophes included; the record's
    // municipality is not a column.
    void insertCutsTextsToTheirColumns() {
        DB_DATA data = Record();
        data.CadastralNo = "50:01:0000001:0001";
        data.BuildingName = QString(200, u'д');
        data.Assignation = "Дом О'Нила";
        data.PostalCode = "1234567";
        // The house sign takes two UTF-16 units, making 31 in all. A cut after 30 units would keep
        // half of the pair, so the whole sign has to go and 29 digits remain.
        data.Dom = QString(29, u'1') + QString::fromUcs4(U"\U0001F3E0");
        // The municipality's members are filled in to show that they do not disturb the insert.
        data.MOsName = "Город";
        data.MOsID = 7;
        QVERIFY(InsertBuilding(data));
        const QVariantMap row = Row(m_db.lastInsertId(), {"BuildingName", "Assignation", "PostalCode", "Dom"});
        QCOMPARE(row.value("BuildingName").toString(), QString(160, u'д'));
        QCOMPARE(row.value("Assignation").toString(), QStringLiteral("Дом О'Нила"));
        QCOMPARE(row.value("PostalCode").toString(), QStringLiteral("123456"));
        QCOMPARE(row.value("Dom").toString(), QString(29, u'1')); // no half of a character
    }

    void failingInsertCountsNothing() {
        // A read-only connection makes the INSERT itself fail, while m_db can still count the rows
        // of the same file.
        db::Connection readOnly(m_path, db::OpenMode::ReadOnly);
        DB_DATA data = Record();
        data.Connection = &readOnly;
        data.CadastralNo = "50:01:0000001:0001";
        QVERIFY(!InsertBuilding(data));
        // The counter may rise only after a successful insert.
        QCOMPARE(InsertedRecordCount, 0);
        QVERIFY(!data.LastError.isEmpty());
        QCOMPARE(m_db.scalar("SELECT COUNT(*) FROM Buildings").toInt(), 0);
    }

    // An update writes the members that are set and nothing else; the cadastral numbers stay.
    void updateWritesOnlyWhatIsSet_data() {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("stored"); // invalid: the column keeps its value
        // 0 is a value and gets written; only a negative number, as in the next row, means unset.
        // For dates the border is 3, and for texts it is the empty text.
        QTest::newRow("area 0") << "Area" << QVariant(0.0) << QVariant(0.0);
        QTest::newRow("area -1") << "Area" << QVariant(-1.0) << QVariant();
        QTest::newRow("export date") << "DocDateXML" << QVariant(41414.0) << QVariant(41414.0);
        QTest::newRow("date below 3") << "DocDateXML" << QVariant(2.0) << QVariant();
        QTest::newRow("not a payer") << "Payer" << QVariant(false) << QVariant(0);
        QTest::newRow("empty note") << "Note" << QVariant("") << QVariant();
        QTest::newRow("new number") << "CadastralNo" << QVariant("50:01:0000001:0009") << QVariant();
        QTest::newRow("long note cut") << "Note" << QVariant(QString(170, u'н')) << QVariant(QString(160, u'н'));
    }
    void updateWritesOnlyWhatIsSet() {
        QFETCH(QString, member);
        QFETCH(QVariant, value);
        QFETCH(QVariant, stored);
        // All six columns start with a value, so a stray write of a default or a NULL shows up.
        // Plain SQL is used so that InsertedRecordCount stays 0.
        m_db.exec("INSERT INTO Buildings (CadastralNo, CadastralNo2, Area, DocDateXML, Payer, Note) "
                  "VALUES ('50:01:0000001:0001', '50:1:1:1', 12.5, 40000, 1, 'прежнее')");
        const qint64 id = m_db.lastInsertId();
        const QStringList columns{"CadastralNo", "CadastralNo2", "Area", "DocDateXML", "Payer", "Note"};
        const QVariantMap before = Row(id, columns);

        DB_DATA data = Record();
        // The update finds its row by this ID, which ClearBuildingData does not set.
        data.ID = int(id);
        QVERIFY(SetBuildingField(data, member, value));
        // Copied after the field is set and before the update, to show that UpdateBuilding, unlike
        // InsertBuilding, fills in no defaults.
        const DB_DATA kept = data;
        QVERIFY(UpdateBuilding(data));
        QCOMPARE(InsertedRecordCount, 0);
        QCOMPARE(data.Area, kept.Area); // nothing completed
        QCOMPARE(data.Payer, kept.Payer);

        QVariantMap expected = before;
        // At most one column may differ from the row as it was; where stored is invalid, the whole
        // row must be unchanged.
        if (stored.isValid()) expected[member] = stored;
        const QVariantMap after = Row(id, columns);
        for (const QString& column : columns)
            QVERIFY2(after.value(column).toString() == expected.value(column).toString(), qPrintable(column));
    }

    void updateOfNothingRunsNothing() {
        db::Connection readOnly(m_path, db::OpenMode::ReadOnly);
        DB_DATA data = Record();
        data.Connection = &readOnly;
        data.ID = 1;
        // With only the ID given there is nothing to write, so the call succeeds even on a
        // read-only connection. Setting Area afterwards makes it fail, which proves that this
        // connection does refuse writes.
        QVERIFY(UpdateBuilding(data));
        data.Area = 5;
        QVERIFY(!UpdateBuilding(data));
        QVERIFY(!data.LastError.isEmpty());
    }

    // The import's part of the record survives its clearing.
    void clearingKeepsTheImportsPart() {
        DB_DATA data = Record();
        data.DefaultKLADR = "5000000000011";
        data.UnspecifiedMOID = 4;
        data.ID = 9;
        data.KLADR = "5000000100000";
        data.Payer = true;
        data.DateSaveXML = 41414;
        ClearBuildingData(data);
        QCOMPARE(data.DefaultKLADR, QStringLiteral("5000000000011"));
        QCOMPARE(data.UnspecifiedMOID, 4);
        // The row's ID outlives the clearing too, so a record reused for updates needs a new ID
        // for each row.
        QCOMPARE(data.ID, 9);
        QCOMPARE(data.Connection, &m_db);
        QVERIFY(data.KLADR.isEmpty());
        QVERIFY(data.Payer.isNull());
        // An unset date is 0, whereas unset numbers such as Area and ObjectTypeID are -1.
        QCOMPARE(data.DateSaveXML, 0.0);
        QCOMPARE(data.Area, -1.0);
        QCOMPARE(data.ObjectTypeID, -1);
    }
};

// Supplies main() and runs the private slots as tests. The .moc include after it is needed because
// the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestBuildingRecord)
#include "tst_building_record.moc"
