/*
 * Exercises TDataSet against a real SQLite file and compares what the dataset shows with what the
 * database holds. Before a test row runs, init creates a new database with six parcels, two
 * settlements and triggers that log updated columns; cleanup closes it. A test then configures a
 * local dataset, often through setUpPlots, drives it through open, edit and post, and queries the
 * shared connection directly to see what was really written. Several tests repeat for different
 * ways of holding rows, because the visible result must be the same in each.
 */
#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/db/Transaction.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <sqlite3.h>

#include <memory>

using namespace db;

namespace {

// Plots joined to their settlements, the shape the plots tab shows.
const char* kPlotsQuery = "SELECT p.ID, p.CadastralNo, p.Area, p.Note, p.PoselsID, s.Name AS PoselName "
                          "FROM Parcels p LEFT JOIN Posels s ON s.ID = p.PoselsID";

// One row of test data. A null note stands for SQL NULL: init turns it into an invalid QVariant.
// The number is read as Latin-1 and the note as UTF-8, so Cyrillic may appear in the note but not
// in the number.
struct Plot {
    const char* no;
    double area;
    const char* note;
};

// Notes mix case and Cyrillic so that the text sort is not plain byte order.
const Plot kPlots[] = {
    {"09:01:0000001:0005", 500, "яблоня"}, {"09:01:0000001:0001", 1200, "Береза"},
    {"09:01:0000002:0003", 75.5, "ель"},   {"09:01:0000001:0002", 1200, "Ёлка"},
    {"09:01:0000002:0001", 10, "АКАЦИЯ"},  {"09:01:0000001:0004", 330, nullptr},
};

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data supplies the rows for the slot
// of the same name. The helpers above the slots section are ordinary methods, so the framework
// does not call them as tests. The connection is a member because init opens it and the tests use
// it.
class TestDataSet : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Declared after the temporary directory and so destroyed before it: the connection is gone by
    // the time the directory and its database files are removed.
    Connection m_db;

    // Configures a dataset but leaves it closed, so a test can still change the command, the key,
    // the fields or the hooks before open. With keyed true the rows are fetched in pages by ID;
    // with false they are read whole, still under the ID key.
    void setUpPlots(TDataSet& ds, bool keyed) {
        ds.setConnection(&m_db);
        ds.setCommandText(QString::fromUtf8(kPlotsQuery));
        ds.addField(QStringLiteral("ID"), FieldType::AutoInc).setVisible(false);
        // A calculated field has no column in the query. Its text comes from the handler below,
        // which numbers the rows by their place in the current order, not by ID.
        ds.addField(QStringLiteral("No"), FieldType::Integer, 0, FieldKind::Calculated)
            .setOnGetText([](TField& f, QString& text, bool) {
                // Here recNo answers for the record whose text is being asked for, which is why a
                // whole column of these texts reads 1, 2, 3 and so on. With no record the text is
                // left as it was passed in.
                if (f.dataSet()->recNo() > 0) text = QString::number(f.dataSet()->recNo());
            });
        ds.addField(QStringLiteral("CadastralNo"), FieldType::String, 40)
            .setDisplayLabel(QStringLiteral("Кадастровый номер"));
        // The point in the format is shown as a comma: 75.5 appears as "75,50" and 1200 as
        // "1200,00". A null area gives an empty text.
        ds.addField(QStringLiteral("Area"), FieldType::Float)
            .setDisplayFormat(QStringLiteral("0.00;-0.00;#"));
        ds.addField(QStringLiteral("Note"), FieldType::String, 255);
        ds.addField(QStringLiteral("PoselsID"), FieldType::Integer);
        // The name comes from the joined table, so it cannot be written through Parcels. Assigning
        // to it during an edit throws SqlError.
        ds.addField(QStringLiteral("PoselName"), FieldType::String, 150).setReadOnly(true);
        ds.setKeyField(QStringLiteral("ID"));
        // Switches between the two ways of holding keyed rows. Dropping the key as well, as
        // setUpHolding does, gives the third way, by position.
        ds.setFetchAll(!keyed);
        ds.setBaseTable(QStringLiteral("Parcels"));
        // These are the columns a post may write to the base table. ID and PoselName are left out:
        // the database assigns the first, and the second belongs to Posels.
        ds.mapColumns({QStringLiteral("CadastralNo"), QStringLiteral("Area"), QStringLiteral("Note"),
                       QStringLiteral("PoselsID")});
        ds.setPageSize(2); // several pages even on a small table
    }

    // Collects the shown texts of one field in view order. It counts with viewRowCount, which
    // includes a row being inserted, so during an insert the list is one longer than recordCount.
    QStringList column(TDataSet& ds, const QString& field) {
        QStringList out;
        const int fi = ds.fieldByName(field)->index();
        for (int r = 0; r < ds.viewRowCount(); ++r)
            out << ds.displayTextAt(r, fi);
        return out;
    }

    // Each way of holding rows: by key in pages, by key read whole, by position.
    void holdings() {
        // The number is decoded by setUpHolding: 0 pages by key, 1 reads whole by key, 2 reads
        // whole and then clears the key. Both places must change together.
        QTest::addColumn<int>("holding");
        QTest::newRow("keys and pages") << 0;
        QTest::newRow("keys, rows read whole") << 1;
        QTest::newRow("by position") << 2;
    }
    void setUpHolding(TDataSet& ds, int holding) {
        setUpPlots(ds, holding == 0);
        // Must come after setUpPlots, which sets the key to ID. An empty name removes it, and the
        // rows are then known by position alone.
        if (holding == 2) ds.setKeyField(QString());
    }

    // Returns the columns named by updates since the log was last emptied, in the order the
    // triggers wrote them. A test clears UpdateLog first, otherwise its own preparing updates
    // would be counted too.
    QStringList updatedColumns() {
        Statement st(m_db, QStringLiteral("SELECT Col FROM UpdateLog ORDER BY rowid"));
        QStringList out;
        while (st.step())
            out << st.columnText(0);
        return out;
    }

private Q_SLOTS:
    // Runs before every test row, not once per test, so a data-driven test starts from untouched
    // tables each time.
    void init() {
        // The counter gives each run its own file name (plots1.mds, plots2.mds and so on), so no
        // run meets tables left by an earlier one.
        static int run = 0;
        m_db.open(m_dir.filePath(QStringLiteral("plots%1.mds").arg(++run)), OpenMode::Create);
        // The two settlements get IDs 1 and 2, which tests use as literal PoselsID values.
        // AUTOINCREMENT on Parcels means the ID of a deleted row is not handed out again.
        m_db.exec(QStringLiteral("CREATE TABLE Posels(ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT);"
                                 "CREATE TABLE Parcels(ID INTEGER PRIMARY KEY AUTOINCREMENT, CadastralNo "
                                 "TEXT, Area REAL, Note TEXT,"
                                 " PoselsID INTEGER REFERENCES Posels(ID));"
                                 "CREATE TABLE UpdateLog(Col TEXT);"
                                 "INSERT INTO Posels(Name) VALUES ('Ивановка'), ('Петровка');"));
        // Which columns every UPDATE names in its SET list.
        for (const char* col : {"CadastralNo", "Area", "Note", "PoselsID"})
            m_db.exec(QStringLiteral("CREATE TRIGGER log_%1 AFTER UPDATE OF %1 ON Parcels "
                                     "BEGIN INSERT INTO UpdateLog VALUES ('%1'); END")
                          .arg(QString::fromLatin1(col)));
        // The parcels get IDs 1 to 6 in array order, and all belong to settlement 1, "Ивановка".
        // Tests count on this: unsorted, the first record has area 500, the second has number
        // ending 0001, and the sixth has the null note.
        for (const Plot& p : kPlots)
            m_db.execute(
                QStringLiteral("INSERT INTO Parcels(CadastralNo, Area, Note, PoselsID) VALUES (?, ?, ?, 1)"),
                {QString::fromLatin1(p.no), p.area,
                 p.note ? QVariant(QString::fromUtf8(p.note)) : QVariant()});
    }
    void cleanup() { m_db.close(); }

