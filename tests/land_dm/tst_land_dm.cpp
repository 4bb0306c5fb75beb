/*
 * Runs the land data module and the free functions around it against real SQLite project files,
 * from opening and upgrading a project to accounts, rates, display texts, grid edits and search
 * columns. A typical test copies the template, alters the copy through a connection of its own,
 * opens it with the module, and then checks both the module's state and what a second connection
 * reads from the file. `init` builds a fresh module and `cleanup` destroys it, but the temporary
 * folder and the program-wide values (account in force, settings file, `DBFileName`,
 * `DefUserName`) outlive a single test. Preparation through a separate connection therefore has to
 * come before the opening wherever the module reads the values while opening. Message boxes are
 * captured by `ScriptedMessageBoxes`, so a test can also demand that nothing was shown.
 */
#include "common/core/Scramble.h"
#include "common/db/Connection.h"
#include "common/db/InstanceLock.h"
#include "common/db/Schema.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/dialogs/Accounts.h"
#include "common/grid/VantDBGrid.h"
#include "common/kladr/formTreeKLADR.h"
#include "common/ui/AppMessageBox.h"
#include "land/DataMode.h"
#include "land/Function.h"
#include "land/ParcelsSearch.h"
#include "land/WndMain.h"
#include "tests/fixtures/AdministratorSession.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A fresh copy of the template in a folder of its own.
QString copyTemplate(const QTemporaryDir& dir, const QString& name = QStringLiteral("project.mds")) {
    const QString path = dir.filePath(name);
    // `QFile::copy` refuses to overwrite, and the folder is shared by the tests, so a project left
    // there by an earlier test has to go first.
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(LAND_TEMPLATE_DB), path)) qFatal("cannot copy the template");
    // The copy takes over the permissions of its source; a read-only template would otherwise give
    // a project that cannot be written.
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// Reads through a short-lived connection of its own, so the result is what has reached the file,
// not what the module holds in its datasets or in an open transaction.
QVariant scalarOf(const QString& path, const QString& sql, const QVariantList& params = {}) {
    db::Connection c(path);
    return c.scalar(sql, params);
}

void execOn(const QString& path, const QString& sql) {
    // The create mode matters to `failedUpgradeNamesTheColumn`, which builds its database from
    // nothing; the callers that pass a copied template work on a file that is already there.
    db::Connection c(path, db::OpenMode::Create);
    c.exec(sql);
}

} // namespace

// Qt Test runs the private slots of one object, calling `init` before and `cleanup` after a test
// function, and again for each row of a data-driven one. A member or global that a test changes is
// seen by the next test unless `init` sets it back.
class TestLandDataModule : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object and is deleted with its contents at the end. It is declared
    // before `dm_`, so it is destroyed after it, when no module can still hold a file in the
    // folder open.
    QTemporaryDir dir_;
    std::unique_ptr<Tdm> dm_;

