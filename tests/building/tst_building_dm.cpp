/*
 * Drives the building data module against a project database copied from a template, posting rows
 * through its datasets and then reading the tables back over a second connection. The init slot
 * builds a new module and database copy before each test function or data row, and cleanup tears
 * them down. A typical case writes its starting rows with Db(), calls Connect() so that the module
 * opens the same file, edits a dataset, and compares the outcome, the messages shown and the
 * stored values. Global state such as the rates totals and the current account is shared with the
 * module, so init resets it.
 */
#include "BuildingFixture.h"

#include "building/DataMode.h"
#include "building/Function.h"
#include "common/dialogs/DatabaseMainWindow.h"
#include "common/db/Connection.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/dialogs/DatabaseSession.h"
#include "common/grid/VantDBGrid.h"
#include "common/kladr/KladrTree.h"
#include "common/ui/AppMessageBox.h"
#include "tests/fixtures/AdministratorSession.h"

#include <QTest>

// The building data module on a project database made from the template: its datasets, the
// checks and writes of a posted row, and the values it shows.
class TestBuildingDataModule : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Replaced by init for each run, so no dataset, edit state or ValidationFailed flag carries
    // over from one case to the next.
    std::unique_ptr<Tdm> m_dm;
    QString m_path;
    db::Connection m_setUp; // the test's own connection: rows written before and beside the module's

    // Callers pass this connection to the db helpers and to Statement; it is opened in init and
    // closed in cleanup, so it is usable only inside a test function.
    db::Connection& Db() { return m_setUp; }
    // Reads through the test's own connection, so a value found here has reached the database and
    // is not just sitting in a dataset's edit buffer.
    QVariant Scalar(const QString& sql, const QVariantList& params = {}) { return Db().scalar(sql, params); }

    // Opens the database as the program does, after the test has written its rows.
    void Connect() { QVERIFY(m_dm->OpenDatabase(m_path, true)); }

    // Region 50 with one municipality "Город" holding the settlement 5000000100000.
    int AddMunicipalityAndSettlement() {
        // The project's code and the settlement's code both start with 50, so the settlement lies
        // in the project's region. The callers run this before Connect(), so the module opens with
        // the region already set.
        Db().execute(QStringLiteral("UPDATE ProjectData SET KLADR = '5000000000000'"));
        // CopyRatesToMO is handed over as the step that fills the new municipality's rates. The
        // rates tests rely on this when they find 13 rows for the returned ID.
        const int mo = db::CreateMunicipality(Db(), QStringLiteral("Город"), CopyRatesToMO);
        Db().execute(QStringLiteral("INSERT INTO Posels (MOsID, KLADR) VALUES (?, '5000000100000')"), {mo});
        // The ID is returned because the tests bind it in their own inserts and queries.
        return mo;
    }

    // An object row being inserted, with the values a valid row needs.
    void StartObject(const QString& number, const QVariant& group, const QString& kladr) {
        // The row is left in insert state and not posted, so the caller decides when the checks
        // run. A null QString is turned into a null QVariant, while a blank text such as "   " is
        // set as typed; this lets the tests tell a missing value from a blank one.
        m_dm->adsBuildings->append();
        m_dm->adsBuildings->fieldByName("CadastralNo2")->setValue(number.isNull() ? QVariant() : QVariant(number));
        m_dm->adsBuildings->fieldByName("VRIsNo")->setValue(group);
        m_dm->adsBuildings->fieldByName("KLADR")->setValue(kladr.isNull() ? QVariant() : QVariant(kladr));
    }

