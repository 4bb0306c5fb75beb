// The land users tab over SoilTabsFixture.h: the listing under an address, adding, the two
// deletions with their questions and what goes with a land user, the address picker, and the
// restricted mode.
#include "tests/fixtures/AdministratorSession.h"
#include "SoilTabsFixture.h"

#include "common/grid/VantDBGrid.h"
#include "common/db/Statement.h"
#include "common/kladr/frameKLADR.h"

#include "common/ui/FileChooser.h"
#include "tests/fixtures/GridTyping.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QDir>
#include <QTimer>
#include <QToolButton>

// Drives the land users tab through its own click handlers and checks what comes of it in three
// places: the dataset behind the grid, the recorded message boxes, and the database itself, read
// with SQL. The fixture is started before and stopped after each test function and each data row,
// so a test may delete or change rows freely. The expected numbers rest on the fixture's six land
// users, IDs 1 to 6, and seven plots; a change to that data has to be carried into the figures
// here.
class TestLandUsers : public QObject {
    Q_OBJECT

    SoilTabsFixture f;

    db::TDataSet& landUsers() const { return *dm->adsZors; }
    // QVariant::toInt gives 0 for a null value as well, so this is meant for queries that return a
    // COUNT.
    int count(const char* sql) const { return f.scalar(QString::fromUtf8(sql)).toInt(); }
    // When the key is missing, QVERIFY leaves only this helper: the test is marked as failed, but
    // the calling function runs on with whatever row is current.
    void selectLandUser(qint64 id) { QVERIFY(landUsers().locateKey(id)); }

private Q_SLOTS:
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    void listsTheLandUsersUnderTheAddress_data() {
        QTest::addColumn<QString>("kladr");
        QTest::addColumn<QList<qint64>>("ids");
        // Every land user with a code; the one without is never listed once the tab has queried.
        QTest::newRow("no address") << QString() << QList<qint64>{1, 2, 3, 4, 6};
        QTest::newRow("region") << QStringLiteral("7600000000000") << QList<qint64>{1, 2, 3, 4, 6};
        // A district takes in the codes below it: land user 6 is stored under 7600100000100 and is
        // listed here for 7600100000000.
        QTest::newRow("first district") << QStringLiteral("7600100000000") << QList<qint64>{1, 2, 6};
        QTest::newRow("second district") << QStringLiteral("7600200000000") << QList<qint64>{3, 4};
        // Land users 3 and 4 are listed under this locality's district, yet not here, so the match
        // widens downwards only.
        QTest::newRow("a locality matches only itself") << QStringLiteral("7600200000200") << QList<qint64>{};
    }
    void listsTheLandUsersUnderTheAddress() {
        QFETCH(QString, kladr);
        QFETCH(QList<qint64>, ids);
        SoilTabsFixture::chooseAddress(frmZors->frmKLADR, kladr);
        // Sorted IDs are compared, so the test does not depend on the order in which the tab lists
        // the names.
        QCOMPARE(SoilTabsFixture::sortedIdsOf(landUsers()), ids);
        QCOMPARE(frmZors->Grid->objectName(), QStringLiteral("DBZors"));
        QCOMPARE(frmZors->Grid->Column(2).ButtonStyle, 1);
    }

    // Land user 6 is still among 1, 2 and 6 after the narrowing, so the requery has to find it
    // again by its key instead of falling back to the first row.
    void reloadStaysOnTheLandUserWhileItIsListed() {
        selectLandUser(6);
        SoilTabsFixture::chooseAddress(frmZors->frmKLADR, QStringLiteral("7600100000000"));
        QCOMPARE(landUsers().currentKey().toLongLong(), 6);
    }

    void aNewLandUserIsStoredAtOnceWithTheFramesCode() {
        SoilTabsFixture::chooseAddress(frmZors->frmKLADR, QStringLiteral("7600200000000"));
        frmZors->tbAddZorClick();
        QVERIFY(frmZors->tbEditZor->isChecked());
        QCOMPARE(frmZors->Grid->Col(), 1);
        // Reading with SQL shows that the row is already in the table and not just pending in the
        // dataset. The null name tells it from the named rows of the same district.
        QCOMPARE(count("SELECT COUNT(*) FROM Zors WHERE KLADR = '7600200000000' AND Name IS NULL"), 1);
        // Leaving the tab without typing a name keeps it.
        frmZors->FormHide();
        QVERIFY(!frmZors->tbEditZor->isChecked());
        // The six land users of the fixture and the new one.
        QCOMPARE(count("SELECT COUNT(*) FROM Zors"), 7);
    }