    void postWritesOnlyChangedBaseColumns() {
        TDataSet ds;
        setUpPlots(ds, true);
        ds.open();
        // Makes the parcel with ID 2 current while its area is still 1200, so the dataset has read
        // a value that is about to become outdated.
        QVERIFY(ds.locate(QStringLiteral("CadastralNo"), {QStringLiteral("09:01:0000001:0001")}));
        // Someone else changes the area after the row was read: it must survive our post.
        m_db.execute(
            QStringLiteral("UPDATE Parcels SET Area = 999 WHERE CadastralNo = '09:01:0000001:0001'"));
        // The update just made has itself logged "Area". Without clearing the log the check after
        // the post would see two columns instead of one.
        m_db.execute(QStringLiteral("DELETE FROM UpdateLog"));

        // Two fields are assigned, but one receives the value it already has. An UPDATE OF trigger
        // fires for a column named in SET even when its value stays equal, so a log holding Note
        // alone proves that the number was left out of the statement.
        ds.edit();
        ds.fieldByName(QStringLiteral("Note"))->setAsString(QStringLiteral("новая"));
        ds.fieldByName(QStringLiteral("CadastralNo"))
            ->setAsString(QStringLiteral("09:01:0000001:0001")); // same
        QCOMPARE(ds.post(), TDataSet::Outcome::Done);

        QCOMPARE(updatedColumns(), QStringList{QStringLiteral("Note")});
        // Had the post written the whole row as it was read, the area would be back at 1200 here.
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT Area FROM Parcels WHERE Note = 'новая'")).toDouble(),
                 999.0);
        // The posted row was re-read: it shows the other writer's area and the joined name.
        QCOMPARE(ds.fieldByName(QStringLiteral("Area"))->asFloat(), 999.0);
        QCOMPARE(ds.fieldByName(QStringLiteral("PoselName"))->asString(), QStringLiteral("Ивановка"));

        // Changing the settlement writes the key column and re-reads the joined name.
        m_db.execute(QStringLiteral("DELETE FROM UpdateLog"));
        ds.edit();
        // The second settlement is "Петровка". The joined name can change only if the row is read
        // again through the query, since PoselName itself is never assigned.
        ds.fieldByName(QStringLiteral("PoselsID"))->setAsInteger(2);
        QCOMPARE(ds.post(), TDataSet::Outcome::Done);
        QCOMPARE(updatedColumns(), QStringList{QStringLiteral("PoselsID")});
        QCOMPARE(ds.fieldByName(QStringLiteral("PoselName"))->asString(), QStringLiteral("Петровка"));

