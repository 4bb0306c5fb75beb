// The data module's row rules: what an edited plot, settlement or soil row must hold, how a row
// whose joined columns changed is written back, and how a placeholder row is removed again.
#include "tests/fixtures/AdministratorSession.h"
#include "LandTabFixture.h"

#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/grid/VantDBGrid.h"
#include "land/Function.h"

#include <QCoreApplication>

namespace {

using State = db::TDataSet::State;
using Outcome = db::TDataSet::Outcome;

// Every column of a plot's row, as stored.
QVariantList storedRow(const LandTabFixture& f, int id) {
    // Reads over a connection of its own, so the row is what the database file holds and not what
    // the data set has in memory. The values follow the table's column order; an id without a row
    // gives an empty list.
    db::Connection c(f.path);
    db::Statement st(c, QStringLiteral("SELECT * FROM Parcels WHERE ID = ?"));
    st.bind(1, id);
    QVariantList row;
    if (st.step())
        for (int i = 0; i < st.columnCount(); ++i)
            row << st.columnValue(i);
    return row;
}

// The index fits the lists of storedRow because both statements select the same columns in the
// same order. LIMIT 0 fetches no row, as the column names alone are needed.
int columnOf(const LandTabFixture& f, const QString& name) {
    db::Connection c(f.path);
    db::Statement st(c, QStringLiteral("SELECT * FROM Parcels LIMIT 0"));
    return st.columnIndex(name);
}

} // namespace

// Qt Test runs init and cleanup around each test function and each data row, so a test starts from
// a newly started fixture and may change the database file freely. Most checks rest on telling two
// kinds of Aborted apart: a rejection sets ValidationFailed and keeps the row in edit, while a row
// written back leaves it clear.
class TestRowRules : public QObject {
    Q_OBJECT

    LandTabFixture f;

    TVantDBGrid* grid() const { return frmParcels->Grid; }
    QString currentColumnField() const { return grid()->Column(grid()->Col()).Field.FieldName; }

    // Edits plot id with the given field values and posts.
    Outcome editAndPost(int id, const QList<std::pair<QString, QVariant>>& values) {
        // The outcome is handed back without cancelling, so after a rejection the data set is
        // still in edit and the caller or cleanup has to end that.
        db::TDataSet& ds = f.plots();
        // QVERIFY cannot be used in a function that returns a value, so a missing plot ends the
        // program here instead of letting the edit fall on whichever row is current.
        if (!ds.locateKey(id)) qFatal("plot %d is not listed", id);
        ds.edit();
        // All values are set before the single post, so the rules judge them together, as a
        // category with its segment.
        for (const auto& [field, value] : values)
            ds.fieldByName(field)->setValue(value);
        return ds.post();
    }

private Q_SLOTS:
    void init() { f.start(); }
    void cleanup() {
        // A rejected post leaves the row in edit; it is cancelled before the fixture is stopped.
        // dm is tested first because it may be null.
        if (dm && f.plots().isEditing()) f.plots().cancel();
        f.stop();
    }

