#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/db/Transaction.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace db;

namespace {

// Plots joined to their settlements, the shape the plots tab shows.
const char* kPlotsQuery = "SELECT p.ID, p.CadastralNo, p.Area, p.Note, p.PoselsID, s.Name AS PoselName "
                          "FROM Parcels p LEFT JOIN Posels s ON s.ID = p.PoselsID";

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

class TestDataSet : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    Connection m_db;

    void setUpPlots(TDataSet& ds, bool keyed) {
        ds.setConnection(&m_db);
        ds.setCommandText(QString::fromUtf8(kPlotsQuery));
        ds.addField(QStringLiteral("ID"), FieldType::AutoInc).setVisible(false);
        ds.addField(QStringLiteral("No"), FieldType::Integer, 0, FieldKind::Calculated)
            .setOnGetText([](TField& f, QString& text, bool) {
                if (f.dataSet()->recNo() > 0) text = QString::number(f.dataSet()->recNo());
            });
        ds.addField(QStringLiteral("CadastralNo"), FieldType::String, 40)
            .setDisplayLabel(QStringLiteral("Кадастровый номер"));
        ds.addField(QStringLiteral("Area"), FieldType::Float)
            .setDisplayFormat(QStringLiteral("0.00;-0.00;#"));
        ds.addField(QStringLiteral("Note"), FieldType::String, 255);
        ds.addField(QStringLiteral("PoselsID"), FieldType::Integer);
        ds.addField(QStringLiteral("PoselName"), FieldType::String, 150).setReadOnly(true);
        ds.setKeyField(QStringLiteral("ID"));
        ds.setFetchAll(!keyed);
        ds.setBaseTable(QStringLiteral("Parcels"));
        ds.mapColumns({QStringLiteral("CadastralNo"), QStringLiteral("Area"), QStringLiteral("Note"),
                       QStringLiteral("PoselsID")});
        ds.setPageSize(2); // several pages even on a small table
    }

    QStringList column(TDataSet& ds, const QString& field) {
        QStringList out;
        const int fi = ds.fieldByName(field)->index();
        for (int r = 0; r < ds.viewRowCount(); ++r)
            out << ds.displayTextAt(r, fi);
        return out;
    }

    QStringList updatedColumns() {
        Statement st(m_db, QStringLiteral("SELECT Col FROM UpdateLog ORDER BY rowid"));
        QStringList out;
        while (st.step())
            out << st.columnText(0);
        return out;
    }

private Q_SLOTS:
    void init() {
        static int run = 0;
        m_db.open(m_dir.filePath(QStringLiteral("plots%1.mds").arg(++run)), OpenMode::Create);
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
        QVERIFY(ds.locate(QStringLiteral("CadastralNo"), {QStringLiteral("09:01:0000001:0001")}));
        // Someone else changes the area after the row was read: it must survive our post.
        m_db.execute(
            QStringLiteral("UPDATE Parcels SET Area = 999 WHERE CadastralNo = '09:01:0000001:0001'"));
        m_db.execute(QStringLiteral("DELETE FROM UpdateLog"));

        ds.edit();
        ds.fieldByName(QStringLiteral("Note"))->setAsString(QStringLiteral("новая"));
        ds.fieldByName(QStringLiteral("CadastralNo"))
            ->setAsString(QStringLiteral("09:01:0000001:0001")); // same
        QCOMPARE(ds.post(), TDataSet::Outcome::Done);

        QCOMPARE(updatedColumns(), QStringList{QStringLiteral("Note")});
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT Area FROM Parcels WHERE Note = 'новая'")).toDouble(),
                 999.0);
        // The posted row was re-read: it shows the other writer's area and the joined name.
        QCOMPARE(ds.fieldByName(QStringLiteral("Area"))->asFloat(), 999.0);
        QCOMPARE(ds.fieldByName(QStringLiteral("PoselName"))->asString(), QStringLiteral("Ивановка"));

        // Changing the settlement writes the key column and re-reads the joined name.
        m_db.execute(QStringLiteral("DELETE FROM UpdateLog"));
        ds.edit();
        ds.fieldByName(QStringLiteral("PoselsID"))->setAsInteger(2);
        QCOMPARE(ds.post(), TDataSet::Outcome::Done);
        QCOMPARE(updatedColumns(), QStringList{QStringLiteral("PoselsID")});
        QCOMPARE(ds.fieldByName(QStringLiteral("PoselName"))->asString(), QStringLiteral("Петровка"));