        // A joined column can't be edited; nothing changed means nothing written.
        m_db.execute(QStringLiteral("DELETE FROM UpdateLog"));
        ds.edit();
        // The refused assignment leaves the edit open with no change in it, so the following post
        // ends the edit as Done without issuing an update that the triggers would log.
        QVERIFY_THROWS_EXCEPTION(
            SqlError, ds.fieldByName(QStringLiteral("PoselName"))->setAsString(QStringLiteral("x")));
        QCOMPARE(ds.post(), TDataSet::Outcome::Done);
        QVERIFY(updatedColumns().isEmpty());
    }

    // A row another connection deleted is not saved: the post fails with the reason and keeps the
    // edit; cancelling it reads the rows again, without the deleted one.
    void postOfADeletedRowFailsAndKeepsTheEdit_data() {
        QTest::addColumn<bool>("keyed");
        QTest::newRow("keys and pages") << true;
        QTest::newRow("rows read whole") << false;
    }
    void postOfADeletedRowFailsAndKeepsTheEdit() {
        QFETCH(bool, keyed);
        TDataSet ds;
        // Both ways use the ID key here. Without a base-table key there would be no row to look
        // for when the post finds it gone.
        setUpPlots(ds, keyed);
        ds.open();
        QVERIFY(ds.locate(QStringLiteral("CadastralNo"), {QStringLiteral("09:01:0000001:0001")}));
        // Deleted behind the dataset's back: the current record is still the one that was read,
        // and edit can start on it.
        m_db.execute(QStringLiteral("DELETE FROM Parcels WHERE CadastralNo = '09:01:0000001:0001'"));
        ds.edit();
        ds.fieldByName(QStringLiteral("Note"))->setAsString(QStringLiteral("новая"));
        QString message;
        // Caught by hand, because the test needs the message text and not just the exception type.
        // If nothing is thrown the message stays empty and the next check fails.
        try {
            ds.post();
        } catch (const SqlError& e) {
            message = e.message();
        }
        QVERIFY2(message.contains(QStringLiteral("этой записи уже нет в базе данных")), qPrintable(message));
        QCOMPARE(ds.state(), TDataSet::State::Edit);
        QCOMPARE(ds.fieldByName(QStringLiteral("Note"))->asString(), QStringLiteral("новая"));
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels")).toInt(), 5);
        // Cancel does more than drop the typed note here: the rows are read again, so the count
        // falls to 5 and the deleted number is no longer in the list.
        QCOMPARE(ds.cancel(), TDataSet::Outcome::Done);
        QCOMPARE(ds.recordCount(), 5);
        QVERIFY(!column(ds, QStringLiteral("CadastralNo")).contains(QStringLiteral("09:01:0000001:0001")));
        QVERIFY(!column(ds, QStringLiteral("Note")).contains(QStringLiteral("новая")));
    }

    // A filter that keeps the current record leaves it current (a picker narrows a table, the user
    // picks, the table is widened again); one that drops it goes to the first record.
    void filterKeepsTheCurrentRecordWhereItStays_data() { holdings(); }
    void filterKeepsTheCurrentRecordWhereItStays() {
        QFETCH(int, holding);
        TDataSet ds;
        setUpHolding(ds, holding);
        ds.open();
        // Areas 500, 1200, 1200 and 330 pass the filter, which leaves four records. The value is
        // handed over separately from the condition, through the placeholder.
        ds.setFilter(QStringLiteral("Area >= ?"), {300});
        QCOMPARE(ds.recordCount(), 4);
        QVERIFY(ds.locate(QStringLiteral("CadastralNo"), {QStringLiteral("09:01:0000001:0004")}));
        // The same parcel is fourth of four under the filter and sixth of six without it. The
        // record is therefore followed by identity, and recNo is worked out again for the new
        // list.
        QCOMPARE(ds.recNo(), 4);
        ds.setFilter(QString());
        QCOMPARE(ds.recordCount(), 6);
        QCOMPARE(ds.fieldByName(QStringLiteral("CadastralNo"))->asString(), QStringLiteral("09:01:0000001:0004"));
        QCOMPARE(ds.recNo(), 6);
        // Now 330 fails the condition and the current parcel drops out. The dataset falls back to
        // the first remaining record, the one with ID 2.
        ds.setFilter(QStringLiteral("Area >= ?"), {1000});
        QCOMPARE(ds.recNo(), 1);
        QCOMPARE(ds.fieldByName(QStringLiteral("CadastralNo"))->asString(), QStringLiteral("09:01:0000001:0001"));
    }

    // A query that repeats its key column cannot be held by that key (a row would hide another):
    // it is refused; held by position every row is there.
    void aQueryThatRepeatsItsKeyIsHeldByPosition() {
        TDataSet ds;
        setUpPlots(ds, false);
        // The query ends with its join condition, so another join can simply be appended. Two
        // settlements double the six parcels to twelve rows, and every parcel ID appears twice.
        ds.setCommandText(QString::fromUtf8(kPlotsQuery) + QStringLiteral(" CROSS JOIN Posels AS twice"));
        QVERIFY_THROWS_EXCEPTION(SqlError, ds.open());
        QVERIFY(!ds.active());
        // The failed open left the dataset inactive, so the key can be removed and the same object
        // opened again.
        ds.setKeyField(QString());
        ds.open();
        QCOMPARE(ds.recordCount(), 12);
    }

    // Abort() inside a hook does not reach the caller as an exception: post and deleteRecord
    // return Outcome::Aborted, and the test checks that neither the dataset nor the table has
    // changed.
    void abortingHooksChangeNothing() {
        TDataSet ds;
        setUpPlots(ds, true);
        int cancelled = 0;
        ds.BeforePost = [](TDataSet&) { Abort(); };
        ds.BeforeCancel = [&](TDataSet&) { ++cancelled; };
        ds.BeforeDelete = [](TDataSet&) { Abort(); };
        ds.open();
        // group_concat skips nulls, so this text cannot show a lost row whose note is null. That
        // is why the row count is compared separately at the end.
        const QString before =
            m_db.scalar(QStringLiteral("SELECT group_concat(Note, '|') FROM Parcels")).toString();

        ds.edit();
        ds.fieldByName(QStringLiteral("Note"))->setAsString(QStringLiteral("изменено"));
        QCOMPARE(ds.post(), TDataSet::Outcome::Aborted);
        QCOMPARE(ds.state(), TDataSet::State::Edit); // still editing, the edit kept
        QCOMPARE(ds.fieldByName(QStringLiteral("Note"))->asString(), QStringLiteral("изменено"));
        // Moving off a record under edit first tries to post it. The hook aborts that post, so
        // next returns false and the position stays at 1.
        QVERIFY(!ds.next()); // a move needs the post, which is refused
        QCOMPARE(ds.recNo(), 1);
        // BeforeCancel only counts and does not abort, so the cancel completes. It also frees the
        // dataset for the append that follows.
        QCOMPARE(ds.cancel(), TDataSet::Outcome::Done);
        QCOMPARE(cancelled, 1);

        // The same refusal for a new record: the aborted post leaves the insert pending, and the
        // cancel removes it, so the count is still 6.
        ds.append();
        ds.fieldByName(QStringLiteral("CadastralNo"))->setAsString(QStringLiteral("09:01:0000009:0009"));
        QCOMPARE(ds.post(), TDataSet::Outcome::Aborted);
        ds.cancel();
        QCOMPARE(ds.recordCount(), 6);

        QCOMPARE(ds.deleteRecord(), TDataSet::Outcome::Aborted);
        QCOMPARE(ds.recordCount(), 6);

        QCOMPARE(m_db.scalar(QStringLiteral("SELECT group_concat(Note, '|') FROM Parcels")).toString(),
                 before);
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels")).toInt(), 6);

        // A hook that writes the row itself, cancels and aborts: the dataset is back in browse.
        ds.BeforePost = [&](TDataSet& set) {
            m_db.execute(QStringLiteral("UPDATE Parcels SET Note = ? WHERE ID = ?"),
                         {set.fieldByName(QStringLiteral("Note"))->value(),
                          set.fieldByName(QStringLiteral("ID"))->value()});
            // The values must be read and written before this call, because cancel discards the
            // edit. Abort then stops the outer post from writing the row a second time.
            set.cancel();
            Abort();
        };
        ds.edit();
        ds.fieldByName(QStringLiteral("Note"))->setAsString(QStringLiteral("сам"));
        QCOMPARE(ds.post(), TDataSet::Outcome::Aborted);
        // In the earlier abort the state stayed Edit. Here the hook has already ended the edit
        // itself, so the same Aborted outcome comes with Browse.
        QCOMPARE(ds.state(), TDataSet::State::Browse);
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels WHERE Note = 'сам'")).toInt(), 1);
    }

    // A post the database refuses throws the database's error and leaves the record being edited:
    // the typed value stays, nothing is written, and the same post goes through once the cause
    // is gone.
    void refusedPostKeepsTheEdit_data() {
        // One row describes a refusal and its cure: the first statement makes the database reject
        // the write, the second removes the obstacle, and the field and value are what is typed
        // into the record.
        QTest::addColumn<bool>("inserting");
        QTest::addColumn<QString>("refusal"); // what makes the database refuse the write
        QTest::addColumn<QString>("remedy");  // what lets it through
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        const QString dropTrigger = QStringLiteral("DROP TRIGGER refuse");
        // RAISE(ABORT) in a BEFORE trigger fails the statement and undoes its changes. Dropping
        // the trigger is all that the retry needs.
        QTest::newRow("update refused by a trigger")
            << false
            << "CREATE TRIGGER refuse BEFORE UPDATE ON Parcels BEGIN SELECT RAISE(ABORT, 'отказ'); END"
            << dropTrigger << "Note" << QVariant(QStringLiteral("новая"));
        QTest::newRow("insert refused by a trigger")
            << true
            << "CREATE TRIGGER refuse BEFORE INSERT ON Parcels BEGIN SELECT RAISE(ABORT, 'отказ'); END"
            << dropTrigger << "Note" << QVariant(QStringLiteral("новая"));
        // No preparing statement is needed: the foreign key on PoselsID does the refusing, so this
        // row relies on the connection enforcing foreign keys. Adding settlement 99 then makes the
        // same value valid.
        QTest::newRow("update names a missing settlement")
            << false << QString() << "INSERT INTO Posels(ID, Name) VALUES (99, 'Сидоровка')"
            << "PoselsID" << QVariant(99);
        // The typed number already belongs to the parcel with ID 1. Dropping the index lets the
        // duplicate in, so afterwards two parcels carry it.
        QTest::newRow("insert repeats a unique number")
            << true << "CREATE UNIQUE INDEX one_number ON Parcels(CadastralNo)"
            << "DROP INDEX one_number"
            << "CadastralNo" << QVariant(QStringLiteral("09:01:0000001:0005"));
    }
    void refusedPostKeepsTheEdit() {
        QFETCH(bool, inserting);
        QFETCH(QString, refusal);
        QFETCH(QString, remedy);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        // Folds the whole table into one text for comparing before and after. The ifnull is needed
        // because joining with NULL gives NULL, which group_concat skips, and the parcel without a
        // note would then go unnoticed.
        const QString contents = QStringLiteral("SELECT group_concat(ID || CadastralNo || Area || "
                                                "ifnull(Note, '') || PoselsID, '|') FROM Parcels");
        if (!refusal.isEmpty()) m_db.exec(refusal);
        const QString before = m_db.scalar(contents).toString();
        TDataSet ds;
        setUpPlots(ds, true);
        ds.open();
        // Puts an update on the second parcel rather than on the one that open lands on.
        ds.setRecNo(2);
        if (inserting) {
            ds.append();
            // Fills the new record with acceptable values so that just the field under test can
            // cause the refusal. For the unique number this value is overwritten below by the
            // duplicate one.
            ds.fieldByName(QStringLiteral("CadastralNo"))->setAsString(QStringLiteral("09:01:0000009:0009"));
            ds.fieldByName(QStringLiteral("Area"))->setAsFloat(1);
            ds.fieldByName(QStringLiteral("PoselsID"))->setAsInteger(1);
        } else {
            ds.edit();
        }
        ds.fieldByName(field)->setValue(value);

        QVERIFY_THROWS_EXCEPTION(SqlError, ds.post());
        QCOMPARE(ds.state(), inserting ? TDataSet::State::Insert : TDataSet::State::Edit);
        QCOMPARE(ds.fieldByName(field)->value(), value);
        // Still 6 while a row is being inserted: recordCount leaves the pending row out, unlike
        // viewRowCount.
        QCOMPARE(ds.recordCount(), 6);
        QCOMPARE(m_db.scalar(contents).toString(), before);

        m_db.exec(remedy);
        // Nothing is typed again between the two posts, so success here shows that the kept edit
        // was complete and not merely displayed.
        QCOMPARE(ds.post(), TDataSet::Outcome::Done);
        QCOMPARE(ds.state(), TDataSet::State::Browse);
        QCOMPARE(ds.recordCount(), inserting ? 7 : 6);
        QCOMPARE(ds.fieldByName(field)->value(), value);
        // Looks the row up by the ID the dataset now reports. After an insert this also checks
        // that the record has received its new key from the database. The column name is put in
        // with arg because SQL cannot bind an identifier.
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT %1 FROM Parcels WHERE ID = ?").arg(field),
                             {ds.fieldByName(QStringLiteral("ID"))->value()}),
                 value);
    }

    // The GUI's connection and a worker's write the same file. While the worker holds the write
    // lock, a post waits for it and goes through once the worker commits; held longer than the
    // busy timeout, the post fails with the database's "busy" and keeps the edit for another try.
    void postWaitsForAWorkersWrite_data() {
        QTest::addColumn<bool>("outlastsTimeout");
        QTest::newRow("worker commits within the timeout") << false;
        QTest::newRow("worker holds the lock beyond it") << true;
    }
    void postWaitsForAWorkersWrite() {
        QFETCH(bool, outlastsTimeout);
        // The first semaphore tells the test that the worker holds the lock; the second tells the
        // worker that it may commit. Both are declared before the thread, which captures them by
        // reference.
        QSemaphore locked, release;
        // The path is copied while the lambda is being created, on the test's thread, so the
        // worker never touches m_db. It opens its own connection to the same file.
        std::unique_ptr<QThread> worker(QThread::create([&, path = m_db.path()] {
            Connection own(path);
            // IMMEDIATE takes the write lock at once instead of at the first write. SQLite allows
            // one writer at a time, so from here a post on the other connection has to wait.
            own.exec(QStringLiteral("BEGIN IMMEDIATE"));
            own.execute(QStringLiteral("UPDATE Parcels SET Area = 1 WHERE CadastralNo = ?"),
                        {QStringLiteral("09:01:0000002:0001")});
            locked.release();
            release.tryAcquire(1, 300); // the test's signal, or at most 300 ms
            own.exec(QStringLiteral("COMMIT"));
        }));
        // 50 ms is well below the 300 ms for which the worker may hold the lock, so the post gives
        // up first. Without this line the connection keeps its own timeout, which has to be longer
        // than 300 ms for the other row to pass.
        if (outlastsTimeout) m_db.exec(QStringLiteral("PRAGMA busy_timeout = 50"));
        TDataSet ds;
        setUpPlots(ds, true);
        // The rows are read and the edit is begun before the worker starts, so the post is the
        // first step that can meet the lock.
        ds.open();
        ds.edit();
        ds.fieldByName(QStringLiteral("Note"))->setAsString(QStringLiteral("после работы"));
        worker->start();
        // Blocks until the worker has the lock and has made its change. Without it the post might
        // run first and never have to wait.
        locked.acquire();

        if (outlastsTimeout) {
            try {
                ds.post();
                QFAIL("the post went through while the worker held the lock");
            } catch (const SqlError& e) {
                // Extended result codes keep the primary code in their low byte, so the mask
                // accepts each variant of busy. For example, 517 & 0xFF is 5, which is
                // SQLITE_BUSY.
                QCOMPARE(e.code() & 0xFF, SQLITE_BUSY);
            }
            QCOMPARE(ds.state(), TDataSet::State::Edit);
            QCOMPARE(ds.fieldByName(QStringLiteral("Note"))->asString(), QStringLiteral("после работы"));
            // Lets the worker commit without using up its 300 ms. Waiting for the thread to finish
            // guarantees that the lock is gone before the second try.
            release.release();
            QVERIFY(worker->wait(5000));
        }
        // Shared by both rows. When the worker is within the timeout nobody signals it, so this
        // post waits until tryAcquire runs out and the worker commits; otherwise it is the retry
        // of the kept edit.
        QCOMPARE(ds.post(), TDataSet::Outcome::Done);
        QVERIFY(worker->wait(5000));
        // The note went to the parcel with ID 1 and the area to the one with ID 5. Finding both
        // means neither writer has overwritten the other.
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT count(*) FROM Parcels WHERE Note = 'после работы' OR "
                                            "(Area = 1 AND CadastralNo = '09:01:0000002:0001')"))
                     .toInt(),
                 2);
    }

    // The whole sequence of sorting, locating, inserting and deleting must give the same numbers
    // whether the rows are paged or read whole.
    void positionSortAndLocateAgree_data() {
        QTest::addColumn<bool>("keyed");
        QTest::newRow("keys and pages") << true;
        QTest::newRow("rows read whole") << false;
    }
    void positionSortAndLocateAgree() {
        QFETCH(bool, keyed);
        TDataSet ds;
        setUpPlots(ds, keyed);
        ds.open();
        QCOMPARE(ds.recordCount(), 6);

        ds.setSort(QStringLiteral("Note"), TDataSet::SortOrder::Ascending);
        // The order treats "ё" as a letter of its own after "е": were they equal, "Ёлка" would
        // come before "ель", since "к" precedes "ь". By plain code points "Ёлка" would even come
        // before "АКАЦИЯ".
        const QStringList ascending{"", "АКАЦИЯ", "Береза", "ель", "Ёлка", "яблоня"}; // null first
        QCOMPARE(column(ds, QStringLiteral("Note")), ascending);
        // The numbers run from 1 to 6 although the IDs are now out of order, which shows that they
        // follow the view.
        QCOMPARE(column(ds, QStringLiteral("No")), (QStringList{"1", "2", "3", "4", "5", "6"}));

        QVERIFY(ds.locate(QStringLiteral("Note"), {QStringLiteral("ЁЛКА")}, TDataSet::CaseInsensitive));
        QCOMPARE(ds.recNo(), 5);
        QVERIFY(
            !ds.locate(QStringLiteral("Note"), {QStringLiteral("ЁЛКА")})); // case matters without the option
        QCOMPARE(ds.recNo(), 5);
        // With PartialKey the start of the text is enough, and CaseInsensitive lets "бер" match
        // "Береза". The failed locate just before had left the position at 5, so this one really
        // moves.
        QVERIFY(ds.locate(QStringLiteral("Note"), {QStringLiteral("бер")},
                          TDataSet::CaseInsensitive | TDataSet::PartialKey));
        QCOMPARE(ds.recNo(), 3);

        // Insert in the middle, then delete another row: numbers follow the list.
        ds.insert();
        ds.fieldByName(QStringLiteral("CadastralNo"))->setAsString(QStringLiteral("09:01:0000003:0001"));
        ds.fieldByName(QStringLiteral("Note"))->setAsString(QStringLiteral("вяз"));
        ds.fieldByName(QStringLiteral("PoselsID"))->setAsInteger(1);
        // Positions in the view count from 0 and recNo from 1. Inserting at record 3 puts the
        // pending row at index 2 and makes the view seven rows long.
        QCOMPARE(ds.pendingInsertRow(), 2);
        QCOMPARE(ds.viewRowCount(), 7);
        QCOMPARE(ds.post(), TDataSet::Outcome::Done);
        // The posted row stays where it was inserted. By the sort "вяз" belongs after "Береза",
        // but it is third, before it, and moves only when the sort is set again.
        QCOMPARE(ds.recNo(), 3);
        QCOMPARE(ds.recordCount(), 7);
        QCOMPARE(ds.fieldByName(QStringLiteral("PoselName"))->asString(), QStringLiteral("Ивановка"));
        const QVariant newId = ds.fieldByName(QStringLiteral("ID"))->value();
        // IDs 1 to 6 were used by init, so a larger value shows that the key assigned by the
        // database has been read back into the record.
        QVERIFY(newId.toLongLong() > 6);

        QVERIFY(ds.locate(QStringLiteral("Note"), {QStringLiteral("АКАЦИЯ")}));
        // Record 2 is deleted and the row after it takes its place and its number, so the position
        // stays 2 while the content becomes "вяз".
        QCOMPARE(ds.deleteRecord(), TDataSet::Outcome::Done);
        QCOMPARE(ds.recordCount(), 6);
        QCOMPARE(ds.fieldByName(QStringLiteral("Note"))->asString(), QStringLiteral("вяз")); // the next one
        QCOMPARE(ds.recNo(), 2);
        QCOMPARE(column(ds, QStringLiteral("Note")),
                 (QStringList{"", "вяз", "Береза", "ель", "Ёлка", "яблоня"}));
        QVERIFY(ds.locate(QStringLiteral("ID"), {newId}));
        QCOMPARE(ds.recNo(), 2);

        // Sorting again puts the new row in its place; locate and the numbers agree.
        ds.setSort(QStringLiteral("Note"), TDataSet::SortOrder::Descending);
        QCOMPARE(column(ds, QStringLiteral("Note")),
                 (QStringList{"яблоня", "Ёлка", "ель", "вяз", "Береза", ""}));
        QVERIFY(ds.locate(QStringLiteral("ID"), {newId}));
        QCOMPARE(ds.recNo(), 4);
        QVERIFY(ds.last());
        QCOMPARE(ds.recNo(), 6);
        QVERIFY(ds.eof());
        // Asks for ten steps back from record 6 where only five are possible. The move stops at
        // the first record, reports true and sets bof.
        QVERIFY(ds.moveBy(-10));
        QVERIFY(ds.bof());
        QCOMPARE(ds.recNo(), 1);

        // The inserted parcel was given no area, so its null comes first with an empty text. The
        // value 10 is missing because its parcel was deleted above.
        ds.setSort(QStringLiteral("Area"), TDataSet::SortOrder::Ascending);
        QCOMPARE(column(ds, QStringLiteral("Area")),
                 (QStringList{"", "75,50", "330,00", "500,00", "1200,00", "1200,00"}));
        // An empty list of index fields removes the sort altogether, which sortOrder reports as
        // None.
        ds.setIndexFieldNames(QString());
        QCOMPARE(ds.sortOrder(), TDataSet::SortOrder::None);

        ds.setFilter(QStringLiteral("Area >= ?"), {500});
        QCOMPARE(ds.recordCount(), 3);
        // The parcel "ель" exists in the table, but its area of 75.5 fails the filter. Locate
        // searches the filtered records and so does not find it.
        QVERIFY(!ds.locate(QStringLiteral("Note"), {QStringLiteral("ель")}));

        // The inner query fixes the order in which the notes are joined. The parcel with the null
        // note is still there but does not show, since group_concat skips nulls; the deleted one
        // is gone and the new one comes last.
        QCOMPARE(
            m_db.scalar(QStringLiteral(
                            "SELECT group_concat(Note, '|') FROM (SELECT Note FROM Parcels ORDER BY ID)"))
                .toString(),
            QStringLiteral("яблоня|Береза|ель|Ёлка|вяз"));
    }

    // Sorting agrees with the database's own ORDER BY (RU_NOCASE for texts, nulls smallest) on a
    // table large enough for the sort's big buffers, and rows with equal values keep the query's
    // order in both directions.
    // One column of every record read in one pass gives what the records themselves show: each
    // record once with its key, the record being edited with its edited value, the shown text as
    // the grid shows it; a stop ends the pass; a computed field cannot be read so.
    void oneColumnOfEveryRecordAgreesWithItsRows_data() {
        QTest::addColumn<bool>("keyed");
        QTest::newRow("keys and pages") << true;
        QTest::newRow("rows read whole") << false;
    }
    void oneColumnOfEveryRecordAgreesWithItsRows() {
        QFETCH(bool, keyed);
        TDataSet ds;
        setUpPlots(ds, keyed);
        ds.open();
        ds.setSort(QStringLiteral("Note"), TDataSet::SortOrder::Ascending);
        // By note, the third record is "Береза" with ID 2. Changing its area to 7.25 without
        // posting makes the dataset's value differ from the stored 1200.
        ds.setRecNo(3);
        ds.edit();
        ds.fieldByName(QStringLiteral("Area"))->setValue(7.25);
        const int area = ds.fieldByName(QStringLiteral("Area"))->index();
        const int id = ds.fieldByName(QStringLiteral("ID"))->index();
        // Sized beforehand and filled by row index, so the order of the visits does not matter. A
        // skipped row would stay empty, and a repeated one would push the visit count above 6.
        QStringList seen(ds.recordCount());
        int visits = 0;
        ds.forEachValue(area, [&](int row, qint64 key, const QVariant& value) {
            ++visits;
            seen[row] = QStringLiteral("%1:%2:%3").arg(key).arg(value.toDouble()).arg(ds.displayTextFor(row, area, value));
            return true;
        });
        QStringList expected;
        for (int row = 0; row < ds.recordCount(); ++row)
            expected << QStringLiteral("%1:%2:%3")
                            .arg(ds.fieldValueAt(row, id).toLongLong())
                            .arg(ds.fieldValueAt(row, area).toDouble())
                            .arg(ds.displayTextAt(row, area));
        QCOMPARE(visits, 6);
        QCOMPARE(seen, expected);
        // Index 2 is the record under edit: the raw value is 7.25 and its shown text "7,25", so
        // the pass took the typed value and not the one in the table.
        QVERIFY(seen[2].endsWith(QStringLiteral(":7.25:7,25")));
        // The running number's text sees the record it is asked for.
        QCOMPARE(ds.displayTextFor(4, ds.fieldByName(QStringLiteral("No"))->index(), QVariant()), QStringLiteral("5"));

        visits = 0;
        // The first call returns true at 1 and the second false at 2, so the pass ends after two
        // of the six records.
        ds.forEachValue(area, [&](int, qint64, const QVariant&) { return ++visits < 2; });
        QCOMPARE(visits, 2);
        QVERIFY_THROWS_EXCEPTION(SqlError, ds.forEachValue(ds.fieldByName(QStringLiteral("No"))->index(),
                                                           [](int, qint64, const QVariant&) { return true; }));
    }

    // Builds eight rows: both ways of holding, a text column and a number column, and both
    // directions.
    void sortAgreesWithOrderBy_data() {
        QTest::addColumn<bool>("keyed");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("ascending");
        for (const bool keyed : {true, false})
            for (const char* field : {"Note", "Area"})
                for (const bool ascending : {true, false})
                    QTest::addRow("%s %s %s", keyed ? "keyed" : "whole", field, ascending ? "asc" : "desc")
                        << keyed << QString::fromLatin1(field) << ascending;
    }
    void sortAgreesWithOrderBy() {
        QFETCH(bool, keyed);
        QFETCH(QString, field);
        QFETCH(bool, ascending);
        // An INTEGER PRIMARY KEY is an alias of rowid in SQLite, so "the query's order" used for
        // ties below is simply ascending ID.
        m_db.exec(QStringLiteral("CREATE TABLE Big(ID INTEGER PRIMARY KEY, Note TEXT, Area REAL)"));
        // Pieces that differ only in case, "ё" beside "е", Latin, digits, other scripts, empty.
        const QStringList pieces{"",  "а", "А", "е", "Е", "ё", "Ё", "ж", "я", "Я",  "a", "A",
                                 "z", "Z", "0", "9", " ", "-", "ß", "Ω", "ω", "中", "😀", "Ивановка"};
        // The fixed seed makes each run sort the same data, so a failure can be repeated.
        QRandomGenerator random(20240601);
        {
            // One transaction spares a commit for each of the 30000 inserts. The enclosing block
            // ends the statement and the transaction before the dataset reads the table.
            Transaction tx(m_db);
            Statement insert(m_db, QStringLiteral("INSERT INTO Big(ID, Note, Area) VALUES (?, ?, ?)"));
            // A note is made of 0 to 4 pieces, so empty and repeated notes are common. The ids
            // come out distinct because 7919 and 30011 share no factor: 1, 7920, 15839, 23758,
            // 1666 and so on.
            for (int i = 0; i < 30000; ++i) {
                QString note;
                for (int n = random.bounded(5); n > 0; --n)
                    note += pieces.at(random.bounded(int(pieces.size())));
                // Runs from -100 to 299. Values below -90 become null and the rest are divided by
                // 4, giving -22.5 to 74.75. With 390 possible areas for 30000 rows, ties are
                // plentiful.
                const int area = random.bounded(400) - 100;
                // SQLite refuses new bindings on a statement that has run until it is reset.
                insert.reset();
                // Ids out of reading order, so keys and positions cannot be confused.
                insert.bind(1, qint64(i * 7919 % 30011 + 1));
                insert.bind(2, random.bounded(20) == 0 ? QVariant() : QVariant(note));
                insert.bind(3, area < -90 ? QVariant() : QVariant(area / 4.0));
                insert.exec();
            }
            tx.commit();
        }
        TDataSet ds;
        // No fields are added here, so the dataset takes them from the query; ID can still be
        // found by name after open.
        ds.setConnection(&m_db);
        ds.setCommandText(QStringLiteral("SELECT ID, Note, Area FROM Big ORDER BY rowid"));
        ds.setKeyField(QStringLiteral("ID"));
        ds.setFetchAll(!keyed);
        ds.open();
        // Read before the sort and compared after it, since the sort changes this setting for a
        // while on the shared connection.
        const qint64 cacheSize = m_db.scalar(QStringLiteral("PRAGMA cache_size")).toLongLong();
        ds.setSort(field, ascending ? TDataSet::SortOrder::Ascending : TDataSet::SortOrder::Descending);

        QList<qint64> expected;
        // The trailing rowid is ascending in both directions, so equal values keep the query's
        // order even in a descending sort. It runs on m_db because RU_NOCASE is not a built-in
        // SQLite collation and has to be registered on the connection.
        Statement st(m_db,
                     QStringLiteral("SELECT ID FROM Big ORDER BY %1%2 %3, rowid")
                         .arg(field, field == u"Note" ? QStringLiteral(" COLLATE RU_NOCASE") : QString(),
                              ascending ? QStringLiteral("ASC") : QStringLiteral("DESC")));
        while (st.step())
            expected << st.columnInt64(0);
        QList<qint64> actual;
        const int id = ds.fieldByName(QStringLiteral("ID"))->index();
        for (int r = 0; r < ds.viewRowCount(); ++r)
            actual << ds.fieldValueAt(r, id).toLongLong();
        // The lists of IDs are compared and not the values, so two equal notes or areas in the
        // wrong order also fail.
        QCOMPARE(actual, expected);
        QCOMPARE(ds.recNo(), 1);
        // The page cache of the connection, held small while the column was read, is back.
        QCOMPARE(m_db.scalar(QStringLiteral("PRAGMA cache_size")).toLongLong(), cacheSize);
    }

    // Quotes, semicolons and comment marks must reach the table as plain text on insert and on
    // update, and must still be found by locate.
    void oddTextIsStoredAsItIs() {
        const QString odd = QStringLiteral("д'Артаньян; DROP TABLE Parcels; -- \"конец\"");
        TDataSet ds;
        setUpPlots(ds, true);
        ds.open();
        ds.append();
        ds.fieldByName(QStringLiteral("CadastralNo"))->setAsString(QStringLiteral("09:01:0000001:0009"));
        ds.fieldByName(QStringLiteral("Note"))->setAsString(odd);
        QCOMPARE(ds.post(), TDataSet::Outcome::Done);
        const QString oddNo = QStringLiteral("09'01; --");
        // Edits the row that was just inserted, so the update has to find it by the key the
        // database assigned a moment ago.
        ds.edit();
        ds.fieldByName(QStringLiteral("CadastralNo"))->setAsString(oddNo);
        QCOMPARE(ds.post(), TDataSet::Outcome::Done);
        QCOMPARE(
            m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels WHERE Note = ? AND CadastralNo = ?"),
                        {odd, oddNo})
                .toInt(),
            1);
        // Moves away from the new record so that locate has to find it again.
        ds.first();
        QVERIFY(ds.locate(QStringLiteral("Note"), {odd}));
        QCOMPARE(ds.fieldByName(QStringLiteral("CadastralNo"))->asString(), oddNo);
        QVERIFY(ds.locate(QStringLiteral("Note"), {QStringLiteral("Д'АРТ")},
                          TDataSet::CaseInsensitive | TDataSet::PartialKey));
    }

    // A field added to a closed dataset belongs to the dataset and not to the query result, so a
    // pointer to it stays usable across open and close.
    void fieldsOutliveTheQueryAndTextIsCut() {
        TDataSet ds;
        setUpPlots(ds, true);
        TField* note = ds.fieldByName(QStringLiteral("Note"));
        note->setSize(5).setDisplayLabel(QStringLiteral("При-||мечание"));
        QVERIFY(!ds.active());
        // In one line the label loses both the "||" break and the hyphen before it:
        // "При-||мечание" becomes "Примечание".
        QCOMPARE(note->displayLabelOneLine(), QStringLiteral("Примечание"));
        QVERIFY(note->value().isNull()); // closed: no value, no crash
        ds.open();
        ds.close();
        ds.open();
        QCOMPARE(ds.fieldByName(QStringLiteral("Note")), note); // the same persistent field
        ds.edit();
        // The field was narrowed to five characters, so the text is cut to "длинн". The false
        // result is how the caller learns that something was lost; no exception is thrown.
        QVERIFY(!note->setAsString(QStringLiteral("длинный текст")));
        QCOMPARE(note->asString(), QStringLiteral("длинн"));
        // A text that is not a number is refused outright instead of being read as 12. The comma
        // in the next entry is accepted as the decimal separator.
        QVERIFY_THROWS_EXCEPTION(SqlError,
                                 ds.fieldByName(QStringLiteral("Area"))->setText(QStringLiteral("12a")));
        ds.fieldByName(QStringLiteral("Area"))->setText(QStringLiteral("12,5"));
        QCOMPARE(ds.fieldByName(QStringLiteral("Area"))->asFloat(), 12.5);
        // The value before the edit remains available until the edit ends: 500 is the area of the
        // first parcel.
        QCOMPARE(ds.fieldByName(QStringLiteral("Area"))->oldValue().toDouble(), 500.0);
        ds.cancel();

        // A data field the query does not return is an error at open.
        TDataSet bad;
        bad.setConnection(&m_db);
        bad.setCommandText(QStringLiteral("SELECT ID FROM Parcels"));
        bad.addField(QStringLiteral("Missing"), FieldType::String);
        QVERIFY_THROWS_EXCEPTION(SqlError, bad.open());
        QVERIFY(!bad.active());
    }

    // Lookup fields follow their key fields, also through a lookup of a lookup (an object's
    // settlement gives its municipality, whose name is shown); a dataset without a base table
    // keeps its posted values itself, and locate sees them.
    void lookupsAndRowsKeptInTheDataSet() {
        // Towns link a code to a municipality: the code ending in 100000 leads to 10, "Район А",
        // and the one ending in 200000 to 20, "Район Б". The second building has no code, so its
        // lookup starts out empty.
        m_db.exec(QStringLiteral(
            "CREATE TABLE ObjectTypes(ID INTEGER PRIMARY KEY, ObjectTypeName TEXT);"
            "CREATE TABLE MOs(ID INTEGER PRIMARY KEY, Name TEXT);"
            "CREATE TABLE Towns(ID INTEGER PRIMARY KEY, MOsID INTEGER, KLADR TEXT);"
            "CREATE TABLE Buildings(ID INTEGER PRIMARY KEY AUTOINCREMENT, ObjectTypeID INTEGER, KLADR TEXT);"
            "INSERT INTO ObjectTypes VALUES (1, 'Здание'), (2, 'Помещение');"
            "INSERT INTO MOs VALUES (10, 'Район А'), (20, 'Район Б');"
            "INSERT INTO Towns VALUES (1, 10, '0900000100000'), (2, 20, '0900000200000');"
            "INSERT INTO Buildings(ObjectTypeID, KLADR) VALUES (1, '0900000100000'), (2, NULL);"));
        // Opens a plain source dataset with neither key nor declared fields, which is enough for a
        // lookup to search it.
        auto table = [&](TDataSet& ds, const char* sql) {
            ds.setConnection(&m_db);
            ds.setCommandText(QString::fromUtf8(sql));
            ds.open();
        };
        // Declared before the dataset that looks values up in them, because setLookup is given
        // their addresses; they are destroyed after it.
        TDataSet types, mos, towns;
        table(types, "SELECT * FROM ObjectTypes");
        table(mos, "SELECT * FROM MOs");
        table(towns, "SELECT * FROM Towns");

        TDataSet objects;
        objects.setConnection(&m_db);
        objects.setCommandText(QStringLiteral("SELECT * FROM Buildings"));
        objects.setKeyField(QStringLiteral("ID"));
        objects.setBaseTable(QStringLiteral("Buildings"));
        objects.mapColumns({QStringLiteral("ObjectTypeID"), QStringLiteral("KLADR")});
        objects.addField(QStringLiteral("ID"), FieldType::AutoInc);
        objects.addField(QStringLiteral("ObjectTypeID"), FieldType::Integer);
        objects.addField(QStringLiteral("KLADR"), FieldType::String);
        // The arguments are the source dataset, the key field here, the matching field there, and
        // the field whose value is shown.
        objects.addField(QStringLiteral("ObjectTypeName"), FieldType::String, 36)
            .setLookup(&types, QStringLiteral("ObjectTypeID"), QStringLiteral("ID"),
                       QStringLiteral("ObjectTypeName"));
        // This field is itself a lookup, from code to municipality ID, and it serves as the key of
        // the next one. Neither is among the mapped columns, so a post does not try to write them.
        objects.addField(QStringLiteral("MOsID"), FieldType::Integer)
            .setLookup(&towns, QStringLiteral("KLADR"), QStringLiteral("KLADR"), QStringLiteral("MOsID"));
        objects.addField(QStringLiteral("MOsName"), FieldType::String, 150)
            .setLookup(&mos, QStringLiteral("MOsID"), QStringLiteral("ID"), QStringLiteral("Name"));
        objects.open();
        QCOMPARE(column(objects, QStringLiteral("ObjectTypeName")), (QStringList{"Здание", "Помещение"}));
        QCOMPARE(column(objects, QStringLiteral("MOsName")), (QStringList{"Район А", ""}));

        objects.last();
        objects.edit();
        objects.fieldByName(QStringLiteral("ObjectTypeID"))->setAsInteger(1);
        objects.fieldByName(QStringLiteral("KLADR"))->setAsString(QStringLiteral("0900000200000"));
        // The lookups already follow the new keys during the edit, before anything is posted.
        QCOMPARE(objects.fieldByName(QStringLiteral("ObjectTypeName"))->asString(), QStringLiteral("Здание"));
        QCOMPARE(objects.fieldByName(QStringLiteral("MOsName"))->asString(), QStringLiteral("Район Б"));
        QCOMPARE(objects.post(), TDataSet::Outcome::Done);
        QCOMPARE(column(objects, QStringLiteral("MOsName")), (QStringList{"Район А", "Район Б"}));
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT KLADR FROM Buildings WHERE ID = 2")).toString(),
                 QStringLiteral("0900000200000"));

        // No base table: a before-post handler writes the row by its own SQL, the dataset keeps
        // the posted values; in both ways of holding rows the old value is no longer found.
        for (const bool whole : {false, true}) {
            // Nothing is written to MOs in this loop, so the second pass again finds "Район А" in
            // the table.
            TDataSet named;
            named.setConnection(&m_db);
            named.setCommandText(QStringLiteral("SELECT ID, Name FROM MOs"));
            named.setKeyField(QStringLiteral("ID"));
            named.setFetchAll(whole);
            int written = 0;
            // The hook here only counts, which makes it visible that the dataset issues no SQL of
            // its own when it has no base table.
            named.BeforePost = [&](TDataSet&) { ++written; };
            named.open();
            QVERIFY(named.locate(QStringLiteral("Name"), {QStringLiteral("Район А")}));
            named.edit();
            named.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Район В"));
            QCOMPARE(named.post(), TDataSet::Outcome::Done);
            QCOMPARE(written, 1);
            QCOMPARE(m_db.scalar(QStringLiteral("SELECT Name FROM MOs WHERE ID = 10")).toString(),
                     QStringLiteral("Район А")); // the dataset wrote nothing itself
            // Starts again from the first record. The stored name is still the old one, so a
            // locate that asked the database instead of the kept values would find it wrongly.
            named.first();
            QVERIFY(!named.locate(QStringLiteral("Name"), {QStringLiteral("Район А")}));
            QVERIFY(
                named.locate(QStringLiteral("Name"), {QStringLiteral("район в")}, TDataSet::CaseInsensitive));
            QCOMPARE(named.fieldByName(QStringLiteral("ID"))->asInteger(), 10);
            QCOMPARE(named.lookup(QStringLiteral("ID"), {10}, QStringLiteral("Name")).toString(),
                     QStringLiteral("Район В"));
        }
    }

    // An entered text becomes a value of the field's type and width, or is refused.
    void enteredTextsFollowTheFieldType_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("expected"); // invalid: refused with an error
        // The lowest 16-bit value is accepted, with the spaces around it ignored; 32768 is one
        // above the highest and is refused.
        QTest::newRow("small integer") << "S"
                                       << " -32768 " << QVariant(qlonglong(-32768));
        QTest::newRow("small integer too large") << "S"
                                                 << "32768" << QVariant();
        QTest::newRow("byte") << "B"
                              << "255" << QVariant(qlonglong(255));
        QTest::newRow("byte negative") << "B"
                                       << "-1" << QVariant();
        QTest::newRow("integer") << "I"
                                 << "2147483647" << QVariant(qlonglong(2147483647));
        QTest::newRow("integer too large") << "I"
                                           << "99999999999" << QVariant();
        QTest::newRow("integer with a fraction") << "I"
                                                 << "1,5" << QVariant();
        QTest::newRow("currency keeps four decimals") << "C"
                                                      << "1,23456" << QVariant(1.2346);
        // The entry lies exactly halfway between 0.0000 and 0.0001, and the tie goes to the even
        // digit, giving 0. A decimal point is accepted here as well as the comma.
        QTest::newRow("currency half to even") << "C"
                                               << "0.00005" << QVariant(0.0);
        QTest::newRow("float keeps its digits") << "F"
                                                << "1,23456" << QVariant(1.23456);
    }
    void enteredTextsFollowTheFieldType() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QVariant, expected);
        // The columns have no declared type, so SQLite applies no conversion of its own and the
        // stored value shows what the field produced. The 7 is the value that must survive a
        // refused entry.
        m_db.exec(QStringLiteral("CREATE TABLE Vals(ID INTEGER PRIMARY KEY, S, B, I, C, F);"
                                 "INSERT INTO Vals(ID, S, B, I, C, F) VALUES (1, 7, 7, 7, 7, 7)"));
        TDataSet ds;
        ds.setConnection(&m_db);
        ds.setCommandText(QStringLiteral("SELECT * FROM Vals"));
        ds.setKeyField(QStringLiteral("ID"));
        ds.setBaseTable(QStringLiteral("Vals"));
        ds.mapColumns({"S", "B", "I", "C", "F"});
        ds.addField(QStringLiteral("ID"), FieldType::AutoInc);
        ds.addField(QStringLiteral("S"), FieldType::SmallInt);
        ds.addField(QStringLiteral("B"), FieldType::Byte);
        ds.addField(QStringLiteral("I"), FieldType::Integer);
        ds.addField(QStringLiteral("C"), FieldType::Currency);
        ds.addField(QStringLiteral("F"), FieldType::Float);
        ds.open();
        ds.edit();
        TField* f = ds.fieldByName(field);
        // For a refused text the test ends here: there is nothing to post, only the check that the
        // old 7 is still in the field.
        if (!expected.isValid()) {
            QVERIFY_THROWS_EXCEPTION(SqlError, f->setText(text));
            QCOMPARE(f->asInteger(), 7); // the value is kept
            return;
        }
        f->setText(text);
        QCOMPARE(ds.post(), TDataSet::Outcome::Done);
        const QVariant stored = m_db.scalar(QStringLiteral("SELECT %1 FROM Vals WHERE ID = 1").arg(field));
        // Doubles are compared with QCOMPARE's tolerance, integers exactly.
        if (expected.typeId() == QMetaType::Double)
            QCOMPARE(stored.toDouble(), expected.toDouble());
        else
            QCOMPARE(stored.toLongLong(), expected.toLongLong());
    }

    void notificationsCanBeSuspended() {
        TDataSet ds;
        setUpPlots(ds, true);
        ds.open();
        QSignalSpy changed(&ds, &TDataSet::dataSetChanged);
        QSignalSpy scrolled(&ds, &TDataSet::dataSetScrolled);
        // While controls are disabled the walk through the records sends no scroll signals.
        // Enabling them sends a single dataSetChanged that stands for everything that happened in
        // between.
        ds.disableControls();
        while (!ds.eof())
            ds.next();
        ds.first();
        QCOMPARE(scrolled.count(), 0);
        ds.enableControls();
        QCOMPARE(changed.count(), 1);
        ds.next();
        QCOMPARE(scrolled.count(), 1);
        // The signal's argument is 1 after one step forward from the first record.
        QCOMPARE(scrolled.first().first().toInt(), 1);
    }

    // A calculated field that reads a value outside its row (a share of a total) shows the new
    // value once the rows are recalculated, read whole or in pages alike.
    void calculatedFieldsFollowAChangedTotal() {
        for (const bool keyed : {false, true}) {
            TDataSet ds;
            setUpPlots(ds, keyed);
            // Captured by reference, so the handler sees a later change. While it is 0 the handler
            // assigns nothing and the share stays null.
            double total = 0;
            ds.addField(QStringLiteral("Share"), FieldType::Float, 0, FieldKind::Calculated);
            ds.OnCalcFields = [&total](TDataSet& d) {
                if (total > 0)
                    d.fieldByName(QStringLiteral("Share"))
                        ->setValue(d.fieldByName(QStringLiteral("Area"))->asFloat() / total * 100);
            };
            ds.open();
            const int share = ds.fieldByName(QStringLiteral("Share"))->index();
            // Reading the share now makes the dataset calculate the row with the old total, so a
            // value kept from this point would show up as stale below.
            QVERIFY(ds.fieldValueAt(0, share).isNull());
            total = 5000;
            QSignalSpy changed(&ds, &TDataSet::dataSetChanged);
            // The dataset cannot know that the total has changed, so it has to be told. It
            // announces the new values with one dataSetChanged.
            ds.recalculateFields();
            QCOMPARE(changed.count(), 1);
            QCOMPARE(ds.fieldValueAt(0, share).toDouble(), 10.0); // 500 of 5000
            // With two rows to a page, index 5 lies on the third page, so the recalculation must
            // reach beyond the first one.
            QCOMPARE(ds.fieldValueAt(5, share).toDouble(), 6.6);  // 330 of 5000
        }
    }
};

// Runs the tests without a GUI application. The generated moc file is included after the class
// because Q_OBJECT is used in a source file and not in a header.
QTEST_GUILESS_MAIN(TestDataSet)
#include "tst_dataset.moc"