    // The question counts the plots (their own link and Type1 rows) and the soils; the plots stay,
    // unlinked, and nothing refers to the deleted land user.
    void deletingALandUserTakesItsSoilsAndLinks_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("question");
        QTest::newRow("a plot's own link and three soils")
            << qint64(1)
            << QStringLiteral("При удалении указанного землепользования будут удалены\r\n1 участок по 1 ВР "
                              "и 3 почвенные разности.\r\n\r\nПродолжить удаление выделенной записи?");
        // The plot counted here is linked through Type1 alone. The texts also pin the Russian
        // number forms: three soils and one soil take different endings.
        QTest::newRow("a Type1 link and one soil")
            << qint64(2)
            << QStringLiteral("При удалении указанного землепользования будут удалены\r\n1 участок по 1 ВР "
                              "и 1 почвенная разность.\r\n\r\nПродолжить удаление выделенной записи?");
        QTest::newRow("nothing hangs on it")
            << qint64(6) << QStringLiteral("Вы действительно хотите удалить выделенную запись?");
    }
    // Each row is run twice, first refused and then confirmed, so the same question is shown to be
    // harmless with No and to delete with Yes.
    void deletingALandUserTakesItsSoilsAndLinks() {
        QFETCH(qint64, id);
        QFETCH(QString, question);
        selectLandUser(id);
        f.boxes->Answer(AppMsg::No);
        frmZors->tbDeleteZorClick();
        // value(0) gives an empty entry when no box came up, so a missing question fails the
        // comparison instead of reading past the end of the list.
        QCOMPARE(f.boxes->shown().value(0).text, question);
        QCOMPARE(f.boxes->shown().value(0).flags, AppMsg::Question);
        QCOMPARE(count("SELECT COUNT(*) FROM Zors"), 6);

        // Starts a new record of boxes without the answer No given above, so the next question
        // gets the default answer, Yes.
        f.freshBoxes();
        // Selected again so that the second click does not depend on where the refused one left
        // the cursor.
        selectLandUser(id);
        frmZors->tbDeleteZorClick(); // answered Yes
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM Zors WHERE ID = ?"), {id}).toInt(), 0);
        QCOMPARE(SoilTabsFixture::idsOf(landUsers()).contains(id), false);
        // All three tables that refer to a land user by ZorID are checked; a row left in one of
        // them would point at a land user that no longer exists.
        for (const char* sql : {"SELECT COUNT(*) FROM Parcels WHERE ZorID = ?", "SELECT COUNT(*) FROM Type1 WHERE ZorID = ?",
                                "SELECT COUNT(*) FROM ZorPochvy WHERE ZorID = ?"})
            QCOMPARE(f.scalar(QString::fromLatin1(sql), {id}).toInt(), 0);
        // Together with the zero count above, this shows that the plots lost their ZorID and were
        // not deleted with the land user.
        QCOMPARE(count("SELECT COUNT(*) FROM Parcels"), 7);
    }

    void deletingTheUnlinkedStaysInTheTerritory_data() {
        QTest::addColumn<QString>("kladr");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QList<qint64>>("left");
        // Land user 4 has a soil but no plot: it goes with its soil. 1, 2 and 3 are linked (2 only
        // through Type1); 5 has no code and is not among the listed ones.
        QTest::newRow("second district") << QStringLiteral("7600200000000") << "Удалена 1 запись."
                                         << QList<qint64>{1, 2, 3, 5, 6};
        QTest::newRow("first district") << QStringLiteral("7600100000000") << "Удалена 1 запись."
                                        << QList<qint64>{1, 2, 3, 4, 5};
        // Without an address both 4 and 6 go, while 5 stays although it is never listed: the
        // deletion covers only land users with a code.
        QTest::newRow("no address") << QString() << "Удалены 2 записи." << QList<qint64>{1, 2, 3, 5};
    }
    void deletingTheUnlinkedStaysInTheTerritory() {
        QFETCH(QString, kladr);
        QFETCH(QString, report);
        QFETCH(QList<qint64>, left);
        SoilTabsFixture::chooseAddress(frmZors->frmKLADR, kladr);
        frmZors->tbDelBreakLinksClick();
        // The whole list is compared, so the question comes first, the report second, and no
        // further box is allowed.
        QCOMPARE(f.boxes->texts(),
                 (QStringList{QStringLiteral("Вы действительно хотите удалить несвязанные с участками землепользования?"),
                              report}));
        QCOMPARE(f.boxes->shown().value(1).flags, AppMsg::Information);
        QList<qint64> ids;
        // The remaining IDs are read from the file over a separate connection, because the tab's
        // dataset never lists land user 5.
        db::Connection c(f.path);
        db::Statement st(c, QStringLiteral("SELECT ID FROM Zors ORDER BY ID"));
        while (st.step())
            ids << st.columnInt(0);
        QCOMPARE(ids, left);
        // No soil may outlive its land user. Land user 4 is the case that matters, as it is
        // deleted together with a soil.
        QCOMPARE(count("SELECT COUNT(*) FROM ZorPochvy WHERE ZorID NOT IN (SELECT ID FROM Zors)"), 0);
    }

    void answeringNoDeletesNoUnlinkedLandUser() {
        f.boxes->Answer(AppMsg::No);
        frmZors->tbDelBreakLinksClick();
        // One box means that the question was asked and no report of a deletion followed it.
        QCOMPARE(f.boxes->shown().size(), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM Zors"), 6);
    }

    void theAddressPickerWritesTheCodeOfTheChosenNode() {
        selectLandUser(6);
        frmZors->GridEditButtonClick(frmZors->Grid);
        QVERIFY(frmTreeKLADR->isVisible());
        // Calls the callback that the button click has just installed, as the tree does when a
        // node is chosen. It receives the code and the name, and the code is what must reach the
        // KLADR field.
        frmTreeKLADR->OnSelect(frmTreeKLADR, QStringLiteral("7600200000000"), QStringLiteral("Второй р-н"));
        frmTreeKLADR->hide();
        // The choice only opens an edit on the row. It reaches the table with the post below, so
        // until then it can still be cancelled.
        QVERIFY(landUsers().isEditing());
        QCOMPARE(landUsers().fieldByName(QStringLiteral("KLADR"))->asString(), QStringLiteral("7600200000000"));
        QCOMPARE(landUsers().post(), db::TDataSet::Outcome::Done);
        QCOMPARE(f.scalar(QStringLiteral("SELECT KLADR FROM Zors WHERE ID = 6")).toString(),
                 QStringLiteral("7600200000000"));
    }

    // The address is chosen with the column's button only: letters typed or pasted on it change
    // nothing, and the text says so by taking none.
    void lettersOnTheAddressColumnChangeNothing() {
        // setChecked does not emit clicked, so the handler is called by hand after it.
        frmZors->tbEditZor->setChecked(true);
        frmZors->tbEditZorClick();
        selectLandUser(6);
        const QString before = landUsers().fieldByName(QStringLiteral("KLADRAddress"))->asString();
        const GridTyping typing = TypeOnGridCell(frmZors->Grid, "KLADRAddress", QStringLiteral("xy"));
        QCOMPARE(typing.after, typing.before);
        QLineEdit* editor = frmZors->Grid->Editor()->LineEdit();
        QVERIFY(editor->isReadOnly());
        // The clipboard holds a real district name, so a paste that got through would show up as a
        // plausible address.
        QGuiApplication::clipboard()->setText(QStringLiteral("Второй р-н"));
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(editor->text(), typing.before);
        // Moving off the row would post a pending edit. The state and the stored code checked next
        // show that there was none.
        QTest::keyClick(editor, Qt::Key_Down);
        QCOMPARE(landUsers().state(), db::TDataSet::State::Browse);
        QCOMPARE(f.scalar(QStringLiteral("SELECT KLADR FROM Zors WHERE ID = 6")).toString(),
                 QStringLiteral("7600100000100"));
        QVERIFY(landUsers().locateKey(6));
        QCOMPARE(landUsers().fieldByName(QStringLiteral("KLADRAddress"))->asString(), before);
    }

    // From the chosen district on, one workbook per district with land users, named after its
    // address, into the folder chosen for the first; the tree goes back to whoever opened it.
    void exportWritesOneWorkbookPerDistrictFromTheChosenOne() {
        const QString folder = f.dir.filePath(QStringLiteral("export"));
        QDir().mkpath(folder);
        int asked = 0;
        // Answers the file dialog with the suggested file name inside the test's folder, and
        // counts how often it is asked: once, although two workbooks are written.
        SetFileChooserHandler([&](const FileDialogRequest& request) {
            ++asked;
            return QStringList{QDir(folder).filePath(QFileInfo(request.startPath).fileName() + QStringLiteral(".xlsx"))};
        });
        bool otherFrameCalled = false;
        // Stands for another frame that opened the tree earlier. The export must not call it, and
        // must leave it installed when it is done.
        frmTreeKLADR->OnSelect = [&](TfrmTreeKLADR*, const QString&, const QString&) { otherFrameCalled = true; };
        SoilTabsFixture::chooseAddress(frmZors->frmKLADR, QStringLiteral("7600100000000"));
        // The dialog is modal and blocks the click below, so its answer is queued beforehand and
        // runs inside the dialog's own event loop.
        QTimer::singleShot(0, [] {
            frmWhatDistrictToExcel->SetItemIndex(1);
            frmWhatDistrictToExcel->accept();
        });
        frmZors->tbExportExcelClick();
        SetFileChooserHandler({});
        QCOMPARE(asked, 1);
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
                 (QStringList{"Почвенные разности (Второй р-н).xlsx", "Почвенные разности (Первый р-н).xlsx"}));
        QVERIFY(!otherFrameCalled);
        // The only way to see that the earlier callback is back in place is to call it.
        frmTreeKLADR->OnSelect(frmTreeKLADR, QString(), QString());
        QVERIFY(otherFrameCalled);
        QVERIFY(frmZors->Grid->GetColWidth(2) > 0);
    }

    void exportOfTheRegionWritesTheCurrentTableWithoutAsking() {
        const QString folder = f.dir.filePath(QStringLiteral("region"));
        QDir().mkpath(folder);
        SetFileChooserHandler([&](const FileDialogRequest& request) {
            return QStringList{QDir(folder).filePath(QFileInfo(request.startPath).fileName() + QStringLiteral(".xlsx"))};
        });
        SoilTabsFixture::chooseAddress(frmZors->frmKLADR, QStringLiteral("7600000000000"));
        // Set as if left over from an earlier export. It must not lead to several workbooks here,
        // and the export puts it back to 0.
        frmWhatDistrictToExcel->SetItemIndex(1);
        frmZors->tbExportExcelClick(); // no dialog: a modal one would wait here for ever
        SetFileChooserHandler({});
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
        QCOMPARE(frmWhatDistrictToExcel->ItemIndex(), 0);
    }

    void aRestrictedUserWritesNothing() {
        SettleProgramAccount(ProjectAccount::Restricted);
        frmZors->IdleUpdate();
        for (QToolButton* b : {frmZors->tbAddZor, frmZors->tbEditZor, frmZors->tbDeleteZor, frmZors->tbDelBreakLinks})
            QVERIFY(!b->isEnabled());
        QVERIFY(frmZors->tbExportExcel->isEnabled());
        // The handlers are called although their buttons are disabled, so each has to refuse by
        // itself, and without showing a box.
        frmZors->tbAddZorClick();
        selectLandUser(6);
        frmZors->tbDeleteZorClick();
        frmZors->tbDelBreakLinksClick();
        QVERIFY(f.boxes->shown().isEmpty());
        // Nor through the dataset itself.
        selectLandUser(6);
        landUsers().edit();
        landUsers().fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Другое"));
        QCOMPARE(landUsers().post(), db::TDataSet::Outcome::Aborted);
        // Drops the refused name, so that the deletion below is tried on a row with no edit
        // pending.
        landUsers().cancel();
        QCOMPARE(landUsers().deleteRecord(), db::TDataSet::Outcome::Aborted);
        QCOMPARE(count("SELECT COUNT(*) FROM Zors"), 6);
        QCOMPARE(f.scalar(QStringLiteral("SELECT Name FROM Zors WHERE ID = 6")).toString(), QStringLiteral("Бригада"));
    }
};

// The generated moc file is included after this line because a class with Q_OBJECT is declared in
// a .cpp file; without it the class's meta-object would be missing at link time.
QTEST_MAIN(TestLandUsers)
#include "tst_land_users.moc"