        // A joined column can't be edited; nothing changed means nothing written.
        m_db.execute(QStringLiteral("DELETE FROM UpdateLog"));
        ds.edit();
        QVERIFY_THROWS_EXCEPTION(
            SqlError, ds.fieldByName(QStringLiteral("PoselName"))->setAsString(QStringLiteral("x")));
        QCOMPARE(ds.post(), TDataSet::Outcome::Done);
        QVERIFY(updatedColumns().isEmpty());
    }

    void abortingHooksChangeNothing() {
        TDataSet ds;
        setUpPlots(ds, true);
        int cancelled = 0;
        ds.BeforePost = [](TDataSet&) { Abort(); };
        ds.BeforeCancel = [&](TDataSet&) { ++cancelled; };
        ds.BeforeDelete = [](TDataSet&) { Abort(); };
        ds.open();
        const QString before =
            m_db.scalar(QStringLiteral("SELECT group_concat(Note, '|') FROM Parcels")).toString();

        ds.edit();
        ds.fieldByName(QStringLiteral("Note"))->setAsString(QStringLiteral("изменено"));
        QCOMPARE(ds.post(), TDataSet::Outcome::Aborted);
        QCOMPARE(ds.state(), TDataSet::State::Edit); // still editing, the edit kept
        QCOMPARE(ds.fieldByName(QStringLiteral("Note"))->asString(), QStringLiteral("изменено"));
        QVERIFY(!ds.next()); // a move needs the post, which is refused
        QCOMPARE(ds.recNo(), 1);
        QCOMPARE(ds.cancel(), TDataSet::Outcome::Done);
        QCOMPARE(cancelled, 1);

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
            set.cancel();
            Abort();
        };
        ds.edit();
        ds.fieldByName(QStringLiteral("Note"))->setAsString(QStringLiteral("сам"));
        QCOMPARE(ds.post(), TDataSet::Outcome::Aborted);
        QCOMPARE(ds.state(), TDataSet::State::Browse);
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels WHERE Note = 'сам'")).toInt(), 1);
    }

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
        const QStringList ascending{"", "АКАЦИЯ", "Береза", "ель", "Ёлка", "яблоня"}; // null first
        QCOMPARE(column(ds, QStringLiteral("Note")), ascending);
        QCOMPARE(column(ds, QStringLiteral("No")), (QStringList{"1", "2", "3", "4", "5", "6"}));

        QVERIFY(ds.locate(QStringLiteral("Note"), {QStringLiteral("ЁЛКА")}, TDataSet::CaseInsensitive));
        QCOMPARE(ds.recNo(), 5);
        QVERIFY(
            !ds.locate(QStringLiteral("Note"), {QStringLiteral("ЁЛКА")})); // case matters without the option
        QCOMPARE(ds.recNo(), 5);
        QVERIFY(ds.locate(QStringLiteral("Note"), {QStringLiteral("бер")},
                          TDataSet::CaseInsensitive | TDataSet::PartialKey));
        QCOMPARE(ds.recNo(), 3);

        // Insert in the middle, then delete another row: numbers follow the list.
        ds.insert();
        ds.fieldByName(QStringLiteral("CadastralNo"))->setAsString(QStringLiteral("09:01:0000003:0001"));
        ds.fieldByName(QStringLiteral("Note"))->setAsString(QStringLiteral("вяз"));
        ds.fieldByName(QStringLiteral("PoselsID"))->setAsInteger(1);
        QCOMPARE(ds.pendingInsertRow(), 2);
        QCOMPARE(ds.viewRowCount(), 7);
        QCOMPARE(ds.post(), TDataSet::Outcome::Done);
        QCOMPARE(ds.recNo(), 3);
        QCOMPARE(ds.recordCount(), 7);
        QCOMPARE(ds.fieldByName(QStringLiteral("PoselName"))->asString(), QStringLiteral("Ивановка"));
        const QVariant newId = ds.fieldByName(QStringLiteral("ID"))->value();
        QVERIFY(newId.toLongLong() > 6);

        QVERIFY(ds.locate(QStringLiteral("Note"), {QStringLiteral("АКАЦИЯ")}));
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
        QVERIFY(ds.moveBy(-10));
        QVERIFY(ds.bof());
        QCOMPARE(ds.recNo(), 1);

        ds.setSort(QStringLiteral("Area"), TDataSet::SortOrder::Ascending);
        QCOMPARE(column(ds, QStringLiteral("Area")),
                 (QStringList{"", "75,50", "330,00", "500,00", "1200,00", "1200,00"}));
        ds.setIndexFieldNames(QString());
        QCOMPARE(ds.sortOrder(), TDataSet::SortOrder::None);

        ds.setFilter(QStringLiteral("Area >= ?"), {500});
        QCOMPARE(ds.recordCount(), 3);
        QVERIFY(!ds.locate(QStringLiteral("Note"), {QStringLiteral("ель")}));

        QCOMPARE(
            m_db.scalar(QStringLiteral(
                            "SELECT group_concat(Note, '|') FROM (SELECT Note FROM Parcels ORDER BY ID)"))
                .toString(),
            QStringLiteral("яблоня|Береза|ель|Ёлка|вяз"));
    }

    // Sorting agrees with the database's own ORDER BY (RU_NOCASE for texts, nulls smallest) on a
    // table large enough for the sort's big buffers, and rows with equal values keep the query's
    // order in both directions.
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
        m_db.exec(QStringLiteral("CREATE TABLE Big(ID INTEGER PRIMARY KEY, Note TEXT, Area REAL)"));
        // Pieces that differ only in case, "ё" beside "е", Latin, digits, other scripts, empty.
        const QStringList pieces{"",  "а", "А", "е", "Е", "ё", "Ё", "ж", "я", "Я",  "a", "A",
                                 "z", "Z", "0", "9", " ", "-", "ß", "Ω", "ω", "中", "😀", "Ивановка"};
        QRandomGenerator random(20240601);
        {
            Transaction tx(m_db);
            Statement insert(m_db, QStringLiteral("INSERT INTO Big(ID, Note, Area) VALUES (?, ?, ?)"));
            for (int i = 0; i < 30000; ++i) {
                QString note;
                for (int n = random.bounded(5); n > 0; --n)
                    note += pieces.at(random.bounded(int(pieces.size())));
                const int area = random.bounded(400) - 100;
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
        ds.setConnection(&m_db);
        ds.setCommandText(QStringLiteral("SELECT ID, Note, Area FROM Big ORDER BY rowid"));
        ds.setKeyField(QStringLiteral("ID"));
        ds.setFetchAll(!keyed);
        ds.open();
        const qint64 cacheSize = m_db.scalar(QStringLiteral("PRAGMA cache_size")).toLongLong();
        ds.setSort(field, ascending ? TDataSet::SortOrder::Ascending : TDataSet::SortOrder::Descending);

        QList<qint64> expected;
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
        QCOMPARE(actual, expected);
        QCOMPARE(ds.recNo(), 1);
        // The page cache of the connection, held small while the column was read, is back.
        QCOMPARE(m_db.scalar(QStringLiteral("PRAGMA cache_size")).toLongLong(), cacheSize);
    }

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
        ds.edit();
        ds.fieldByName(QStringLiteral("CadastralNo"))->setAsString(oddNo);
        QCOMPARE(ds.post(), TDataSet::Outcome::Done);
        QCOMPARE(
            m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels WHERE Note = ? AND CadastralNo = ?"),
                        {odd, oddNo})
                .toInt(),
            1);
        ds.first();
        QVERIFY(ds.locate(QStringLiteral("Note"), {odd}));
        QCOMPARE(ds.fieldByName(QStringLiteral("CadastralNo"))->asString(), oddNo);
        QVERIFY(ds.locate(QStringLiteral("Note"), {QStringLiteral("Д'АРТ")},
                          TDataSet::CaseInsensitive | TDataSet::PartialKey));
    }

    void fieldsOutliveTheQueryAndTextIsCut() {
        TDataSet ds;
        setUpPlots(ds, true);
        TField* note = ds.fieldByName(QStringLiteral("Note"));
        note->setSize(5).setDisplayLabel(QStringLiteral("При-||мечание"));
        QVERIFY(!ds.active());
        QCOMPARE(note->displayLabelOneLine(), QStringLiteral("При- мечание"));
        QVERIFY(note->value().isNull()); // closed: no value, no crash
        ds.open();
        ds.close();
        ds.open();
        QCOMPARE(ds.fieldByName(QStringLiteral("Note")), note); // the same persistent field
        ds.edit();
        QVERIFY(!note->setAsString(QStringLiteral("длинный текст")));
        QCOMPARE(note->asString(), QStringLiteral("длинн"));
        QVERIFY_THROWS_EXCEPTION(SqlError,
                                 ds.fieldByName(QStringLiteral("Area"))->setText(QStringLiteral("12a")));
        ds.fieldByName(QStringLiteral("Area"))->setText(QStringLiteral("12,5"));
        QCOMPARE(ds.fieldByName(QStringLiteral("Area"))->asFloat(), 12.5);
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

    void notificationsCanBeSuspended() {
        TDataSet ds;
        setUpPlots(ds, true);
        ds.open();
        QSignalSpy changed(&ds, &TDataSet::dataSetChanged);
        QSignalSpy scrolled(&ds, &TDataSet::dataSetScrolled);
        ds.disableControls();
        while (!ds.eof())
            ds.next();
        ds.first();
        QCOMPARE(scrolled.count(), 0);
        ds.enableControls();
        QCOMPARE(changed.count(), 1);
        ds.next();
        QCOMPARE(scrolled.count(), 1);
        QCOMPARE(scrolled.first().first().toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDataSet)
#include "tst_dataset.moc"
