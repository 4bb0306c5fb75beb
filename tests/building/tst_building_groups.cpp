#include "BuildingFixture.h"

#include "building/DataMode.h"
#include "building/Function.h"
#include "building/formMaxRates.h"
#include "building/formPodgrups.h"
#include "building/formVRI.h"
#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/dialogs/DatabaseMainWindow.h"
#include "common/dialogs/DatabaseSession.h"
#include "common/grid/VantDBGrid.h"
#include "common/grid/VantGridModel.h"
#include "common/ui/AppMessageBox.h"
#include "tests/fixtures/AdministratorSession.h"
#include "tests/fixtures/GridTyping.h"

#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QAction>
#include <QToolButton>
#include <QVBoxLayout>

// The functional groups with their maximum rates and the group picker, and the sub-groups with
// their picker, on a project with sub-groups 300, 301 and 400; objects 1 and 2 belong to 301,
// object 3 to 400.
class TestBuildingGroups : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<Tdm> m_dm;
    std::unique_ptr<QWidget> m_owner;
    db::Connection m_db;

    QVariant Scalar(const QString& sql, const QVariantList& params = {}) { return m_db.scalar(sql, params); }

    // Shows a picker and accepts it at once from its event loop; the rows it listed meanwhile.
    int PickerRows(QDialog* picker, db::TDataSet* ds) {
        int rows = -1;
        QTimer::singleShot(0, picker, [&] {
            rows = ds->recordCount();
            picker->done(QDialog::Accepted);
        });
        picker->exec();
        return rows;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        SetProgramSettingsFile(m_dir.filePath("settings.ini"));
    }

    void init() {
        m_path = CopyBuildingTemplate(m_dir);
        m_db.open(m_path);
        m_db.exec("INSERT INTO Podgrups (PodgrNo, PodgrName) VALUES (300, 'Дома'), (301, 'Жилые дома'), (400, 'Гаражи');"
                  "INSERT INTO Buildings (VRIsNo, PodgrNo) VALUES (3, 301), (3, 301), (4, 400);");
        m_dm = std::make_unique<Tdm>();
        SettleAdministratorAtEachOpening(*m_dm);
        QVERIFY(m_dm->OpenDatabase(m_path, true));
        SettleProgramAccount(ProjectAccount::Administrator);
        m_owner = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_owner.get());
        layout->addWidget(new TfrmMaxRates(m_owner.get()));
        layout->addWidget(new TfrmPodgrups(m_owner.get()));
        new TfrmVRI(m_owner.get());
        new TfrmPodgrups2(m_owner.get());
        frmMaxRates->LoadTable();
        frmPodgrups->LoadTable();
        QVERIFY(frmPodgrups->Grid);
        // The tabs stand alone: their refusals are shown as the main window shows them.
        ConnectRowRejections(m_dm.get(), m_owner.get(), [](const db::TDataSet*) { return frmPodgrups->Grid; });
    }

    void cleanup() {
        m_owner.reset();
        m_dm.reset();
        m_db.close();
        QFile::remove(m_path);
    }

    // The question says what happens to the sub-group's objects, and that is what happens: they
    // stay, without the sub-group. No keeps everything.
    void deletingASubgroupClearsItFromItsObjects() {
        db::TDataSet* ds = m_dm->adtPodgrups;
        QVERIFY(ds->locate("PodgrNo", {301}));
        ScriptedMessageBoxes boxes;
        boxes.Answer(AppMsg::No);
        boxes.Answer(AppMsg::Yes);
        QVERIFY(!frmPodgrups->DeleteCurrent());
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Podgrups").toInt(), 3);
        QVERIFY(frmPodgrups->DeleteCurrent());
        QCOMPARE(boxes.texts().size(), 2);
        QVERIFY2(boxes.texts().first().startsWith(QStringLiteral(
                     "В таблице \"Объекты недвижимости\" эта подгруппа указана у 2 объектов.\r\n")),
                 qPrintable(boxes.texts().first()));
        QVERIFY(boxes.texts().first().contains(QStringLiteral("номер подгруппы у них будет очищен")));
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Podgrups WHERE PodgrNo = 301").toInt(), 0);
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Buildings").toInt(), 3);
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Buildings WHERE PodgrNo IS NULL").toInt(), 2);
        QCOMPARE(ds->recordCount(), 2);

        // A sub-group without objects gets the short question.
        QVERIFY(ds->locate("PodgrNo", {300}));
        boxes.Answer(AppMsg::Yes);
        QVERIFY(frmPodgrups->DeleteCurrent());
        QCOMPARE(boxes.texts().last(), QStringLiteral("Вы действительно хотите удалить выделенную запись?"));
    }

    // The question counts the sub-group's objects after "у", in the genitive.
    void deleteQuestionCountsTheObjects_data() {
        QTest::addColumn<int>("objects");
        QTest::addColumn<QString>("counted");
        QTest::newRow("1") << 1 << QStringLiteral("у 1 объекта.");
        QTest::newRow("2") << 2 << QStringLiteral("у 2 объектов.");
        QTest::newRow("5") << 5 << QStringLiteral("у 5 объектов.");
        QTest::newRow("11") << 11 << QStringLiteral("у 11 объектов.");
        QTest::newRow("21") << 21 << QStringLiteral("у 21 объекта.");
        QTest::newRow("22") << 22 << QStringLiteral("у 22 объектов.");
        QTest::newRow("25") << 25 << QStringLiteral("у 25 объектов.");
    }
    void deleteQuestionCountsTheObjects() {
        QFETCH(int, objects);
        QFETCH(QString, counted);
        m_db.exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                           " INSERT INTO Buildings (VRIsNo, PodgrNo) SELECT 3, 300 FROM n")
                .arg(objects));
        QVERIFY(m_dm->adtPodgrups->locate("PodgrNo", {300}));
        ScriptedMessageBoxes boxes;
        boxes.Answer(AppMsg::No);
        QVERIFY(!frmPodgrups->DeleteCurrent());
        QCOMPARE(boxes.texts().size(), 1);
        const QString question = boxes.texts().first();
        QVERIFY2(
            question.contains(QStringLiteral("эта подгруппа указана ") + counted + QStringLiteral("\r\n")),
            qPrintable(question));
    }

    // Project files of every age: none has anything in the database that moves a sub-group's
    // objects, except those made by templates that carried a trigger for it.
    void renumberedSubgroupKeepsItsObjects_data() {
        QTest::addColumn<bool>("trigger");
        QTest::newRow("file without a renumbering trigger") << false;
        QTest::newRow("file with the trigger of earlier templates") << true;
    }

    // A sub-group renumbered in its grid takes its objects along; a number already taken is
    // refused with the database's reason and moves nothing.
    void renumberedSubgroupKeepsItsObjects() {
        QFETCH(bool, trigger);
        QCOMPARE(Scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'Podgrups'").toInt(), 0);
        if (trigger)
            m_db.exec("CREATE TRIGGER Podgrups_Renumber AFTER UPDATE OF PodgrNo ON Podgrups"
                      " WHEN NEW.PodgrNo IS NOT OLD.PodgrNo"
                      " BEGIN UPDATE Buildings SET PodgrNo = NEW.PodgrNo WHERE PodgrNo = OLD.PodgrNo; END");
        db::TDataSet* ds = m_dm->adtPodgrups;
        QVERIFY(ds->locate("PodgrNo", {301}));
        ds->edit();
        ds->fieldByName("PodgrNo")->setValue(302);
        QCOMPARE(ds->post(), db::TDataSet::Outcome::Done);
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Buildings WHERE PodgrNo = 302").toInt(), 2);
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Buildings WHERE PodgrNo = 400").toInt(), 1);
        QCOMPARE(Scalar("SELECT PodgrName FROM Podgrups WHERE PodgrNo = 302").toString(), QStringLiteral("Жилые дома"));
        // The row is found under its new number by the next edit.
        QCOMPARE(ds->fieldByName("PodgrNo")->asInteger(), 302);
        ds->edit();
        ds->fieldByName("PodgrName")->setValue(QStringLiteral("Дома и квартиры"));
        QCOMPARE(ds->post(), db::TDataSet::Outcome::Done);
        QCOMPARE(Scalar("SELECT PodgrName FROM Podgrups WHERE PodgrNo = 302").toString(), QStringLiteral("Дома и квартиры"));

        ds->requery();
        QVERIFY(ds->locate("PodgrNo", {302}));
        ds->edit();
        ds->fieldByName("PodgrNo")->setValue(400);
        ScriptedMessageBoxes boxes;
        QVERIFY(!PostGridEdit(frmPodgrups->Grid));
        QCOMPARE(boxes.texts().size(), 1);
        ds->cancel();
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Buildings WHERE PodgrNo = 302").toInt(), 2);
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Buildings WHERE PodgrNo = 400").toInt(), 1);
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Podgrups").toInt(), 3);
    }

    // Delete while a row is being added drops the row without a question.
    void deleteDropsARowBeingAdded() {
        frmPodgrups->tbAddClick();
        QCOMPARE(m_dm->adtPodgrups->state(), db::TDataSet::State::Insert);
        ScriptedMessageBoxes boxes;
        frmPodgrups->tbDeleteClick(frmPodgrups->tbDelete);
        QVERIFY(boxes.texts().isEmpty());
        QCOMPARE(m_dm->adtPodgrups->state(), db::TDataSet::State::Browse);
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Podgrups").toInt(), 3);
    }

    // A restricted user changes no sub-group: no delete, no post.
    void restrictedUserWritesNoSubgroup() {
        frmPodgrups->IdleUpdate();
        QVERIFY(frmPodgrups->tbEdit->isEnabled());
        SettleProgramAccount(ProjectAccount::Restricted);
        frmPodgrups->IdleUpdate();
        QVERIFY(!frmPodgrups->tbAdd->isEnabled());
        QVERIFY(!frmPodgrups->tbEdit->isEnabled());
        QVERIFY(!frmPodgrups->tbDelete->isEnabled());
        ScriptedMessageBoxes boxes;
        frmPodgrups->tbDeleteClick(frmPodgrups->tbDelete);
        db::TDataSet* ds = m_dm->adtPodgrups;
        ds->edit();
        ds->fieldByName("PodgrName")->setValue("Другое");
        QCOMPARE(ds->post(), db::TDataSet::Outcome::Aborted);
        ds->cancel();
        SettleProgramAccount(ProjectAccount::Administrator);
        QCOMPARE(boxes.texts().size(), 1);
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Podgrups WHERE PodgrName = 'Дома'").toInt(), 1);
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Buildings WHERE PodgrNo = 301").toInt(), 2);
    }

    // The sub-group picker lists what the caller's filter leaves and gives the tab back in the
    // edit mode it had, unfiltered.
    void subgroupPickerBorrowsTheTab() {
        db::TDataSet* ds = m_dm->adtPodgrups;
        ds->setFilter(QStringLiteral("PodgrNo >= ? AND PodgrNo < ?"), {300, 400});
        QCOMPARE(PickerRows(frmPodgrups2, ds), 2);
        QVERIFY(frmPodgrups->parentWidget() == m_owner.get());
        QVERIFY(ds->filter().isEmpty());
        QCOMPARE(ds->recordCount(), 3);
        QVERIFY(frmPodgrups->tbEdit->isChecked());
        QVERIFY(!frmPodgrups->ToolButton6->isVisible());
    }

    // A click into a maximum rate offers its whole text, so that what is typed replaces it; a
    // rate takes no more decimals than the project shows (two), so that what is stored shows.
    void typingIntoAMaximumRateReplacesIt() {
        m_dm->SetDisplayFormats(); // as the main window does after an opening
        frmMaxRates->tbEdit->setChecked(true);
        frmMaxRates->tbEditClick();
        db::TDataSet* ds = m_dm->adsMaxRates;
        QVERIFY(ShowGridPage(frmMaxRates->Grid));
        QVERIFY(ds->locate(QStringLiteral("No"), {3}));
        const QString before = ds->fieldByName("Rate")->displayText();
        ScriptedMessageBoxes boxes;
        const GridTyping typing =
            EnterGridCellAndType(frmMaxRates->Grid, "Rate", CellEntry::Click, QStringLiteral("1,255"));
        QCOMPARE(typing.before, before);
        QCOMPARE(typing.after, QStringLiteral("1,25"));
        // The swallowed key is refused in words.
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral(
                                    "«1,255»: в поле «Ставка налога, %. действующая» допускается знаков после запятой не больше 2")});
        QVERIFY(PostGridEdit(frmMaxRates->Grid));
        QCOMPARE(Scalar("SELECT Rate FROM VRIs WHERE \"No\" = 3").toDouble(), 1.25);
        QCOMPARE(ds->fieldByName("Rate")->displayText(), QStringLiteral("1,25"));
    }

    // One click on a group's row in the picker chooses that group.
    void groupPickerTakesTheRowClickedOnce() {
        TVantDBGrid* grid = frmMaxRates->Grid;
        QTimer::singleShot(0, frmVRI, [&] {
            const QPoint at = grid->View()->visualRect(grid->Model()->index(4, 1)).center();
            QTest::mouseClick(grid->View()->viewport(), Qt::LeftButton, {}, at);
            if (frmVRI->isVisible()) frmVRI->reject(); // the click chose nothing
        });
        QCOMPARE(frmVRI->exec(), int(QDialog::Accepted));
        QCOMPARE(m_dm->adsMaxRates->fieldByName("No")->asInteger(), 5);
    }

    // The group picker grows within the screen to show the groups' names; the name column takes
    // the room the number leaves, and a name it still cuts shows whole as the cell's hint. Back
    // on the settings tab the name column takes the room the rates leave.
    void groupNamesTakeTheRoomTheyHave() {
        TVantDBGrid* grid = frmMaxRates->Grid;
        const auto nameCellHint = [grid](int row) {
            return grid->HintAt(grid->View()->visualRect(grid->Model()->index(row, 1)).center());
        };
        const auto nameRoom = [grid] {
            return grid->View()->viewport()->width() - grid->GetColWidth(0) -
                   std::max(0, grid->GetColWidth(2)) - std::max(0, grid->GetColWidth(3));
        };
        QRect frame, screen;
        int nameWidth = 0, room = 0;
        QString longHint, shortHint;
        QTimer::singleShot(0, frmVRI, [&] {
            frame = frmVRI->frameGeometry();
            screen = frmVRI->screen()->availableGeometry();
            nameWidth = grid->GetColWidth(1);
            room = nameRoom();
            longHint = nameCellHint(4);  // group 5, the longest name
            shortHint = nameCellHint(9); // group 10
            frmVRI->reject();
        });
        frmVRI->exec();
        QVERIFY2(frame.width() > 497 && screen.contains(frame),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6").arg(frame.left()).arg(frame.top()).arg(frame.width()).arg(frame.height()).arg(screen.width()).arg(screen.height())));
        QCOMPARE(nameWidth, room);
        QCOMPARE(longHint, Scalar("SELECT Name FROM VRIs WHERE \"No\" = 5").toString());
        QCOMPARE(shortHint, QString());
        m_owner->resize(1000, 600);
        m_owner->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_owner.get()));
        QVERIFY(grid->GetColWidth(2) > 0);
        QCOMPARE(grid->GetColWidth(1), nameRoom());
        QVERIFY(grid->GetColWidth(1) > 70 * grid->CharWidth()); // wider than its own 70 digits
    }

    // The group picker lists the groups above 0 and ends the maximum rates' edit mode.
    void groupPickerListsGroupsAndEndsEditing() {
        frmMaxRates->tbEdit->setChecked(true);
        frmMaxRates->tbEditClick();
        QVERIFY(frmMaxRates->Grid->OptionsCopy.testFlag(goEditing));
        QCOMPARE(PickerRows(frmVRI, m_dm->adsMaxRates), 13);
        QVERIFY(!frmMaxRates->tbEdit->isChecked());
        QVERIFY(!frmMaxRates->Grid->OptionsCopy.testFlag(goEditing));
        QVERIFY(frmMaxRates->parentWidget() == m_owner.get());
        QVERIFY(frmMaxRates->Grid->Column(2).Field.GetVisible());
        // A restricted user may not edit the maximum rates.
        SettleProgramAccount(ProjectAccount::Restricted);
        frmMaxRates->IdleUpdate();
        SettleProgramAccount(ProjectAccount::Administrator);
        QVERIFY(!frmMaxRates->tbEdit->isEnabled());
    }
};

QTEST_MAIN(TestBuildingGroups)
#include "tst_building_groups.moc"