private Q_SLOTS:
    // Qt Test calls this before each test function, and for data-driven tests before each data
    // row, so every row starts from an unmodified template copy.
    void init() {
        QVERIFY(m_dir.isValid());
        m_path = CopyBuildingTemplate(m_dir);
        // Keeps the program's settings inside the temporary directory, away from those of the user
        // running the tests. It is done before the module is constructed.
        SetProgramSettingsFile(m_dir.filePath("settings.ini"));
        m_dm = std::make_unique<Tdm>();
        SettleAdministratorAtEachOpening(*m_dm);
        // No window: the module's refusals are shown as the main window shows them.
        ConnectRowRejections(m_dm.get(), m_dm.get(), {});
        m_setUp.open(m_path);
        // -1 stands for "no total yet". These are globals that ratesSharesFollowTheTotals changes,
        // so without the reset its totals would leak into later tests.
        TotalSbor = TotalNewSbor = -1;
        SettleProgramAccount(ProjectAccount::Administrator); // the administrator, as after a login; the restricted cases say so
    }
    // Qt Test runs this after a failed case too. The module goes first, so its datasets are gone
    // before the test's own connection closes and the next init copies the template again.
    void cleanup() {
        m_dm.reset();
        m_setUp.close();
    }

    // --- datasets ------------------------------------------------------------------------------

    void moduleOpensItsTablesAndTheTabsOpenTheirs() {
        // Opening the database activates just a part of the datasets; the others wait until their
        // tab opens them, which the second loop imitates.
        Connect();
        QStringList open;
        // The names are collected in the order DataSets() gives them, and the list comparison
        // below is ordered, so a changed order fails as well as a missing or extra dataset.
        for (db::TDataSet* ds : m_dm->DataSets())
            if (ds->active()) open << ds->objectName();
        // The parentheses around the list are needed: without them the preprocessor would take the
        // commas inside the braces as separators of macro arguments.
        QCOMPARE(open, (QStringList{"adtProjectData", "adsDictionary", "adtMOs", "adtObjectTypes", "adtPosels",
                                    "adtPodgrups"}));
        // The tab datasets open with their stored queries too: every persistent field is a column.
        for (db::TDataSet* ds : {m_dm->adsBuildings, m_dm->adsRates, m_dm->adsMOs, m_dm->adsPosels, m_dm->adsMaxRates}) {
            // Opening runs the stored query against the template, so a persistent field without a
            // matching column shows up here.
            ds->open();
            QVERIFY2(ds->active(), qPrintable(ds->objectName()));
        }
        // This test writes no rows, so these counts and the region code come from the template
        // itself. Changing the template's rows means changing these numbers.
        QCOMPARE(m_dm->adsMaxRates->recordCount(), 14);
        QCOMPARE(m_dm->adtObjectTypes->recordCount(), 5);
        QCOMPARE(m_dm->RegionCode(), QStringLiteral("00"));
    }

    // What the grids and the Excel mapping read of the fields.
    void fieldsCarryWhatTheGridsShow_data() {
        // A width of 0 means the width is not compared, as in the "indicator" row. Label and
        // format are compared character for character, including the "||" marks in the labels and
        // the sections between semicolons in the formats.
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("format");
        QTest::newRow("typed number") << "adsBuildingsCadastralNo2" << "Кадастровый номер" << 20 << 10 << "";
        QTest::newRow("sub-group") << "adsBuildingsPodgrNo" << "Номер подгруппы||по МУ" << 17 << 1 << "0000";
        QTest::newRow("current cost") << "adsBuildingsSCCost" << "УПКС||действующий||(руб./м2)" << 15 << 1
                                      << "0.0000;-0.0000;#";
        QTest::newRow("deduction") << "adsBuildingsDeduction" << "Налоговый||вычет||(м2)" << 14 << 1 << "0.0;-0.0;#";
        QTest::newRow("levy") << "adsBuildingsSbor" << "Потенциал||cбора||действующий||(руб.)" << 14 << 0 << "0;-0;#";
        QTest::newRow("rates levy") << "adsRatesSbor" << "действующий" << 20 << 0 << "0,000.0000;-0,000.0000,;#";
        QTest::newRow("settlement code") << "adsPoselsKLADR" << "КЛАДР||населенного||пункта" << 15 << 10 << "";
        QTest::newRow("municipality area") << "adsMOsMOsArea" << "Площадь||объектов||(м2)" << 16 << 0
                                           << "0.00;-0.00;#";
        QTest::newRow("indicator") << "adsDictionaryAv7" << "Среднее 7" << 0 << 1 << "";
        QTest::newRow("sub-group name") << "adtPodgrupsPodgrName" << "Наименование подгруппы" << 100 << 0 << "";
    }
    void fieldsCarryWhatTheGridsShow() {
        QFETCH(QString, component);
        QFETCH(QString, label);
        QFETCH(int, width);
        QFETCH(int, tag);
        QFETCH(QString, format);
        // There is no Connect() in this test: the fields and their settings exist once the module
        // is constructed. The name looked up is the component's, which joins dataset and field, as
        // in adsBuildings plus CadastralNo2.
        const db::TField* f = m_dm->FieldByComponentName(component);
        QVERIFY(f);
        QCOMPARE(f->displayLabel(), label);
        if (width > 0) QCOMPARE(f->displayWidth(), width);
        QCOMPARE(f->tag(), tag);
        QCOMPARE(f->displayFormat(), format);
    }

    // The object's kind, sub-group and municipality are looked up; the municipality through the
    // object's settlement.
    void objectShowsTheNamesItLinksTo() {
        // The municipality is reached in two steps: the object's KLADR finds the settlement, whose
        // MOsID finds the municipality. The object row itself holds no municipality ID.
        const int mo = AddMunicipalityAndSettlement();
        // Written before Connect(), because the module opens adtPodgrups while it opens the
        // database.
        Db().execute("INSERT INTO Podgrups (PodgrNo, PodgrName) VALUES (1101, 'Склады')");
        Db().execute("INSERT INTO Buildings (CadastralNo, CadastralNo2, ObjectTypeID, VRIsNo, PodgrNo, KLADR, Payer) "
                     "VALUES ('50:01:0000001:0001', '50:1:1:1', 3, 11, 1101, '5000000100000', 1)");
        Connect();
        m_dm->adsBuildings->open();
        const db::TDataSet& ds = *m_dm->adsBuildings;
        // The kind's name comes from the template's own object types, where ID 3 is "Здание"; the
        // sub-group and municipality names come from the rows written above.
        QCOMPARE(ds.fieldByName("ObjectTypeName")->asString(), QStringLiteral("Здание"));
        QCOMPARE(ds.fieldByName("PodgrName")->asString(), QStringLiteral("Склады"));
        QCOMPARE(ds.fieldByName("MOsID")->asInteger(), mo);
        QCOMPARE(ds.fieldByName("MOsName")->asString(), QStringLiteral("Город"));
        // From here the shown text is compared, not the value: a Payer of 1 appears as "Да", and
        // the single row is numbered 1.
        QCOMPARE(ds.fieldByName("PodgrNo")->displayText(), QStringLiteral("1101"));
        QCOMPARE(ds.fieldByName("Payer")->displayText(), QStringLiteral("Да"));
        QCOMPARE(ds.fieldByName("No")->displayText(), QStringLiteral("1"));
    }

    // --- row checks of an object -----------------------------------------------------------------

    void objectRowChecks_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("group");
        QTest::addColumn<QString>("kladr");
        QTest::addColumn<QString>("message"); // empty: the row is posted
        QTest::addColumn<QString>("stored");  // CadastralNo after the post
        const QString place = QStringLiteral("5000000100000");
        // The parts are padded with zeros to 2, 2, 7 and 4 digits, so 50:1:1:1 becomes
        // 50:01:0000001:0001. The accepted rows also cover both ends of the group range: 13 in the
        // next row and 0 in the one after it.
        QTest::newRow("short parts padded") << "50:1:1:1" << QVariant(1) << place << "" << "50:01:0000001:0001";
        QTest::newRow("blanks around numbers") << "50: 34:0101001: 123" << QVariant(13) << place << ""
                                               << "50:34:0101001:0123";
        // The last part has six digits, more than the four it is padded to, and must not be cut.
        QTest::newRow("wide part kept whole") << "50:34:0101001:123456" << QVariant(0) << place << ""
                                              << "50:34:0101001:123456";
        // A null number and one made of blanks give the same message: both count as not filled in,
        // not as wrongly typed.
        QTest::newRow("no number") << QString() << QVariant(1) << place << "Заполните поле \"Кадастровый номер\"!" << "";
        QTest::newRow("blank number") << "   " << QVariant(1) << place << "Заполните поле \"Кадастровый номер\"!" << "";
        QTest::newRow("three parts") << "50:34:0101001" << QVariant(1) << place << "Введите правильно кадастровый номер!"
                                     << "";
        QTest::newRow("part after a slash") << "50:34:0101001:123/1" << QVariant(1) << place
                                            << "Введите правильно кадастровый номер!" << "";
        QTest::newRow("no group") << "50:1:1:1" << QVariant() << place << "Заполните поле \"ВРИ\"!" << "";
        // -1 is treated like an empty group and asks for the field to be filled, while -2 and 14
        // are numbers outside 0-13 and get the range message.
        QTest::newRow("group -1") << "50:1:1:1" << QVariant(-1) << place << "Заполните поле \"ВРИ\"!" << "";
        QTest::newRow("group -2") << "50:1:1:1" << QVariant(-2) << place << "Введите правильно номер ВРИ (0-13)!" << "";
        QTest::newRow("group 14") << "50:1:1:1" << QVariant(14) << place << "Введите правильно номер ВРИ (0-13)!" << "";
        QTest::newRow("no settlement") << "50:1:1:1" << QVariant(1) << QString()
                                       << "Заполните поле \"Населенный пункт\"!" << "";
    }
    void objectRowChecks() {
        QFETCH(QString, typed);
        QFETCH(QVariant, group);
        QFETCH(QString, kladr);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        AddMunicipalityAndSettlement();
        Connect();
        m_dm->adsBuildings->open();
        StartObject(typed, group, kladr);
        // Has to exist before the post, so that a message shown by the row checks is collected in
        // texts() for the comparison.
        ScriptedMessageBoxes boxes;
        const auto outcome = m_dm->adsBuildings->post();
        if (!message.isEmpty()) {
            // A refused row must leave four traces: the Aborted outcome, exactly one message, the
            // ValidationFailed flag, and a row still in edit state with nothing written to the
            // table.
            QCOMPARE(outcome, db::TDataSet::Outcome::Aborted);
            QCOMPARE(boxes.texts(), QStringList{message});
            QVERIFY(m_dm->ValidationFailed);
            QVERIFY(m_dm->adsBuildings->isEditing()); // kept for correction
            QCOMPARE(Scalar("SELECT COUNT(*) FROM Buildings").toInt(), 0);
            return;
        }
        QCOMPARE(outcome, db::TDataSet::Outcome::Done);
        QVERIFY(boxes.texts().isEmpty());
        // The padded form goes to CadastralNo, while CadastralNo2 keeps the text as it was typed,
        // blanks included. The table was empty, so the queries need no WHERE.
        QCOMPARE(Scalar("SELECT CadastralNo FROM Buildings").toString(), stored);
        QCOMPARE(Scalar("SELECT CadastralNo2 FROM Buildings").toString(), typed);
    }

    // Numbers left empty are stored as 0, an empty payer as a payer.
    void objectEmptyNumbersBecomeZero() {
        AddMunicipalityAndSettlement();
        Connect();
        m_dm->adsBuildings->open();
        // StartObject fills just number, group and settlement; the columns read below are left
        // untouched, so their values come from the post.
        StartObject("50:1:1:1", 1, "5000000100000");
        QCOMPARE(m_dm->adsBuildings->post(), db::TDataSet::Outcome::Done);
        db::Statement row(Db(), "SELECT Area, YearBuilt, YearUsed, DegreeReadiness, SCCost, Cost, NewSCCost, NewCost, "
                                "Rate, NewRate, Deduction, Payer FROM Buildings");
        QVERIFY(row.step());
        // Columns 0 to 10 are the numbers and column 11 is Payer. NULL is tested separately
        // because SQLite reads a NULL as 0 when asked for a double, which would hide an unfilled
        // column.
        for (int column = 0; column < 11; ++column)
            QVERIFY2(!row.isNull(column) && row.columnDouble(column) == 0, qPrintable(row.columnName(column)));
        QCOMPARE(row.columnInt(11), 1);
    }

    // --- municipalities, settlements, rates ----------------------------------------------------------

    // A new municipality is written with a rate row for every group but 0, its ID kept in the row.
    void newMunicipalityComesWithItsRates() {
        Connect();
        m_dm->adsMOs->open();
        m_dm->adsMOs->append();
        // The apostrophe would end a quoted SQL literal early, and the trailing blank would be
        // lost by trimming; the name must come back with both.
        m_dm->adsMOs->fieldByName("Name")->setValue("Село О'Хара ");
        QCOMPARE(m_dm->adsMOs->post(), db::TDataSet::Outcome::Done);
        // The ID is read from the dataset's row after the post, not from the table, which proves
        // that the row learned its new key. The later edit depends on it.
        const int id = m_dm->adsMOs->fieldByName("ID")->asInteger();
        QCOMPARE(Scalar("SELECT Name FROM MOs WHERE ID = ?", {id}).toString(), QStringLiteral("Село О'Хара "));
        // Thirteen rows with 1 as the lowest group number: group 0 gets no rate. Rates are texts
        // with a decimal comma, hence "0,1".
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Rates WHERE MOsID = ?", {id}).toInt(), 13);
        QCOMPARE(Scalar("SELECT MIN(VRIsNo) FROM Rates WHERE MOsID = ?", {id}).toInt(), 1);
        QCOMPARE(Scalar("SELECT Rate FROM Rates WHERE MOsID = ? AND VRIsNo = 1", {id}).toString(), QStringLiteral("0,1"));
        QCOMPARE(Scalar("SELECT NewRate FROM Rates WHERE MOsID = ? AND VRIsNo = 6", {id}).toString(), QStringLiteral("2"));

        // Editing the row just inserted must update it in place; the count of 1 below shows that
        // no second municipality was created.
        m_dm->adsMOs->edit();
        m_dm->adsMOs->fieldByName("Name")->setValue("Село");
        QCOMPARE(m_dm->adsMOs->post(), db::TDataSet::Outcome::Done);
        QCOMPARE(Scalar("SELECT Name FROM MOs WHERE ID = ?", {id}).toString(), QStringLiteral("Село"));
        QCOMPARE(Scalar("SELECT COUNT(*) FROM MOs").toInt(), 1);
    }

    // When the rates cannot be written the municipality is not written either, and the row stays.
    void municipalityWithoutItsRatesIsNotWritten() {
        Connect();
        // The trigger is stored in the database file, so it also fires for inserts made over the
        // module's connection. RAISE(ABORT) makes the insert fail with the text "no rates", which
        // is then looked for in the message.
        Db().exec("CREATE TRIGGER NoRates BEFORE INSERT ON Rates BEGIN SELECT RAISE(ABORT, 'no rates'); END");
        m_dm->adsMOs->open();
        m_dm->adsMOs->append();
        m_dm->adsMOs->fieldByName("Name")->setValue("Село");
        ScriptedMessageBoxes boxes;
        QCOMPARE(m_dm->adsMOs->post(), db::TDataSet::Outcome::Aborted);
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY(boxes.texts().first().contains("no rates"));
        QVERIFY(m_dm->adsMOs->isEditing());
        // Zero rows in both tables shows that the municipality's insert was undone together with
        // the failed rates.
        QCOMPARE(Scalar("SELECT COUNT(*) FROM MOs").toInt(), 0);
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Rates").toInt(), 0);
    }

    // A name of blanks counts as missing, although a trailing blank in a real name is stored as
    // typed.
    void municipalityNeedsAName() {
        Connect();
        m_dm->adsMOs->open();
        m_dm->adsMOs->append();
        m_dm->adsMOs->fieldByName("Name")->setValue("  ");
        ScriptedMessageBoxes boxes;
        QCOMPARE(m_dm->adsMOs->post(), db::TDataSet::Outcome::Aborted);
        QCOMPARE(boxes.texts(), QStringList{"Укажите название муниципального образования!!!"});
    }

    // The 1 in the rows is the ID of the municipality that AddMunicipalityAndSettlement creates,
    // the first in a table the template leaves empty. The message column may hold just a part of
    // the text: "UNIQUE" is looked for in the database's own constraint error, which arises only
    // when the row is written.
    void settlementChecks_data() {
        QTest::addColumn<QVariant>("mo");
        QTest::addColumn<QString>("kladr");
        QTest::addColumn<QString>("message");
        QTest::newRow("no municipality") << QVariant() << "5000000200000" << "Укажите муниципальное образование!!!";
        QTest::newRow("four characters") << QVariant(1) << "5000" << "Укажите населенный пункт!!!";
        QTest::newRow("no code") << QVariant(1) << QString() << "Укажите населенный пункт!!!";
        QTest::newRow("taken code") << QVariant(1) << "5000000100000" << "UNIQUE";
        QTest::newRow("new settlement") << QVariant(1) << "5000000200000" << "";
    }
    void settlementChecks() {
        QFETCH(QVariant, mo);
        QFETCH(QString, kladr);
        QFETCH(QString, message);
        AddMunicipalityAndSettlement();
        Connect();
        m_dm->adsPosels->open();
        m_dm->adsPosels->append();
        m_dm->adsPosels->fieldByName("MOsID")->setValue(mo);
        m_dm->adsPosels->fieldByName("KLADR")->setValue(kladr.isNull() ? QVariant() : QVariant(kladr));
        ScriptedMessageBoxes boxes;
        const auto outcome = m_dm->adsPosels->post();
        // An empty message marks the row that must be posted. In the refused cases the count of 1
        // is the settlement the helper wrote.
        if (message.isEmpty()) {
            QCOMPARE(outcome, db::TDataSet::Outcome::Done);
            QCOMPARE(Scalar("SELECT MOsID FROM Posels WHERE KLADR = ?", {kladr}), mo);
            return;
        }
        QCOMPARE(outcome, db::TDataSet::Outcome::Aborted);
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY2(boxes.texts().first().contains(message), qPrintable(boxes.texts().first()));
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Posels").toInt(), 1);
    }

    // A settlement's new code takes its objects with it; when the new code is refused, neither
    // moves.
    void settlementCodeChangeMovesItsObjects() {
        const int mo = AddMunicipalityAndSettlement();
        // This second settlement owns the code that the first attempt below tries to take, so the
        // change breaks the uniqueness of KLADR.
        Db().execute("INSERT INTO Posels (MOsID, KLADR) VALUES (?, '5000000300000')", {mo});
        Db().execute("INSERT INTO Buildings (CadastralNo, KLADR) VALUES ('50:01:0000001:0001', '5000000100000'), "
                     "('50:01:0000001:0002', '5000000100000')");
        Connect();
        m_dm->adsPosels->open();
        QVERIFY(m_dm->adsPosels->locate("KLADR", {"5000000100000"}));
        ScriptedMessageBoxes boxes;

        // The first attempt must leave both objects on the old code, which shows that moving the
        // objects and changing the settlement succeed or fail together.
        m_dm->adsPosels->edit();
        m_dm->adsPosels->fieldByName("KLADR")->setValue("5000000300000"); // another settlement's code
        QCOMPARE(m_dm->adsPosels->post(), db::TDataSet::Outcome::Aborted);
        QCOMPARE(boxes.texts().size(), 1);
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Buildings WHERE KLADR = '5000000100000'").toInt(), 2);

        // No new edit() is called: the refused post left the row in edit state, and the corrected
        // code goes into the same edit.
        m_dm->adsPosels->fieldByName("KLADR")->setValue("5000000200000");
        QCOMPARE(m_dm->adsPosels->post(), db::TDataSet::Outcome::Done);
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Posels WHERE KLADR = '5000000100000'").toInt(), 0);
        QCOMPARE(Scalar("SELECT MOsID FROM Posels WHERE KLADR = '5000000200000'").toInt(), mo);
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Buildings WHERE KLADR = '5000000200000'").toInt(), 2);
    }

    // A rates row's texts are written with the decimal comma, however they were typed, and shown
    // as written; cleared texts as NULL.
    void ratesRowWritesItsTexts_data() {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("newRate");
        QTest::addColumn<QString>("storedRate");
        QTest::addColumn<QString>("storedNewRate");
        // Only the decimal point changes: 0.1 becomes 0,1 while the prefix, the dash, the bound
        // and the semicolon stay as typed.
        QTest::newRow("texts") << "0.3"
                               << "КС: 0.1-300000000; 2"
                               << "0,3"
                               << "КС: 0,1-300000000; 2";
        QTest::newRow("cleared") << ""
                                 << ""
                                 << ""
                                 << "";
    }
    void ratesRowWritesItsTexts() {
        QFETCH(QString, rate);
        QFETCH(QString, newRate);
        QFETCH(QString, storedRate);
        QFETCH(QString, storedNewRate);
        const int mo = AddMunicipalityAndSettlement();
        Connect();
        SettleProgramAccount(ProjectAccount::Administrator); // an administrator edits the rates
        // The stored query selects municipality 0; swapping that literal for a parameter binds it
        // to the test's municipality. If the stored text no longer held "MOsID = 0", the
        // replacement would change nothing and the 13 rows expected below would not be the test's.
        m_dm->adsRates->setCommandText(m_dm->StoredCommandText(m_dm->adsRates).replace("MOsID = 0", "MOsID = ?"), {mo});
        m_dm->adsRates->open();
        QCOMPARE(m_dm->adsRates->recordCount(), 13);
        QVERIFY(m_dm->adsRates->locate("VRIsNo", {7}));
        m_dm->adsRates->edit();
        m_dm->adsRates->fieldByName("Rate")->setValue(rate);
        m_dm->adsRates->fieldByName("NewRate")->setValue(newRate);
        QCOMPARE(m_dm->adsRates->post(), db::TDataSet::Outcome::Done);
        const QVariant written = Scalar("SELECT Rate FROM Rates WHERE MOsID = ? AND VRIsNo = 7", {mo});
        const QVariant writtenNew = Scalar("SELECT NewRate FROM Rates WHERE MOsID = ? AND VRIsNo = 7", {mo});
        // NULL is checked apart from the text, because a NULL also converts to an empty string and
        // the two could not be told apart by toString().
        QCOMPARE(written.isNull(), rate.isEmpty());
        QCOMPARE(writtenNew.isNull(), newRate.isEmpty());
        QCOMPARE(written.toString(), storedRate);
        QCOMPARE(writtenNew.toString(), storedNewRate);
        // Read from the same dataset without reopening it, so the row must show the converted text
        // straight after the post.
        QCOMPARE(m_dm->adsRates->fieldByName("Rate")->displayText(), storedRate);
        QCOMPARE(m_dm->adsRates->fieldByName("NewRate")->displayText(), storedNewRate);
        // The neighbouring group 6 keeps its initial rate, so the update reached just the edited
        // group.
        QCOMPARE(Scalar("SELECT Rate FROM Rates WHERE MOsID = ? AND VRIsNo = 6", {mo}).toString(), QStringLiteral("2"));
    }

    // A rate text that could not be spread is refused when posted, as is any rate from a restricted
    // user: the message is shown and the stored texts stay.
    void ratesRowRefusesWhatCannotBeSpread_data() {
        QTest::addColumn<QString>("newRate");
        QTest::addColumn<bool>("restricted");
        QTest::addColumn<QString>("message");
        // Each row breaks one rule: a band's bound must be a number, bands need the prefix, and a
        // rate may not be negative. In the last row 0,5 is a plain rate, so the account is what
        // gets it refused. The messages are parts of the shown text.
        QTest::newRow("injected bound") << "КС: 0,1-300000 OR 1=1; 0,5" << false << "«300000 OR 1=1» не число";
        QTest::newRow("bands without prefix") << "0,1-300000; 0,5" << false << "нет признака";
        QTest::newRow("negative rate") << "-0,5" << false << "не может быть отрицательной";
        QTest::newRow("restricted user") << "0,5" << true << "ограниченными правами";
    }
    void ratesRowRefusesWhatCannotBeSpread() {
        QFETCH(QString, newRate);
        QFETCH(bool, restricted);
        QFETCH(QString, message);
        const int mo = AddMunicipalityAndSettlement();
        Connect();
        // Set after Connect(), so this is the last choice of account before the post.
        SettleProgramAccount(restricted);
        m_dm->adsRates->setCommandText(m_dm->StoredCommandText(m_dm->adsRates).replace("MOsID = 0", "MOsID = ?"), {mo});
        m_dm->adsRates->open();
        QVERIFY(m_dm->adsRates->locate("VRIsNo", {7}));
        m_dm->adsRates->edit();
        m_dm->adsRates->fieldByName("NewRate")->setValue(newRate);
        ScriptedMessageBoxes boxes;
        QCOMPARE(m_dm->adsRates->post(), db::TDataSet::Outcome::Aborted);
        // Restored ahead of the remaining checks, since a failing QCOMPARE leaves the function at
        // once.
        SettleProgramAccount(ProjectAccount::Administrator);
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY2(boxes.texts().first().contains(message), qPrintable(boxes.texts().first()));
        QVERIFY(m_dm->ValidationFailed);
        // The 2 is the rate the municipality was created with, so the refused text replaced
        // nothing.
        QCOMPARE(Scalar("SELECT NewRate FROM Rates WHERE MOsID = ? AND VRIsNo = 7", {mo}).toString(), QStringLiteral("2"));
    }

    // --- shown values ------------------------------------------------------------------------------

    // A group's share of the tax potential shows once the rates tab has a total.
    void ratesSharesFollowTheTotals() {
        const int mo = AddMunicipalityAndSettlement();
        Connect();
        // The query is replaced by one with fixed levies of 25 and 10. The unused columns are
        // still named as NULL, because the dataset's persistent fields expect them.
        m_dm->adsRates->setCommandText("SELECT VRIsNo, MOsID, '' AS Name, Rate, NewRate, 25.0 AS Sbor, 10.0 AS NewSbor, "
                                       "NULL AS ChangeRub, NULL AS ChangeRaz, NULL AS MinSCCost, NULL AS AVSCCost, "
                                       "NULL AS MaxSCCost, NULL AS MinNewSCCost, NULL AS AVNewSCCost, "
                                       "NULL AS MaxNewSCCost, NULL AS VRIsArea FROM Rates WHERE MOsID = ?",
                                       {mo});
        m_dm->adsRates->open();
        // Both totals are still -1 from init, so the shares are empty, not computed from a
        // meaningless total.
        QVERIFY(m_dm->adsRates->fieldByName("Dolya")->isNull());
        QVERIFY(m_dm->adsRates->fieldByName("NewDolya")->isNull());
        // The shares are percentages: 25 of 100 and 10 of 40 both give 25. Had the totals been
        // swapped, the results would be 62.5 and 10. Closing and reopening makes the dataset work
        // the shares out again.
        TotalSbor = 100;
        TotalNewSbor = 40;
        m_dm->adsRates->close();
        m_dm->adsRates->open();
        QCOMPARE(m_dm->adsRates->fieldByName("Dolya")->asFloat(), 25.0);
        QCOMPARE(m_dm->adsRates->fieldByName("NewDolya")->asFloat(), 25.0);
    }

    // The region's placeholder settlement shows no code and "<Не указано>" as its address; other
    // codes their address from the region tree.
    void settlementCodesAndAddresses() {
        const int mo = AddMunicipalityAndSettlement();
        Db().execute("INSERT INTO Posels (MOsID, KLADR) VALUES (?, '5000000000011')", {mo});
        // A small tree built by hand with the region and one town. The placeholder code is not in
        // it, so its address text cannot come from the tree.
        m_dm->SetRegionTree(std::make_shared<const KladrTree>(KladrTree::Build(
            {{"Московская обл", "5000000000000", {}, {}, "0"}, {"Город г", "5000000100000", {}, {}, "0"}})));
        Connect();
        m_dm->adsPosels->open();
        // The row is found by its stored code, although the shown text of that code is empty:
        // hiding it affects the display, not the value.
        QVERIFY(m_dm->adsPosels->locate("KLADR", {"5000000000011"}));
        QCOMPARE(m_dm->adsPosels->fieldByName("KLADR")->displayText(), QString());
        QCOMPARE(m_dm->adsPosels->fieldByName("KLADRAddress")->asString(), QStringLiteral("<Не указано>"));
        QVERIFY(m_dm->adsPosels->locate("KLADR", {"5000000100000"}));
        QCOMPARE(m_dm->adsPosels->fieldByName("KLADR")->displayText(), QStringLiteral("5000000100000"));
        QVERIFY(m_dm->adsPosels->fieldByName("KLADRAddress")->asString().contains("Город г"));
    }

    // A typed export date is read as day.month.year and refused when the number already has it;
    // a text that is no such date is refused as no date.
    void exportDateTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        // 1.2.2013 must be 1 February, not 2 January. In the two refused rows the field stays
        // empty.
        QTest::newRow("day.month.year") << "1.2.2013" << "01.02.2013" << "";
        QTest::newRow("another picture") << "2013-02-01" << ""
                                         << "«2013-02-01» не является датой (поле «Дата выгрузки»)";
        QTest::newRow("a date the number has") << "20.05.2013" << ""
                                               << "Такой кадастровый номер и дата выхрузки в XML уже существуют!";
    }
    void exportDateTyped() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        AddMunicipalityAndSettlement();
        // 20.05.2013 is day 41414.
        Db().execute("INSERT INTO Buildings (CadastralNo, CadastralNo2, VRIsNo, KLADR, DateSaveXML) "
                     "VALUES ('50:01:0000001:0001', '50:1:1:1', 1, '5000000100000', 41414.05)");
        Connect();
        m_dm->adsBuildings->open();
        // The stored value 41414.05 carries a time of day, since 0.05 of a day is 1 hour 12
        // minutes. The field shows the date alone, and the typed 20.05.2013 must still count as
        // the same date.
        QCOMPARE(m_dm->adsBuildings->fieldByName("DateSaveXML")->displayText(), QStringLiteral("20.05.2013"));
        m_dm->adsBuildings->append();
        // The new row takes the existing object's number, because a date is refused only in
        // combination with a number that already has it.
        m_dm->adsBuildings->fieldByName("CadastralNo")->setValue("50:01:0000001:0001");
        ScriptedMessageBoxes boxes;
        // A refusal may arrive as an exception or as a message box. Both are gathered into one
        // list, so the test demands exactly one message whichever way it comes.
        QStringList said;
        try {
            m_dm->adsBuildings->fieldByName("DateSaveXML")->setText(typed);
        } catch (const db::SqlError& e) {
            said << e.message();
        }
        QCOMPARE(m_dm->adsBuildings->fieldByName("DateSaveXML")->displayText(), shown);
        QCOMPARE(said + boxes.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // --- the Function unit's grid routines -----------------------------------------------------------

    // Leaving edit mode with a rejected row keeps the grid editing and says so once.
    void gridStaysEditingWhileItsRowIsRejected() {
        AddMunicipalityAndSettlement();
        Connect();
        m_dm->adsBuildings->open();
        TVantDBGrid grid;
        // The columns are tied to fields of the dataset the grid is given, so a post through the
        // grid runs the same row checks as a direct post.
        grid.SetColCount(2);
        grid.Column(0).Field.SetField(m_dm->adsBuildings->fieldByName("CadastralNo2"));
        grid.Column(1).Field.SetField(m_dm->adsBuildings->fieldByName("VRIsNo"));
        grid.SetDataSource(m_dm->adsBuildings);
        QVERIFY(SetGridEditMode(&grid, true));
        // The row lacks its group, so the object checks will refuse it.
        StartObject("50:1:1:1", QVariant(), "5000000100000");
        ScriptedMessageBoxes boxes;
        // Leaving edit mode first posts the pending row. The refusal makes the call return false,
        // and goEditing stays set.
        QVERIFY(!SetGridEditMode(&grid, false));
        QVERIFY(grid.OptionsCopy & goEditing);
        QVERIFY(!PostGridEdit(&grid));
        // Two attempts were made, by SetGridEditMode and by PostGridEdit, and each must show the
        // message once: two entries, not three or four.
        QCOMPARE(boxes.texts(), (QStringList{"Заполните поле \"ВРИ\"!", "Заполните поле \"ВРИ\"!"}));

        // Filling in the missing group is enough: the same pending row is posted, and edit mode
        // can then be left.
        m_dm->adsBuildings->fieldByName("VRIsNo")->setValue(2);
        QVERIFY(PostGridEdit(&grid));
        QVERIFY(SetGridEditMode(&grid, false));
        QVERIFY(!(grid.OptionsCopy & goEditing));
    }
};

// Supplies main(), with the application object that the grid needs. The class is declared in a
// .cpp file with Q_OBJECT, so the generated .moc has to be included after it.
QTEST_MAIN(TestBuildingDataModule)
#include "tst_building_dm.moc"