private Q_SLOTS:
    void init() {
        QVERIFY(dir_.isValid());
        // Without this a login name or recent list stored by one test would be read by the module
        // of the next, and the checks for absent values would depend on the order of the tests.
        QFile::remove(dir_.filePath("settings.ini"));
        // Must come before the module is built: a new `Tdm` takes the remembered login name and
        // its `InitialPath` from these settings.
        SetProgramSettingsFile(dir_.filePath("settings.ini"));
        // The account is program-wide, so a test that stopped while the restricted one was in
        // force would otherwise take away the next test's right to write.
        SettleProgramAccount(ProjectAccount::Administrator);
        dm_ = std::make_unique<Tdm>();
        SettleAdministratorAtEachOpening(*dm_);
    }
    // Qt Test calls this after a failed check too, so the module and its connection go before the
    // next test replaces `project.mds`.
    void cleanup() { dm_.reset(); }

    // --- opening -----------------------------------------------------------------------------

    void freshTemplateOpensEveryDataSet() {
        const QString path = copyTemplate(dir_);
        ScriptedMessageBoxes boxes;
        QVERIFY(dm_->OpenDatabase(path, true));
        QVERIFY(boxes.texts().isEmpty());
        QCOMPARE(Tdm::DatabasePath(), path);
        QCOMPARE(DBFileName, QStringLiteral("project.mds"));
        QVERIFY(DBFolder.endsWith('/'));

        // The opening opens the datasets the tabs do not; the tabs' own datasets open with their
        // stored queries too, so every persistent field is among the query's columns.
        for (db::TDataSet* ds : dm_->DataSets()) {
            // Tag 1 marks the datasets that belong to the tabs: after the opening they must still
            // be closed, and the others must be active.
            QCOMPARE(ds->active(), ds->tag != 1);
            // Opening runs the stored query against the template, so a query that no longer fits
            // the template's tables shows up here under the dataset's name.
            if (ds->tag == 1) ds->open();
            QVERIFY2(ds->active(), qPrintable(ds->objectName()));
        }
        QCOMPARE(dm_->adtProjectData->recordCount(), 1);
        // Record numbers count from 1, so this is the first and single project row.
        QCOMPARE(dm_->adtProjectData->recNo(), 1);
        QCOMPARE(dm_->adsMaxRates->fieldByName("No")->asInteger(), 0);
        QCOMPARE(dm_->adtPochvy->fieldCount(), 2);
        QVERIFY(dm_->adtPriznakiDop->fieldCount() >= 2); // columns taken from the query
    }

    // What a grid shows of the fields: labels with their line breaks, widths, hidden and read-only
    // columns, alignment; fields are also found by their component names.
    void fieldsCarryWhatTheGridsShow() {
        QCOMPARE(dm_->adsDictionary->fieldByName("Av17")->displayLabel(), QStringLiteral("Среднее 17"));

        db::TField* scCost = dm_->FieldByComponentName("adsParcelsPSCCost");
        QVERIFY(scCost);
        // The label holds its header lines in one string, parted by `||`; here that makes three
        // lines.
        QCOMPARE(scCost->displayLabel().split("||"), QStringList({"УПКС ЗУ", "действующий", "(руб./м2)"}));
        QCOMPARE(scCost->displayWidth(), 15);
        // Component names do not follow from dataset plus field name: `adsParcelsPoselsKLADR` is
        // the field `KLADR`, and `adsParcelsName` is `ParcelsName`. The pointers are compared, so
        // both ways must lead to the same field object.
        QCOMPARE(dm_->FieldByComponentName("adsParcelsPoselsKLADR"), dm_->adsParcels->fieldByName("KLADR"));
        QCOMPARE(dm_->FieldByComponentName("adsParcelsName"), dm_->adsParcels->fieldByName("ParcelsName"));
        QVERIFY(!dm_->adsParcels->fieldByName("ID")->visible());
        QVERIFY(dm_->adsParcels->fieldByName("PRate")->readOnly());
        QCOMPARE(dm_->adsParcels->fieldByName("AddrPosel")->fieldKind(), db::FieldKind::Calculated);
        QCOMPARE(dm_->adsParcels->fieldByName("CategoryID")->alignment(), db::Alignment::Center);
    }

    void missingOrBrokenFileLeavesNothingConnected() {
        const QString good = copyTemplate(dir_);
        // A project is opened first so that there is something to lose: the failed opening below
        // must also drop this connection and clear the global folder and name.
        QVERIFY(dm_->OpenDatabase(good, true));

        ScriptedMessageBoxes boxes;
        QVERIFY(!dm_->OpenDatabase(dir_.filePath("absent.mds"), true));
        QVERIFY(boxes.texts().isEmpty()); // a missing file is not reported
        QVERIFY(!dm_->IsConnected());
        QVERIFY(DBFolder.isEmpty() && DBFileName.isEmpty());

        QFile junk(dir_.filePath("junk.mds"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // The file needs some content, because SQLite takes a file of zero length for a new empty
        // database and would not report it as foreign.
        junk.write("this is no database at all, just some text that is long enough");
        junk.close();
        QVERIFY(!dm_->OpenDatabase(junk.fileName(), true));
        // The message has three parts set off by empty lines: what was being done, the explanation
        // for the kind of error, and SQLite's own text.
        QCOMPARE(boxes.texts(), QStringList{"Ошибка при соединении с базой кадастровой оценки.\n\n"
                                            "Файл не является базой данных программы или поврежден.\n\n"
                                            "file is not a database"});
        QVERIFY(!dm_->IsConnected());
        QVERIFY(DBFolder.isEmpty() && DBFileName.isEmpty());
        for (db::TDataSet* ds : dm_->DataSets())
            QVERIFY(!ds->active());

        // A failure that is not the database's is shown the same way and leaves nothing connected.
        dm_->adtProjectData->OnCalcFields = [](db::TDataSet&) { throw std::runtime_error("out of memory"); };
        QVERIFY(!dm_->OpenDatabase(good, true));
        dm_->adtProjectData->OnCalcFields = nullptr;
        // The list still holds the message about the junk file, so the second entry is the one
        // from this failure. It has no middle explanation, as there is no database error to
        // explain.
        QCOMPARE(boxes.texts().size(), 2);
        QCOMPARE(boxes.texts().last(), QStringLiteral("Ошибка при соединении с базой кадастровой оценки.\n\n"
                                                      "out of memory"));
        QVERIFY(!dm_->IsConnected());
        QVERIFY(DBFolder.isEmpty() && DBFileName.isEmpty());
    }

    // While a write runs on the project (a RunningWrite held) the opening of another project and
    // either close change nothing: the write goes on into the same file, still locked for this
    // instance and writable, and nothing of the other project is opened or locked. Once the write
    // has let go, the same call does its work.
    void runningWriteKeepsTheProjectOpen_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("connectedAfter"); // once the write has let go
        QTest::addColumn<bool>("lockedAfter");    // the project's lock, then
        // Opening another project leaves the module connected to the new file and gives up the
        // lock on the old one.
        QTest::newRow("open another project") << "open" << true << false;
        // Closing just the connection keeps the project's lock, whereas `CloseDatabase` in the
        // next row gives up both.
        QTest::newRow("close the connection") << "close connection" << false << true;
        QTest::newRow("close") << "close" << false << false;
    }
    void runningWriteKeepsTheProjectOpen() {
        QFETCH(QString, call);
        QFETCH(bool, connectedAfter);
        QFETCH(bool, lockedAfter);
        const QString path = copyTemplate(dir_);
        const QString other = copyTemplate(dir_, QStringLiteral("other.mds"));
        // The existence of the lock file stands for the lock being held, for this project and for
        // the other one.
        const QString lock = db::InstanceLock::LockFilePath(path);
        const QString otherLock = db::InstanceLock::LockFilePath(other);
        QVERIFY(dm_->OpenDatabase(path, true));
        // Gives back the result of the opening; the two closing calls have no result, so `true`
        // stands in for them. The same lambda is called twice, once during the write and once
        // after it.
        const auto callModule = [&] {
            if (call == QLatin1String("open")) return dm_->OpenDatabase(other, true);
            if (call == QLatin1String("close connection"))
                dm_->CloseConnection();
            else
                dm_->CloseDatabase();
            return true;
        };
        ScriptedMessageBoxes boxes;
        // Counts the openings announced by the module. The count is read before the second call,
        // so it shows that the refused opening did not even announce itself.
        QSignalSpy openings(dm_.get(), &TDatabaseModule::OpeningStarted);
        {
            // The inner block sets how long the write lasts: `writing` is released at its closing
            // brace, and only then may the repeated call take effect.
            const RunningWrite writing(*dm_);
            // The refused opening reports `false`. The closing calls give the lambda's `true`
            // although they did nothing, which is why the state is checked separately below.
            QCOMPARE(callModule(), call != QLatin1String("open"));
            QVERIFY(dm_->IsConnected());
            QCOMPARE(Tdm::DatabasePath(), path);
            QVERIFY(QFileInfo::exists(lock));
            QVERIFY(!QFileInfo::exists(otherLock));
            QVERIFY(dm_->adtProjectData->active());
            QVERIFY(dm_->MayWrite());
            // Writes through the module's own connection, which proves that it is still usable and
            // still points at the first project; the row is looked up in that file after the
            // block.
            dm_->ADOKadastrConnection.execute(QStringLiteral("INSERT INTO MOs (Name) VALUES (?)"), {"under the write"});
        }
        QCOMPARE(scalarOf(path, "SELECT COUNT(*) FROM MOs WHERE Name = 'under the write'").toInt(), 1);
        QCOMPARE(openings.count(), 0);
        QVERIFY(boxes.texts().isEmpty());

        QVERIFY(callModule());
        QCOMPARE(dm_->IsConnected(), connectedAfter);
        // With no connection the path is empty; after the repeated opening it is the other
        // project's path.
        QCOMPARE(Tdm::DatabasePath(), connectedAfter ? other : QString());
        QCOMPARE(QFileInfo::exists(lock), lockedAfter);
        QCOMPARE(QFileInfo::exists(otherLock), connectedAfter);
    }

    void olderDatabaseIsUpgradedOnceAndNotAgain() {
        const QString path = copyTemplate(dir_);
        {
            // Turns the current template into an older project by dropping the account columns and
            // the plots' address. One plot is inserted so that the upgrade meets an existing row,
            // and the block closes this connection before the module opens the file.
            db::Connection c(path);
            c.exec("INSERT INTO Parcels (CadastralNo) VALUES ('76:01:0000001:0001')");
            for (const char* col : {"sAdmin", "sAdmPass", "sUser", "sUserPass"})
                c.exec(QStringLiteral("ALTER TABLE ProjectData DROP COLUMN ") + col);
            c.exec("ALTER TABLE Parcels DROP COLUMN Address");
        }
        ScriptedMessageBoxes boxes;
        QVERIFY(dm_->OpenDatabase(path, true));
        QVERIFY(boxes.texts().isEmpty());
        // The upgrade does more than add the column: it fills in `chief` as the administrator's
        // name with an empty password, so the pair `chief` and an empty password opens the
        // project.
        QCOMPARE(dm_->adtProjectData->fieldByName("sAdmin")->asString(), QStringLiteral("chief"));
        QCOMPARE(scalarOf(path, "SELECT Address FROM Parcels").toString(), QString(""));
        QVERIFY(scalarOf(path, "SELECT sAdmPass FROM ProjectData").toString().isEmpty());
        QCOMPARE(CheckLogin("chief", ""), LoginKind::Administrator);
        QCOMPARE(CheckLogin("", ""), LoginKind::Refused); // an empty restricted account is none
        // Account names are compared with regard to case.
        QCOMPARE(CheckLogin("Chief", ""), LoginKind::Refused);

        // Opened again: nothing is added or rewritten.
        dm_->CloseDatabase();
        // Both values differ from what the upgrade writes, so a second upgrade that filled the
        // columns again would overwrite them and be noticed.
        execOn(path, "UPDATE ProjectData SET sAdmin = 'boss'; UPDATE Parcels SET Address = 'kept'");
        // Counted after the first upgrade and compared after the second opening, so a column added
        // twice or under another name would change the number.
        const int columns =
            int(db::Connection(path).scalar("SELECT count(*) FROM pragma_table_info('ProjectData')").toInt());
        QVERIFY(dm_->OpenDatabase(path, true));
        QCOMPARE(AdminName, QStringLiteral("boss"));
        QCOMPARE(scalarOf(path, "SELECT Address FROM Parcels").toString(), QStringLiteral("kept"));
        QCOMPARE(scalarOf(path, "SELECT count(*) FROM pragma_table_info('ProjectData')").toInt(), columns);
    }

    void failedUpgradeNamesTheColumn() {
        // A ProjectData that cannot take a column: a view.
        const QString path = dir_.filePath("view.mds");
        // The statements below create the table and the view, and would fail on a file left over
        // from an earlier run of this test.
        QFile::remove(path);
        // SQLite cannot add a column to a view, so the upgrade fails at the first column it adds,
        // `sAdmin`, while reading `KLADR` from `ProjectData` still works.
        execOn(path, "CREATE TABLE Settings (KLADR TEXT); INSERT INTO Settings VALUES ('7600000000000');"
                     "CREATE VIEW ProjectData AS SELECT KLADR FROM Settings;");
        ScriptedMessageBoxes boxes;
        QVERIFY(!dm_->OpenDatabase(path, true));
        // One message: the opening's, naming the column with the database's own words.
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY2(boxes.texts().first().contains(
                     QStringLiteral("Ошибка при создании нового поля \"sAdmin\" в таблице \"ProjectData\".")),
                 qPrintable(boxes.texts().first()));
        QVERIFY(!dm_->IsConnected());
        QVERIFY(DBFileName.isEmpty());
    }

    // --- accounts ----------------------------------------------------------------------------

    void storedAccountFormsAreRead_data() {
        // Qt Test calls the `_data` slot first and then runs the test function of the same name
        // once for each row, with a new module each time.
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("storedPassword");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::newRow("scrambled") << "@&%" + ScrambleText("boss") << "@&%" + ScrambleText("s3cret") << "boss"
                                   << "s3cret";
        // No marker stands before these values, so they are taken as they are.
        QTest::newRow("clear") << "boss"
                               << "s3cret"
                               << "boss"
                               << "s3cret";
        // Only the 20 characters after the marker count.
        QTest::newRow("long scrambled")
            << "@&%" + ScrambleText("boss") << "@&%" + ScrambleText("abcdefghijklmnopqrstXYZ") << "boss"
            << "abcdefghijklmnopqrst";
        // Name and password differ in form: the name can be turned back into `boss`, while the
        // password is kept as a hash and can merely be compared.
        QTest::newRow("hashed") << EncodeAccountName("boss") << HashPassword("s3cret") << "boss"
                                << "s3cret";
    }
    void storedAccountFormsAreRead() {
        QFETCH(QString, storedName);
        QFETCH(QString, storedPassword);
        QFETCH(QString, name);
        QFETCH(QString, password);
        const QString path = copyTemplate(dir_);
        {
            // The accounts have to be in the file before the opening, which is when `AdminName` is
            // filled. The restricted account stays in clear text in every row, so the two accounts
            // may be stored in different forms.
            db::Connection c(path);
            c.execute("UPDATE ProjectData SET sAdmin = ?, sAdmPass = ?, sUser = ?, sUserPass = ?",
                      {storedName, storedPassword, "clerk", "pw"});
        }
        QVERIFY(dm_->OpenDatabase(path, true));
        QCOMPARE(AdminName, name);
        QCOMPARE(CheckLogin(name, password), LoginKind::Administrator);
        // In the long row the stored password is cut from 23 to 20 characters, yet the typed one
        // with `x` added has 21 and is refused: the cut applies to the stored text and not to what
        // is typed.
        QCOMPARE(CheckLogin(name, password + "x"), LoginKind::Refused);
        QCOMPARE(CheckLogin(name.toUpper(), password), LoginKind::Refused);
        QCOMPARE(CheckLogin("clerk", "pw"), LoginKind::User);
    }

    void savingAnAccountRewritesItInTheNewForm() {
        const QString path = copyTemplate(dir_);
        execOn(path,
               "UPDATE ProjectData SET sAdmin = 'boss', sAdmPass = 'old', sUser = 'clerk', sUserPass = 'pw'");
        QVERIFY(dm_->OpenDatabase(path, true));
        // `true` picks the administrator's account; `false` would be the restricted user's.
        QVERIFY(StoreAccount(*dm_->adtProjectData, true, "boss", "new one"));

        const QString storedPass = scalarOf(path, "SELECT sAdmPass FROM ProjectData").toString();
        // The marker at the start is how a later login recognises a hash among the older forms.
        QVERIFY(storedPass.startsWith(kPasswordHashMarker));
        QVERIFY(!storedPass.contains("new one"));
        QCOMPARE(scalarOf(path, "SELECT sAdmin FROM ProjectData").toString(), "@&%" + ScrambleText("boss"));
        // The other account keeps its form until it is saved itself.
        QCOMPARE(scalarOf(path, "SELECT sUserPass FROM ProjectData").toString(), QStringLiteral("pw"));

        // Opened again so that the logins are checked against what was saved in the file, not
        // against values left in memory by the saving.
        QVERIFY(dm_->OpenDatabase(path, true));
        QCOMPARE(CheckLogin("boss", "new one"), LoginKind::Administrator);
        QCOMPARE(CheckLogin("boss", "old"), LoginKind::Refused);
        QCOMPARE(CheckLogin("clerk", "pw"), LoginKind::User);
    }

    void loginRemembersTheNameOnlyOnSuccess() {
        const QString path = copyTemplate(dir_);
        execOn(path,
               "UPDATE ProjectData SET sAdmin = 'boss', sAdmPass = 'pw', sUser = 'clerk', sUserPass = 'cpw'");
        QVERIFY(dm_->OpenDatabase(path, true));
        // A value that is no account of the project, so any change by the refused login would be
        // visible.
        DefUserName = "before";

        QCOMPARE(Login("bos", "pw"), LoginKind::Refused);
        QCOMPARE(DefUserName, QStringLiteral("before"));
        // `init` removed the settings file, so the value can be there only if the refused login
        // wrote it.
        QVERIFY(!OpenProgramSettings()->contains(kDefUserValue));

        QCOMPARE(Login("clerk", "cpw"), LoginKind::User);
        // As the login step does with the accepted pair.
        dm_->SettleAccount(ProjectAccount::Restricted);
        QVERIFY(RestrictedMode());
        QCOMPARE(OpenProgramSettings()->value(kDefUserValue).toString(), QStringLiteral("clerk"));
        // A new data module reads the remembered name.
        QCOMPARE(Tdm().InitialPath, QString());
        QCOMPARE(DefUserName, QStringLiteral("clerk"));

        // The restricted user changes no account and deletes nothing.
        QVERIFY(PasswordMatches(ReferencePassword(*dm_), "cpw"));
        QVERIFY(!PasswordMatches(ReferencePassword(*dm_), "pw"));
        // Refused because of the account in force, whatever the name and password; the next check
        // shows that the file was left alone.
        QVERIFY(!StoreAccount(*dm_->adtProjectData, true, "clerk", "mine"));
        QCOMPARE(scalarOf(path, "SELECT sAdmPass FROM ProjectData").toString(), QStringLiteral("pw"));

        QCOMPARE(Login("boss", "pw"), LoginKind::Administrator);
        dm_->SettleAccount(ProjectAccount::Administrator);
        QVERIFY(!RestrictedMode());
    }

    void restrictedUserCannotDeleteRows() {
        const QString path = copyTemplate(dir_);
        execOn(path, "INSERT INTO MOs (Name) VALUES ('Город')");
        QVERIFY(dm_->OpenDatabase(path, true));
        // `adsMOs` belongs to a tab, so opening the project leaves it closed.
        dm_->adsMOs->open();
        SettleProgramAccount(ProjectAccount::Restricted);
        // The same row of the same open dataset is deleted two lines further down, after a change
        // of account alone, so the right is checked at each deletion and not when the dataset is
        // opened.
        QCOMPARE(dm_->adsMOs->deleteRecord(), db::TDataSet::Outcome::Aborted);
        SettleProgramAccount(ProjectAccount::Administrator);
        QCOMPARE(dm_->adsMOs->deleteRecord(), db::TDataSet::Outcome::Done);
        QCOMPARE(scalarOf(path, "SELECT count(*) FROM MOs").toInt(), 0);
    }

    // --- placeholders and rates --------------------------------------------------------------

    void placeholdersAreCreatedOnce() {
        const QString path = copyTemplate(dir_);
        // The first two digits of this code are the region. The placeholder settlement gets its
        // code from them: `76` followed by `00000000011` gives `7600000000011`.
        execOn(path, "UPDATE ProjectData SET KLADR = '7600000000000'");
        QVERIFY(dm_->OpenDatabase(path, true));
        db::Connection& c = dm_->ADOKadastrConnection;

        // The `Find` functions look without creating and answer -1 for none; the `Get` functions
        // create the row when it is missing and give its ID.
        QCOMPARE(FindUnspecifiedMO(c), -1);
        QCOMPARE(FindUnspecifiedPosel(c), -1);
        // Another municipality is already there: only the placeholder is looked up by its name.
        c.exec("INSERT INTO MOs (Name) VALUES ('Город')");
        const int mo = GetUnspecifiedMO(c);
        QCOMPARE(GetUnspecifiedMO(c), mo);
        QCOMPARE(FindUnspecifiedMO(c), mo);
        QCOMPARE(c.scalar("SELECT Name FROM MOs WHERE ID = ?", {mo}).toString(), UnspecifiedMOName);
        // The inserted municipality and one placeholder, so the repeated `GetUnspecifiedMO` added
        // nothing.
        QCOMPARE(c.scalar("SELECT count(*) FROM MOs").toInt(), 2);

        const int posel = GetUnspecifiedPosel(c, mo);
        QCOMPARE(GetUnspecifiedPosel(c, mo), posel);
        QCOMPARE(c.scalar("SELECT KLADR FROM Posels WHERE ID = ?", {posel}).toString(),
                 QStringLiteral("7600000000011"));
        QCOMPARE(c.scalar("SELECT MOsID FROM Posels WHERE ID = ?", {posel}).toInt(), mo);
        QCOMPARE(c.scalar("SELECT count(*) FROM Posels").toInt(), 1);
        // A worker passes its own region.
        QCOMPARE(FindUnspecifiedPosel(c, "77"), -1);

        // A query that fails is no "none": taken so, it would make a second placeholder.
        db::Connection empty(dir_.filePath("empty.mds"), db::OpenMode::Create);
        QVERIFY_THROWS_EXCEPTION(db::SqlError, FindUnspecifiedMO(empty));
        QVERIFY_THROWS_EXCEPTION(db::SqlError, FindUnspecifiedPosel(empty, "76"));
        QVERIFY_THROWS_EXCEPTION(db::SqlError, GetUnspecifiedMO(empty));
    }

    void ratesThatCannotBeCopiedLeaveNoPlaceholder() {
        const QString path = copyTemplate(dir_);
        db::Connection c(path);
        // Lets the municipality's row be inserted but stops the copying of its rates, so the
        // failure falls between the two steps of making a placeholder.
        c.exec("CREATE TRIGGER NoRates BEFORE INSERT ON Rates BEGIN SELECT RAISE(ABORT, 'no rates'); END");
        // The cause reaches the caller.
        try {
            GetUnspecifiedMO(c);
            // Reached only if no exception came; the test then fails here instead of passing
            // without having checked the message.
            QFAIL("a placeholder without rates was made");
        } catch (const db::SqlError& e) {
            QCOMPARE(e.message(), QStringLiteral("no rates"));
        }
        // The municipality's row must be undone together with the rates. If it stayed, the next
        // lookup would find it by name and use a placeholder that has no rates.
        QCOMPARE(c.scalar("SELECT count(*) FROM MOs").toInt(), 0);
        QCOMPARE(c.scalar("SELECT count(*) FROM Rates").toInt(), 0);

        c.exec("DROP TRIGGER NoRates");
        // The same connection works again, so the failed attempt left no open transaction behind.
        QVERIFY(GetUnspecifiedMO(c) > 0);
    }

    void newMunicipalityGetsTheMaximumRates() {
        const QString path = copyTemplate(dir_);
        db::Connection c(path);
        // Category 99 is not in `Categories`, so this use kind must not be copied; the count below
        // leaves it out in the same way.
        c.exec(
            "INSERT INTO VRIs (CategoryID, \"No\", Name, Rate, NewRate) VALUES (99, 0, 'no category', 5, 5)");
        // Makes `NewRate` differ from the 0.3 in `Rate`, so a copy that mixed up the two columns
        // would be noticed.
        c.exec("UPDATE VRIs SET NewRate = 0.25 WHERE ID = 2");
        // Municipality 7 has no row in `MOs`; the copying works from the number alone.
        CopyRatesToMO(7, c);

        // One row per use kind of a known category, category by category and by segment.
        QCOMPARE(
            c.scalar("SELECT count(*) FROM Rates WHERE MOsID = 7").toInt(),
            c.scalar("SELECT count(*) FROM VRIs WHERE CategoryID IN (SELECT ID FROM Categories)").toInt());
        // The order by `rowid` gives the rows as they were inserted, so the loop checks the order
        // of the copying itself.
        db::Statement st(c, "SELECT Rates.VRIsID, Rates.Rate, Rates.NewRate, VRIs.CategoryID, VRIs.\"No\" "
                            "FROM Rates JOIN VRIs ON VRIs.ID = Rates.VRIsID ORDER BY Rates.rowid");
        int lastCategory = 0, lastNo = -1, rows = 0;
        while (st.step()) {
            const int category = st.columnInt(3), no = st.columnInt(4);
            // Pairs of category and segment must rise strictly: (1, 5) may be followed by (1, 6)
            // or (2, 0), but not by (1, 5) again, so a duplicate fails as well.
            QVERIFY(category > lastCategory || (category == lastCategory && no > lastNo));
            lastCategory = category;
            lastNo = no;
            if (st.columnInt(0) == 2) {
                QCOMPARE(st.columnDouble(1), 0.3);
                QCOMPARE(st.columnDouble(2), 0.25);
            }
            ++rows;
        }
        // Without this check an empty `Rates` table would pass, because the loop would have
        // nothing to compare.
        QVERIFY(rows > 0);
    }

    // --- shared routines ---------------------------------------------------------------------

    void reopenKeepsThePosition() {
        const QString path = copyTemplate(dir_);
        execOn(path, "INSERT INTO MOs (Name) VALUES ('a'), ('b'), ('c'), ('d')");
        QVERIFY(dm_->OpenDatabase(path, true));
        db::TDataSet* ds = dm_->adsMOs;
        ReopenDataSet(ds); // closed: nothing happens
        QVERIFY(!ds->active());
        ds->open();
        ds->setRecNo(3);
        ReopenDataSet(ds);
        QCOMPARE(ds->recNo(), 3);
        // Fewer rows: the last one; none: no position.
        ReopenDataSet(ds, dm_->StoredCommandText(ds).replace("FROM MOs", "FROM MOs WHERE Name < ?"), {"c"});
        QCOMPARE(ds->recordCount(), 2);
        QCOMPARE(ds->recNo(), 2);
        // The current command, which already has the condition, is run with another value; no name
        // is below `a`, so the result is empty.
        ReopenDataSet(ds, ds->commandText(), {"a"});
        QCOMPARE(ds->recordCount(), 0);
        QCOMPARE(ds->recNo(), -1);
    }

    void fieldTextsFollowTheRules() {
        const QString path = copyTemplate(dir_);
        // The rows cover the special cases: plot 1 lies in the placeholder settlement, plot 2 in a
        // real one and plot 3 in none. The decimals are 0, 3 and 2, all different, so a format
        // built from the wrong setting would be noticed.
        execOn(path, "UPDATE ProjectData SET KLADR = '7600000000000', LenSbor = 0, LenRate = 3, LenCost = 2;"
                     "INSERT INTO MOs (Name) VALUES ('Город');"
                     "INSERT INTO Posels (MOsID, KLADR) VALUES (1, '7600000000011'), (1, '7600100000000');"
                     "INSERT INTO Parcels (CadastralNo, PoselsID, VRIsID, DateSaveXML, Payer)"
                     " VALUES ('76:01:0000001:0001', 1, 1, 41000, 1), ('76:01:0000001:0002', 2, 8, 2, 0),"
                     " ('76:01:0000001:0003', 0, 12, NULL, 0)");
        // The addresses come from the region tree's snapshot alone: there is no tree window.
        QVERIFY(!frmTreeKLADR);
        dm_->SetRegionTree(std::make_shared<const KladrTree>(
            KladrTree::Build({{"Ярославская обл", "7600000000000", {}, {}, "0"},
                              {"Большесельский р-н", "7600100000000", {}, {}, "0"}})));
        QVERIFY(dm_->OpenDatabase(path, true));
        db::TDataSet* ds = dm_->adsParcels;
        ds->open();
        // Collects the texts of one column over all visible rows, as a grid would draw them, so
        // the display rules are tested without a grid.
        auto texts = [&](const char* field) {
            QStringList list;
            const int index = ds->fieldByName(field)->index();
            for (int row = 0; row < ds->viewRowCount(); ++row)
                list << ds->displayTextAt(row, index);
            return list;
        };
        QCOMPARE(texts("No"), QStringList({"1", "2", "3"}));
        // The text is not the stored ID: categories 1 and 2 are both shown as 1, and category 3 as
        // 2.
        QCOMPARE(texts("CategoryID"), QStringList({"1", "1", "2"})); // categories 1, 2, 3
        // The placeholder's code is shown as blank, the same as for a plot without a settlement,
        // and both get the text for "not specified" as their address.
        QCOMPARE(texts("KLADR"), QStringList({"", "7600100000000", ""}));
        QCOMPARE(texts("AddrPosel"), QStringList({"<Не указано>", "Большесельский р-н", "<Не указано>"}));
        // Dates are stored as day numbers: 41000 is shown as 01.04.2012. The value 2 is shown as
        // blank, just like NULL.
        QCOMPARE(texts("DateSaveXML"), QStringList({"01.04.2012", "", ""}));
        QCOMPARE(texts("Payer"), QStringList({"Да", "Нет", "Нет"}));

        // The formats follow the open project's decimals; with none open, the initial ones.
        QCOMPARE(GetCostFormats().cost, QStringLiteral("0.00;-0.00;0"));
        dm_->SetDisplayFormats();
        // The fields end in `#` where the format above ends in 0, so a zero appears in the grid as
        // an empty cell.
        QCOMPARE(ds->fieldByName("PCost")->displayFormat(), QStringLiteral("0.00;-0.00;#"));
        QCOMPARE(ds->fieldByName("PSbor")->displayFormat(), QStringLiteral("0;-0;#"));
        QCOMPARE(ds->fieldByName("PRate")->displayFormat(), QStringLiteral("0.000;-0.000;#"));
        // The dictionary keeps four decimals, although none of the project's settings is 4.
        QCOMPARE(dm_->adsDictionary->fieldByName("Max17")->displayFormat(),
                 QStringLiteral("0.0000;-0.0000;#"));

        // An export date the number already has (within 0.1 day) is refused, its own included.
        ScriptedMessageBoxes boxes;
        ds->first();
        ds->edit();
        ds->fieldByName("DateSaveXML")->setText("01.04.2012");
        QCOMPARE(boxes.texts(), QStringList{"Такой кадастровый номер и дата выхрузки в XML уже существуют!"});
        // The next day is a whole day away from 41000, well beyond the limit of 0.1, so it is
        // accepted and stored as 41001.
        ds->fieldByName("DateSaveXML")->setText("02.04.2012");
        QCOMPARE(ds->fieldByName("DateSaveXML")->asFloat(), 41001.0);
        // A text that is no date goes to the caller as an exception: the field keeps 41001 and no
        // further message box appears.
        QVERIFY_THROWS_EXCEPTION(db::SqlError, ds->fieldByName("DateSaveXML")->setText("not a date"));
        QCOMPARE(ds->fieldByName("DateSaveXML")->asFloat(), 41001.0);
        QCOMPARE(boxes.texts().size(), 1);
        ds->cancel();
        dm_->CloseDatabase();
        // The decimals of the closed project no longer apply: the cost goes back from two decimals
        // to four.
        QCOMPARE(GetCostFormats().cost, QStringLiteral("0.0000;-0.0000;0"));
        QCOMPARE(GetValueFormats("#").sbor, QStringLiteral("0;-0;#"));
    }

    void landUsersComboUnderACode() {
        const QString path = copyTemplate(dir_);
        execOn(
            path,
            "INSERT INTO Zors (Name, KLADR) VALUES ('Колхоз', '7600100000000'), ('артель', '7600100000000'),"
            " ('Совхоз', '7600200000000')");
        QComboBox combo;
        FillZorsComboBox(&combo, "7600100000000"); // not connected: nothing
        QCOMPARE(combo.count(), 0);
        QVERIFY(dm_->OpenDatabase(path, true));
        FillZorsComboBox(&combo, "7600100000000");
        QCOMPARE(combo.count(), 2);
        // The order ignores case: by character code the capital letter of the other name would
        // come before this small one.
        QCOMPARE(combo.itemText(0), QStringLiteral("артель"));
        // The item data holds the row's ID, which is 1 here because this name was inserted first,
        // even though it is listed second.
        QCOMPARE(combo.itemData(1).toInt(), 1);
        combo.setCurrentIndex(1);
        // An empty code lists the land users of all codes. The selected one is still in the list,
        // so it stays selected.
        FillZorsComboBox(&combo, "");
        QCOMPARE(combo.count(), 3);
        QCOMPARE(combo.currentText(), QStringLiteral("Колхоз"));
        FillZorsComboBox(&combo, "7600200000000");
        // The selected land user is not under this code, so nothing is selected; the first item
        // does not take its place.
        QCOMPARE(combo.currentIndex(), -1);
    }

    // --- grid routines -----------------------------------------------------------------------

    void numberGridColumnsSkipsHiddenOnes() {
        TVantDBGrid grid;
        grid.SetColCount(4);
        grid.SetFixedRows(2);
        grid.GetHeaderCell(1, 1)->Text = "kept";
        // A width of -1 makes the column hidden. It gets no number and uses none up: the columns
        // after it go on with 02 and 03, and its own text stays.
        grid.SetColWidth(1, -1);
        NumberGridColumns(&grid, 1);
        NumberGridColumns(nullptr, 1);
        QStringList texts;
        for (int col = 0; col < 4; ++col)
            texts << grid.GetHeaderCell(col, 1)->Text;
        QCOMPARE(texts, QStringList({"01", "kept", "02", "03"}));
    }

    void postingAGridEdit() {
        const QString path = copyTemplate(dir_);
        execOn(path, "INSERT INTO MOs (Name) VALUES ('a'), ('b')");
        QVERIFY(dm_->OpenDatabase(path, true));
        db::TDataSet* ds = dm_->adsMOs;
        ds->open();
        TVantDBGrid grid;
        grid.SetColCount(1);
        grid.SetDataSource(ds);
        // No grid means nothing to post, which counts as success, so callers need not check for
        // one first.
        QVERIFY(PostGridEdit(nullptr));
        QVERIFY(SetGridEditMode(&grid, true));
        QVERIFY(grid.OptionsCopy.testFlag(goEditing));

        // An edited row is posted.
        ds->edit();
        ds->fieldByName("Name")->setValue("renamed");
        QVERIFY(PostGridEdit(&grid));
        QCOMPARE(ds->state(), db::TDataSet::State::Browse);
        QCOMPARE(scalarOf(path, "SELECT Name FROM MOs WHERE ID = 1").toString(), QStringLiteral("renamed"));

        // A silent abort counts as taken unless the row was rejected.
        ds->BeforePost = [](db::TDataSet& d) {
            d.cancel();
            db::Abort();
        };
        dm_->ValidationFailed = false;
        ds->edit();
        ds->fieldByName("Name")->setValue("x");
        QVERIFY(PostGridEdit(&grid));
        // Aborts without cancelling, so the row stays in edit mode with `y` in it. The flag is set
        // by hand here, in place of the rule that would reject the row.
        ds->BeforePost = [](db::TDataSet&) { db::Abort(); };
        dm_->ValidationFailed = true;
        ds->edit();
        ds->fieldByName("Name")->setValue("y");
        QVERIFY(!PostGridEdit(&grid));
        // Switching editing off posts the pending edit first, so the answer of that post decides
        // whether the mode may change.
        QVERIFY(!SetGridEditMode(&grid, false)); // the pending post fails: editing stays on
        QVERIFY(grid.OptionsCopy.testFlag(goEditing));

        // A database error is shown and refuses the edit.
        ds->BeforePost = nullptr;
        dm_->ValidationFailed = false;
        execOn(path, "CREATE TRIGGER NoNames BEFORE UPDATE ON MOs BEGIN SELECT RAISE(ABORT, 'refused'); END");
        ScriptedMessageBoxes boxes;
        QVERIFY(!PostGridEdit(&grid));
        QCOMPARE(boxes.texts(), QStringList{"Значение нарушает правило таблицы.\n\nrefused"});
        // Drops the pending edit; otherwise switching editing off would try to post it again and
        // be refused like before.
        ds->cancel();
        QVERIFY(SetGridEditMode(&grid, false));
        QVERIFY(!grid.OptionsCopy.testFlag(goEditing));
    }

    // The row rules work without any window: they say what happened through the module's signals
    // and show nothing themselves.
    void rowRulesSayWhatHappenedWithoutAWindow() {
        const QString path = copyTemplate(dir_);
        execOn(path, "INSERT INTO MOs (ID, Name) VALUES (1, 'a'), (2, 'b');"
                     "INSERT INTO Posels (ID, KLADR, MOsID) VALUES (1, '7600000100000', 1)");
        ScriptedMessageBoxes boxes;
        QVERIFY(dm_->OpenDatabase(path, true));
        QSignalSpy rejected(dm_.get(), &TDatabaseModule::RowRejected);
        QSignalSpy writtenBack(dm_.get(), &TDatabaseModule::RowWrittenBack);
        QSignalSpy tablesChanged(dm_.get(), &TDatabaseModule::TablesChanged);
        QSignalSpy placeholderCancelled(dm_.get(), &TDatabaseModule::PlaceholderCancelled);

        db::TDataSet* posels = dm_->adsPosels;
        if (!posels->active()) posels->open();
        QVERIFY(posels->locateKey(1));
        posels->edit();
        // Empties the link to the municipality, which a settlement must have, so the rule rejects
        // the row.
        posels->fieldByName("MOsID")->setValue(QVariant());
        QCOMPARE(posels->post(), db::TDataSet::Outcome::Aborted);
        QVERIFY(dm_->ValidationFailed);
        QCOMPARE(rejected.size(), 1);
        QCOMPARE(rejected[0][0].value<db::TDataSet*>(), posels);
        QCOMPARE(rejected[0][1].toString(),
                 QStringLiteral("Заполните поле \"Муниципальное образование\"!!!"));
        // The signal names `Name`, not the emptied `MOsID`, as the field to go with the message.
        QCOMPARE(rejected[0][2].toString(), QStringLiteral("Name"));
        QCOMPARE(posels->state(), db::TDataSet::State::Edit); // kept for correction

        // A changed link is written back by the rule, which asks for the table to be read again.
        posels->fieldByName("MOsID")->setValue(2);
        // Aborted again, but this time because the rule has written the link itself and the
        // dataset must not write it a second time. `ValidationFailed` tells the two cases apart,
        // and `PostGridEdit` relies on it too.
        QCOMPARE(posels->post(), db::TDataSet::Outcome::Aborted);
        QVERIFY(!dm_->ValidationFailed);
        QCOMPARE(writtenBack.size(), 1);
        QCOMPARE(writtenBack[0][0].value<db::TDataSet*>(), posels);
        QCOMPARE(tablesChanged.size(), 1);
        QCOMPARE(scalarOf(path, "SELECT MOsID FROM Posels WHERE ID = 1").toInt(), 2);

        // The first edit of a placeholder row cancelled: the row should go again.
        db::TDataSet* mos = dm_->adsMOs;
        if (!mos->active()) mos->open();
        // The row just appended and posted counts as a placeholder until its first edit is
        // finished; cancelling that edit sends the signal, and removing the row is left to whoever
        // receives it.
        mos->append();
        mos->fieldByName("Name")->setValue("c");
        QCOMPARE(mos->post(), db::TDataSet::Outcome::Done);
        mos->edit();
        mos->cancel();
        QCOMPARE(placeholderCancelled.size(), 1);
        QCOMPARE(placeholderCancelled[0][0].value<db::TDataSet*>(), mos);

        QVERIFY(boxes.texts().isEmpty());
    }

    void recentListIsRewrittenWithoutGaps() {
        WriteRecentList({"/a.mds", "/b.mds", "/c.mds", "/d.mds"});
        // Shorter than the list before it, so the entries numbered 3 and 4 have to be removed;
        // otherwise the reading would mix old paths with new ones.
        WriteRecentList({"/x.mds", "/y.mds"});
        QCOMPARE(ReadRecentList(), QStringList({"/x.mds", "/y.mds"}));
        QVERIFY(!OpenProgramSettings()->contains("DBKadastrPath3"));
        // The first entry of the list becomes the path a new module starts with.
        QCOMPARE(Tdm().InitialPath, QStringLiteral("/x.mds"));

        // A number missing from the stored list (edited by hand) is skipped, not the end.
        OpenProgramSettings()->setValue("DBKadastrPath4", "/z.mds");
        QCOMPARE(ReadRecentList(), QStringList({"/x.mds", "/y.mds", "/z.mds"}));
    }

    void markTablesChangedMarksTheFourTabs() {
        MarkTablesChanged(); // no main window: nothing happens
        TWndMain window;
        WndMain = &window; // as start-up sets it
        MarkTablesChanged();
        const QList<LandForm> marked{LandForm::MOs, LandForm::Rates, LandForm::Posels, LandForm::Parcels};
        // Goes through every form, so a tab marked without need fails the test just like one that
        // was left out.
        for (int i = 0; i < kLandFormCount; ++i) {
            const LandForm form = LandForm(i);
            QCOMPARE(window.Form(form)->NeedsReload, marked.contains(form));
        }
    }

    // Replacements in the plots grid reach Parcels columns of the fields' own types; the filter's
    // columns are those of the plots query's tables.
    void plotsSearchNamesColumnsOfThePlotsTables() {
        QVERIFY(dm_->OpenDatabase(copyTemplate(dir_), true));
        const QStringList parcels = db::columnNames(dm_->ADOKadastrConnection, QStringLiteral("Parcels"));
        // Picks nothing. It is here because the settlement and the use kind can be replaced only
        // when a picker is passed.
        const TFindPicker picker = [] { return std::optional<TFindPick>(); };
        const TReplaceTarget target = ParcelsReplaceTarget(picker, picker);
        const QHash<db::FieldType, TReplaceKind> kinds = {{db::FieldType::String, TReplaceKind::Text},
                                                          {db::FieldType::Float, TReplaceKind::Number},
                                                          {db::FieldType::Boolean, TReplaceKind::YesNo},
                                                          {db::FieldType::DateTime, TReplaceKind::Date}};
        for (const TReplaceColumn& c : target.columns) {
            const db::TField* field = dm_->adsParcels->findField(c.fieldName);
            QVERIFY2(field && !field->readOnly(), qPrintable(c.fieldName));
            // SQLite ignores case in column names, so the comparison does too.
            QVERIFY2(parcels.contains(c.column, Qt::CaseInsensitive), qPrintable(c.column));
            // Picked columns are left out, because there the grid shows a text while the
            // replacement writes the ID of the chosen row, so the two types need not agree.
            if (c.kind != TReplaceKind::Picked) QCOMPARE(c.kind, kinds.value(field->dataType()));
        }
        // The address is a calculated field and cannot be written; replacing it changes the plot's
        // link to its settlement.
        QCOMPARE(target.Find(QStringLiteral("AddrPosel"))->column, QStringLiteral("PoselsID"));
        QCOMPARE(target.Find(QStringLiteral("SegmentNo"))->column, QStringLiteral("VRIsID"));
        for (const char* kept : {"CadastralNo", "CadastralNo2", "DateSaveXML", "MOsName", "KLADR", "ZorName"})
            QVERIFY2(!target.Find(QString::fromLatin1(kept)), kept);
        // Without the pickers the settlement and the use kind are searched only.
        QVERIFY(ParcelsReplaceTarget().Find(QStringLiteral("SegmentNo"))->column.isEmpty());
        SettleProgramAccount(ProjectAccount::Restricted);
        // The target was made while the administrator's account was in force, so the right is
        // asked for at the time of the call and not stored when the target is made.
        QVERIFY(!target.mayWrite());
        SettleProgramAccount(ProjectAccount::Administrator);

        const QHash<QString, QString> columns = ParcelsFilterColumns();
        for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
            QVERIFY2(dm_->adsParcels->findField(it.key()), qPrintable(it.key()));
            // Runs the plots query with each filter column in a condition, so a column that its
            // tables do not have ends in an SQL error. The condition is simply appended, which
            // requires that the stored query has no `WHERE` or `ORDER BY` of its own at the end.
            db::Statement st(dm_->ADOKadastrConnection, dm_->StoredCommandText(dm_->adsParcels) +
                                                            QStringLiteral(" WHERE ") + it.value() +
                                                            QStringLiteral(" IS NULL LIMIT 1"));
            // The template has no plots, so a valid query gives no row.
            QVERIFY(!st.step());
        }
    }
};

// Supplies `main` with the application object that the grids, the combo box and the main window
// need. The class is declared in a .cpp file, so the output of moc has to be included below it.
QTEST_MAIN(TestLandDataModule)
#include "tst_land_dm.moc"