    // Each row changes one field of plot 1 and leaves the others as stored, so the expected
    // message can come from that field alone.
    void plotRejectionsSayWhyAtTheirColumn_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("column");
        const QString typed = QStringLiteral("CadastralNo2");
        const QString wrongNo = QStringLiteral("Введите правильно значение в поле \"Кадастровый номер\"!");
        QTest::newRow("number empty") << typed << QVariant() << "Заполните поле \"Кадастровый номер\"!" << typed;
        // Blanks count as no number: the message is the one for an empty field, not the one for a
        // wrong number.
        QTest::newRow("number blank") << typed << QVariant("  ") << "Заполните поле \"Кадастровый номер\"!"
                                      << typed;
        // A number needs four parts separated by colons; this one has three.
        QTest::newRow("three numbers") << typed << QVariant("09:01:0000123") << wrongNo << typed;
        // Four good parts do not save a number with something after them: it is refused whole
        // rather than cut at the slash.
        QTest::newRow("trailing text") << typed << QVariant("09:01:0000123:0045/1") << wrongNo << typed;
        QTest::newRow("category empty") << "CategoryID" << QVariant() << "Заполните поле \"Категория\"!"
                                        << "CategoryID";
        QTest::newRow("category 10") << "CategoryID" << QVariant(10) << "Введите правильно категорию (1...8)!"
                                     << "CategoryID";
        QTest::newRow("category 0") << "CategoryID" << QVariant(0) << "Введите правильно категорию (1...8)!"
                                    << "CategoryID";
        QTest::newRow("segment empty") << "SegmentNo" << QVariant() << "Заполните поле \"Номер сегмента\"!"
                                       << "SegmentNo";
        // The category is not set here, so the segment is judged against the category the plot
        // already has.
        QTest::newRow("segment 18 in category 3")
            << "SegmentNo" << QVariant(18) << "Введите правильно номер сегмента!" << "SegmentNo";
        QTest::newRow("segment below 0") << "SegmentNo" << QVariant(-1) << "Введите правильно номер сегмента!"
                                         << "SegmentNo";
        QTest::newRow("settlement empty") << "KLADR" << QVariant() << "Заполните поле \"Населенный пункт\"!"
                                          << "KLADR";
        // A code that is filled in but matches no settlement gets a message of its own, apart from
        // the one for an empty field.
        QTest::newRow("settlement unknown")
            << "KLADR" << QVariant("7609900000100") << "Населенный пункт с таким кодом КЛАДР не найден!" << "KLADR";
        QTest::newRow("area empty") << "Area" << QVariant() << "Заполните поле \"Площадь ЗУ\"!" << "Area";
        // Just under the smallest area: 0.0001 is accepted in
        // otherEditsKeepTheDuplicateMarkAndTheLandUser.
        QTest::newRow("area 0.00009") << "Area" << QVariant(0.00009) << "Введите правильно площадь участка!"
                                      << "Area";
        QTest::newRow("payer empty") << "Payer" << QVariant() << "Заполните поле \"Плательщик налога\"!"
                                     << "Payer";
    }

    void plotRejectionsSayWhyAtTheirColumn() {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        QFETCH(QString, column);
        const QVariantList before = storedRow(f, 1);
        // The grid starts at a column that no data row expects, so the later column check proves
        // that the rejection itself moved the cursor.
        grid()->SetCol(35); // the note
        QCOMPARE(editAndPost(1, {{field, value}}), Outcome::Aborted);
        // Comparing the whole list also proves that one box was shown and no second rule spoke up.
        QCOMPARE(f.boxes->texts(), QStringList{message});
        QCOMPARE(f.boxes->shown().first().flags, AppMsg::Error);
        QCOMPARE(currentColumnField(), column);
        // The outcome alone would not do, since a row written back also ends in Aborted; this flag
        // marks a real rejection.
        QVERIFY(dm->ValidationFailed);
        QCOMPARE(f.plots().state(), State::Edit); // the row waits for its correction
        QVERIFY(!PostGridEdit(grid()));           // and the tab cannot be left meanwhile
        QCOMPARE(storedRow(f, 1), before);
    }

    void useKindOfNoSegmentInItsCategoryIsRefused() {
        // Category 1 allows segment 6; without a use kind of that segment the pair is refused
        // rather than stored as a link to nothing.
        db::Connection(f.path).exec("DELETE FROM VRIs WHERE CategoryID = 1 AND \"No\" = 6");
        QCOMPARE(editAndPost(1, {{"CategoryID", 1}, {"SegmentNo", 6}}), Outcome::Aborted);
        QCOMPARE(f.boxes->texts(),
                 QStringList{"Вид разрешенного использования с таким номером сегмента в этой категории не найден!"});
        // The pair is at fault, but the cursor goes to the segment, not to the category.
        QCOMPARE(currentColumnField(), QStringLiteral("SegmentNo"));
        // Use kind 15 is the link the plot had before the edit.
        QCOMPARE(f.scalar("SELECT VRIsID FROM Parcels WHERE ID = 1").toInt(), 15);
    }

    // The parts are padded with zeros to 2, 2, 7 and 4 digits, so 9:1:123:45 becomes
    // 09:01:0000123:0045. Blanks around a part are dropped, and a part longer than its width, such
    // as 123456, keeps all its digits.
    void typedNumberIsStoredNormalised_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("normal");
        QTest::newRow("short parts") << "9:1:123:45" << "09:01:0000123:0045";
        QTest::newRow("blanks") << " 76 : 1 : 77 : 8" << "76:01:0000077:0008";
        QTest::newRow("long plot number") << "76:01:0000001:123456" << "76:01:0000001:123456";
    }

    void typedNumberIsStoredNormalised() {
        QFETCH(QString, typed);
        QFETCH(QString, normal);
        QCOMPARE(editAndPost(1, {{"CadastralNo2", typed}}), Outcome::Done);
        QVERIFY(f.boxes->texts().isEmpty());
        // Two columns are kept: CadastralNo takes the normalised number, CadastralNo2 the text
        // exactly as typed, blanks included.
        QCOMPARE(f.scalar("SELECT CadastralNo FROM Parcels WHERE ID = 1").toString(), normal);
        QCOMPARE(f.scalar("SELECT CadastralNo2 FROM Parcels WHERE ID = 1").toString(), typed);
    }

    void otherEditsKeepTheDuplicateMarkAndTheLandUser() {
        // The duplicate mark is the hyphen at the end of the stored number.
        db::Connection(f.path).exec("UPDATE Parcels SET CadastralNo = '76:01:0000001:0001-' WHERE ID = 1");
        // The change was made over another connection, so the data set is reopened to read the
        // marked number before the edit.
        f.plots().close();
        f.plots().open();
        const QVariantList before = storedRow(f, 1);
        QCOMPARE(editAndPost(1, {{"Note", "второй"}, {"Area", 0.0001}}), Outcome::Done);
        QVERIFY(!dm->PostAborted.isSet(&f.plots()));
        QVariantList expected = before;
        expected[columnOf(f, "Note")] = QStringLiteral("второй");
        expected[columnOf(f, "Area")] = 0.0001;
        // The whole row is compared with two cells replaced, so a lost mark or land user would
        // show up here.
        QCOMPARE(storedRow(f, 1), expected);
        // Only a new typed number is normalised again, and the mark goes with the old number.
        QCOMPARE(editAndPost(1, {{"CadastralNo2", "76:01:1:1"}}), Outcome::Done);
        QCOMPARE(f.scalar("SELECT CadastralNo FROM Parcels WHERE ID = 1").toString(),
                 QStringLiteral("76:01:0000001:0001"));
    }

    void joinedColumnsAreWrittenBackAndTheTabRequeries() {
        // The flags are cleared first, so one found set afterwards was set by this post.
        for (TTabForm* tab : {WndMain->Form(LandForm::MOs), WndMain->Form(LandForm::Parcels)})
            tab->NeedsReload = false;
        const QVariantList before = storedRow(f, 1);
        // The position the reload has to return to; the record number and column are checked after
        // it.
        grid()->LastRecNo = 1;
        grid()->LastCol = 13;
        // Category 9 allows segment 1 only; its use kind is 61.
        QCOMPARE(editAndPost(1, {{"CategoryID", 9}, {"SegmentNo", 1}, {"Note", "переведен"},
                                 {"KLADR", "7600200000100"}}),
                 Outcome::Aborted);
        QVERIFY(f.boxes->texts().isEmpty());
        QVERIFY(!dm->ValidationFailed); // an abort of a row written back, not a rejection
        // The data set has left edit although the post was aborted: the row went to the table by a
        // separate statement, so nothing is pending.
        QCOMPARE(f.plots().state(), State::Browse);
        // The joined values arrive as links: category 9 with segment 1 becomes VRIsID 61, and the
        // settlement code becomes PoselsID 2.
        QVariantList expected = before;
        expected[columnOf(f, "VRIsID")] = 61;
        expected[columnOf(f, "PoselsID")] = 2;
        expected[columnOf(f, "Note")] = QStringLiteral("переведен");
        QCOMPARE(storedRow(f, 1), expected); // the land user and every other column as they were
        QVERIFY(WndMain->Form(LandForm::MOs)->NeedsReload);

        // The reload waits in the event queue, so it is delivered here; the checks below need the
        // requeried rows.
        QCoreApplication::sendPostedEvents(frmParcels); // the tab's reload
        QCOMPARE(f.plots().recNo(), 1);
        QCOMPARE(f.plots().fieldByName("SegmentNo")->asInteger(), 1);
        QCOMPARE(f.plots().fieldByName("KLADR")->asString(), QStringLiteral("7600200000100"));
        QCOMPARE(grid()->Col(), 13);

        // Through the grid routine a write-back counts as posted.
        f.plots().edit();
        f.plots().fieldByName("SegmentNo")->setValue(1);
        f.plots().fieldByName("CategoryID")->setValue(8);
        // The same kind of change makes a bare post() return Aborted, yet the routine reports
        // success. A caller that tests the outcome itself has to make this distinction too.
        QVERIFY(PostGridEdit(grid()));
        QCOMPARE(f.scalar("SELECT VRIsID FROM Parcels WHERE ID = 1").toInt(), 50);
    }

    void textsReachTheTableAsTheyAre() {
        const QString hostile = QStringLiteral("O'Brien'); DELETE FROM Parcels; --");
        // The segment is changed along with the note to send the text through the write-back
        // statement, not just through an ordinary post. The quote would end a literal if the text
        // were pasted into the SQL.
        QCOMPARE(editAndPost(2, {{"Note", hostile}, {"SegmentNo", 5}}), Outcome::Aborted);
        QCOMPARE(f.scalar("SELECT Note FROM Parcels WHERE ID = 2").toString(), hostile);
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM Parcels").toInt(), 7);
    }

    void cancellingAPlaceholderDeletesItWithoutAQuestion() {
        frmParcels->tbAddClick();
        // Adding works in two steps, the second through a posted event; until it is delivered the
        // new row is not open for editing.
        QCoreApplication::sendPostedEvents(frmParcels); // the add's second step
        db::TDataSet& ds = f.plots();
        QCOMPARE(ds.state(), State::Edit);
        // The mark tells that the row in edit is a placeholder. It is already in the table, which
        // is why the count is 8 and why cancelling has to delete it.
        QVERIFY(dm->PostAborted.isSet(&ds));
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM Parcels").toInt(), 8);
        QCOMPARE(ds.cancel(), Outcome::Done);
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM Parcels").toInt(), 7);
        QVERIFY(f.boxes->texts().isEmpty());
        QVERIFY(!dm->PostAborted.isSet(&ds));
    }

    void aPlaceholderOfAnotherTableNeverDeletesAPlot() {
        db::TDataSet* soils = dm->adsZorPochvy;
        soils->append();
        soils->fieldByName("Area")->setValue(1.0);
        QCOMPARE(soils->post(), Outcome::Done);
        // The mark is kept per data set. With the soils' one set, cancelling an edit of plot 3
        // must look at the plots' own mark, or a real plot would be deleted.
        QVERIFY(dm->PostAborted.isSet(soils));
        f.plots().locateKey(3);
        f.plots().edit();
        f.plots().fieldByName("Note")->setValue("x");
        QCOMPARE(f.plots().cancel(), Outcome::Done);
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM Parcels WHERE ID = 3").toInt(), 1);
    }

    void aPlaceholderOnAHiddenTabIsKept() {
        frmParcels->tbAddClick();
        QCoreApplication::sendPostedEvents(frmParcels);
        {
            // With the signals blocked the switch of sheets sets off no handlers, so the cancel
            // below meets nothing but a different current sheet. The switch back happens inside
            // the same scope for the same reason.
            const QSignalBlocker quiet(WndMain->PageControl); // another sheet in front
            WndMain->PageControl->setCurrentWidget(WndMain->tsMOs);
            QCOMPARE(f.plots().cancel(), Outcome::Done);
            QCOMPARE(f.scalar("SELECT COUNT(*) FROM Parcels").toInt(), 8);
            WndMain->PageControl->setCurrentWidget(WndMain->tsParcels);
        }
        // The next add removes it first.
        frmParcels->tbAddClick();
        QCoreApplication::sendPostedEvents(frmParcels);
        // Still 8: the placeholder left behind goes and the new one comes, 8 - 1 + 1. Without the
        // removal there would be 9.
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM Parcels").toInt(), 8);
        QCOMPARE(f.plots().cancel(), Outcome::Done);
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM Parcels").toInt(), 7);
    }

    void restrictedUserWritesNoPlot() {
        SettleProgramAccount(ProjectAccount::Restricted);
        const QVariantList before = storedRow(f, 1);
        QCOMPARE(editAndPost(1, {{"Note", "x"}}), Outcome::Aborted);
        QVERIFY(dm->ValidationFailed);
        // The refused edit is still open and is dropped first, so that the deletion is tried on a
        // row at rest.
        f.plots().cancel();
        QCOMPARE(f.plots().deleteRecord(), Outcome::Aborted);
        // The handlers are called directly, past any disabled button, so they have to refuse by
        // themselves. The posted events are delivered afterwards so that a second step of the add
        // could not go unnoticed.
        frmParcels->tbDeleteClick(nullptr);
        frmParcels->tbAddClick();
        QCoreApplication::sendPostedEvents(frmParcels);
        QCOMPARE(storedRow(f, 1), before);
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM Parcels").toInt(), 7);
        SettleProgramAccount(ProjectAccount::Administrator);
    }

    void settlementRules() {
        db::TDataSet* ds = dm->adsPosels;
        ds->open();
        // Edits the first settlement in one field and posts. After a rejection the caller cancels
        // before the next call, so each call starts from the stored row.
        auto post = [&](const char* field, const QVariant& value) {
            ds->first();
            ds->edit();
            ds->fieldByName(QString::fromLatin1(field))->setValue(value);
            return ds->post();
        };
        // A code that is filled in but too short is answered with the same message as a missing
        // one.
        QCOMPARE(post("KLADR", "1234"), Outcome::Aborted);
        ds->cancel();
        QCOMPARE(post("MOsID", QVariant()), Outcome::Aborted);
        QCOMPARE(f.boxes->texts(), QStringList({"Заполните поле \"Населенный пункт\"!!!",
                                                "Заполните поле \"Муниципальное образование\"!!!"}));
        QVERIFY(dm->ValidationFailed);
        ds->cancel();
        WndMain->Form(LandForm::Rates)->NeedsReload = false;
        // The municipality decides which rates apply, so moving a settlement also marks the rates
        // tab for reloading.
        QCOMPARE(post("MOsID", 2), Outcome::Aborted); // written back
        QVERIFY(!dm->ValidationFailed);
        QCOMPARE(f.scalar("SELECT MOsID FROM Posels WHERE ID = 1").toInt(), 2);
        QVERIFY(WndMain->Form(LandForm::Rates)->NeedsReload);
    }

    void soilRules() {
        db::Connection(f.path).exec(
            "INSERT INTO RegPochvy (ID, Code, PochvaID, LitologyID, PriznakPrigodnID) VALUES (1, 'A1', 1, 1, 1);"
            "INSERT INTO ZorPochvy (ID, ZorID, RegPochvaID, AgroZoneNo, Area) VALUES (1, 1, 1, 1, 2.5)");
        db::TDataSet* soils = dm->adsRegPochvy;
        // The soil was inserted over another connection; reopening brings it into the data set.
        soils->close();
        soils->open();
        const QList<std::pair<const char*, const char*>> mandatory{
            {"PochvaID", "Укажите тип почвы!!!"},
            {"LitologyID", "Укажите литологическое строение!!!"},
            {"PriznakPrigodnID", "Укажите пригодность почвы!!!"}};
        for (const auto& [field, message] : mandatory) {
            // New boxes for each field, so the list compared below holds this round's message
            // alone.
            f.freshBoxes();
            soils->first();
            soils->edit();
            soils->fieldByName(field)->clear();
            QCOMPARE(soils->post(), Outcome::Aborted);
            QCOMPARE(f.boxes->texts(), QStringList{QString::fromUtf8(message)});
            QVERIFY(dm->ValidationFailed);
            // Cancelling restores the cleared field, so the next round has just one field missing.
            soils->cancel();
        }
        // A looked-up name changed: the row is written back.
        soils->first();
        soils->edit();
        soils->fieldByName("PochvaID")->setValue(2);
        soils->fieldByName("PochvaName")->setValue("другая");
        soils->fieldByName("Description")->setValue("описание");
        QCOMPARE(soils->post(), Outcome::Aborted);
        QVERIFY(!dm->ValidationFailed);
        // Joining both columns into one text checks the new link, 2, and the description in a
        // single comparison.
        QCOMPARE(f.scalar("SELECT PochvaID || Description FROM RegPochvy WHERE ID = 1").toString(),
                 QStringLiteral("2описание"));

        db::TDataSet* zorSoils = dm->adsZorPochvy;
        zorSoils->close();
        // The stored command asks for land user 0; the replacement makes it list the soil inserted
        // for land user 1.
        zorSoils->setCommandText(dm->StoredCommandText(zorSoils).replace("ZorID = 0", "ZorID = 1"));
        zorSoils->open();
        f.freshBoxes();
        zorSoils->edit();
        zorSoils->fieldByName("Area")->setValue(0.0);
        QCOMPARE(zorSoils->post(), Outcome::Aborted);
        QCOMPARE(f.boxes->texts(), QStringList{"Укажите площадь почвенной разновидности!!!"});
        // No new edit() is needed: the rejection left the row in edit, and the corrected area is
        // posted from there.
        zorSoils->fieldByName("Area")->setValue(3.0);
        QCOMPARE(zorSoils->post(), Outcome::Aborted); // a key column changed: written back
        QCOMPARE(f.scalar("SELECT Area FROM ZorPochvy WHERE ID = 1").toDouble(), 3.0);

        // A write-back the database refuses is shown and keeps the row for correction.
        db::Connection(f.path).exec(
            "CREATE TRIGGER NoSoils BEFORE UPDATE ON ZorPochvy BEGIN SELECT RAISE(ABORT, 'refused'); END");
        // The trigger makes every update of the table fail from here on, so the write-back itself
        // breaks although the row passes the rules.
        f.freshBoxes();
        zorSoils->first();
        zorSoils->edit();
        zorSoils->fieldByName("Area")->setValue(4.0);
        QCOMPARE(zorSoils->post(), Outcome::Aborted);
        QCOMPARE(f.boxes->texts().size(), 1);
        QVERIFY(f.boxes->texts().first().contains("refused"));
        // A failed write-back counts as a rejection, unlike a successful one, so the row stays
        // open and the typed area is not lost.
        QVERIFY(dm->ValidationFailed);
        QCOMPARE(zorSoils->state(), State::Edit);
        zorSoils->cancel();
    }

    // A changed rate is posted and marks the tax tabs; a restricted user's is refused.
    void rateEditsArePostedByTheAdministratorOnly() {
        db::TDataSet* rates = dm->adsRates;
        rates->close();
        // The stored command is limited to municipality 0; this lists the rates of municipality 2.
        rates->setCommandText(dm->StoredCommandText(rates).replace("MOsID = 0", "MOsID = 2"));
        rates->open();
        QCOMPARE(rates->recordCount(), 1); // use kind 15 of municipality 2
        auto postRate = [&](double rate) {
            rates->first();
            rates->edit();
            rates->fieldByName("Rate")->setValue(rate);
            return rates->post();
        };
        SettleProgramAccount(ProjectAccount::Restricted);
        QCOMPARE(postRate(0.2), Outcome::Aborted);
        QVERIFY(dm->ValidationFailed);
        rates->cancel();
        SettleProgramAccount(ProjectAccount::Administrator);
        // The refused 0.2 has not reached the table; the old rate stands.
        QCOMPARE(f.scalar("SELECT Rate FROM Rates WHERE MOsID = 2 AND VRIsID = 15").toDouble(), 0.3);
        WndMain->Form(LandForm::MOs)->NeedsReload = false;
        // Done, not Aborted: a rate is posted by the data set itself and needs no write-back.
        QCOMPARE(postRate(0.2), Outcome::Done);
        QCOMPARE(f.scalar("SELECT Rate FROM Rates WHERE MOsID = 2 AND VRIsID = 15").toDouble(), 0.2);
        QVERIFY(WndMain->Form(LandForm::MOs)->NeedsReload);
    }

    void ratesAndUseKindsAreNeverDeletedRowByRow() {
        dm->adsRates->open();
        dm->adsMaxRates->open();
        // A data set that lists no rows is passed over, as it has nothing to delete.
        for (db::TDataSet* ds : {dm->adsRates, dm->adsMaxRates})
            if (ds->recordCount() > 0) QCOMPARE(ds->deleteRecord(), Outcome::Aborted);
    }
};

// Supplies main() for the test program. The class with Q_OBJECT is declared in a source file, so
// its moc output has to be included after it.
QTEST_MAIN(TestRowRules)
#include "tst_row_rules.moc"
