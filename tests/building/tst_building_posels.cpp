// The building program's settlements tab over the project of RatesFixture.h with its rates spread
// onto the objects: rows and footer against figures worked out by hand, the address choice with
// its checks, adding and deleting (singly, in bulk, a bulk run that fails part-way), the
// restricted mode and the settlement picker of the objects tab.
//
// After spreading, the objects' own rates (current / planned) are: o1 0.4 / 0.3, o2 0.2 / 0.3,
// o3 0.2 / 0.3 (no payer), o4 0.2 / 0.3, o5 1 / 2, o6 0.5 / 0.5; o7 (group 0) and o8 (no
// settlement) keep 0.5 / 1 and are never summed here.
//   S1 5000100100000: o1 2000 / 1800, o2 2.5 -> 2 / 3.75 -> 4 (halves to even), o3 0, o5 10000 /
//      20000: 12002 / 21804, change 9802, ratio 1.82, area 300, 4 objects, minimum 25 / 25,
//      average (100x5000 + 50x25 + 50x2000 + 100x10000) / 300 = 5337.5 (planned 1701250 / 300 =
//      5670.8333), maximum 10000 / 10000.
//   S2 5000100000100: o4 500 / 900, 400, 1.8, area 300, 1 object, 1000 / 1200 throughout.
//   S3 5000200100000: o6 1000 / 1000, 0, 1, area 100, 1 object, 2000 throughout.
//   S4 5000200200000: no objects, no sums.
// Footer: 13502 / 23704, 10202, 1.76, area 700, 6 objects, minimum 25 / 25, maximum 10000 /
// 10000, average of the rows' averages rounded to LenSCCost weighted by their area:
// (300x5337.5 + 300x1000 + 100x2000) / 700 = 3001.7857, planned (300x5670.8333 + 300x1200 +
// 100x2000) / 700 = 3230.3571.
#include "BuildingFixture.h"
#include "RatesFixture.h"

#include "building/DataMode.h"
#include "building/ExcelImport.h"
#include "building/WindowMain.h"
#include "building/formBuildings.h"
#include "building/formPosels.h"
#include "common/core/Kladr.h"
#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/dialogs/DatabaseSession.h"
#include "common/dialogs/formDeletePoselsQuestion.h"
#include "common/dialogs/formPosels2.h"
#include "common/exchange/formLoadExcel.h"
#include "common/exchange/formRelationExcel.h"
#include "common/grid/VantDBGrid.h"
#include "common/kladr/formTreeKLADR.h"
#include "common/kladr/frameKLADR.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/formProgress.h"
#include "tests/fixtures/AdministratorSession.h"
#include "tests/fixtures/GridTyping.h"

#include <QListWidget>
#include <QScopeGuard>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The codes follow the KLADR layout of two digits for the region, then three each for district,
// city and locality, then two more. S1 reads 50 001 001 000 00, a city of district 001, and S2
// reads 50 001 000 001 00, a locality of the same district. The territory filter, the district
// check and the import rule are all exercised through these positions.
const QString kS1 = QStringLiteral("5000100100000");
const QString kS2 = QStringLiteral("5000100000100");
const QString kS3 = QStringLiteral("5000200100000");
const QString kS4 = QStringLiteral("5000200200000");
const QString kFree1 = QStringLiteral("5000100000200"); // district 001, no settlement yet
const QString kFree2 = QStringLiteral("5000200000300"); // district 002, no settlement yet
const QString kPlaceholder = QStringLiteral("5000000000011");

// The order matters: sums() joins its cells in it, and tests pick single figures by position, for
// example sections 8 and 9 for the two averages. A column inserted here shifts the expected texts
// and those indexes.
const char* const kSumColumns[] = {"Sbor",       "NewSbor",      "ChangeRub", "ChangeRaz",   "PoselsArea",
                                   "CountBuildings", "MinSCCost", "MinNewSCCost", "AVSCCost", "AVNewSCCost",
                                   "MaxSCCost",  "MaxNewSCCost"};

// The objects' rates as spreading the fixture's rate texts leaves them (ids in insertion order).
void SpreadFixtureRates(db::Connection& db) {
    // The triples are ID, current rate, planned rate. The UPDATE names the rates first and the ID
    // last, so the parameters are passed as r[1], r[2], r[0]. Objects 7 and 8 are left out and
    // keep the rates the fixture gave them.
    const QList<QList<QVariant>> rates{{1, 0.4, 0.3}, {2, 0.2, 0.3}, {3, 0.2, 0.3},
                                       {4, 0.2, 0.3}, {5, 1, 2},     {6, 0.5, 0.5}};
    for (const QList<QVariant>& r : rates)
        db.execute(QStringLiteral("UPDATE Buildings SET Rate = ?, NewRate = ? WHERE ID = ?"), {r[1], r[2], r[0]});
}

} // namespace

// Runs the real forms and data module without a user. QtTest calls init() and cleanup() around
// each test row, so a row that deletes settlements leaves nothing behind for the next. Checks are
// made on two levels: codes(), sums() and footer() read what the tab holds or shows, while
// scalar() and rows() read the project file through a connection of their own, which tells a
// change on screen from one that was written.
class TestBuildingPosels : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // The project copy of the current start(); scalar() and the tests that alter data from outside
    // the tab open this same file.
    QString path;
    // Collects the message boxes of one start() and supplies the answers. A new object per start()
    // means texts() begins empty, which the comparisons against a complete list of texts rely on.
    std::unique_ptr<ScriptedMessageBoxes> boxes;
    // Goes up on each start(), so a test that calls stop() and start() again works on a new file
    // name in the shared directory instead of the copy already changed.
    int count = 0;

    // Builds the whole program state on a new project copy. extraSql runs after the fixture and
    // the rates, so it can override them, and it may hold several statements separated by
    // semicolons. A test that needs it calls stop() first, because init() has already started the
    // program once.
    void start(const QString& extraSql = {}) {
        path = CopyBuildingTemplate(dir, QStringLiteral("posels%1.oks").arg(++count));
        {
            // The inner scope closes this connection before the data module opens the same file.
            db::Connection db(path);
            BuildRatesFixture(db);
            SpreadFixtureRates(db);
            if (!extraSql.isEmpty()) db.exec(extraSql);
        }
        SetProgramSettingsFile(dir.filePath(QStringLiteral("settings.ini")));
        SettleProgramAccount(ProjectAccount::Administrator);
        boxes = std::make_unique<ScriptedMessageBoxes>();
        dm = new Tdm;
        SettleAdministratorAtEachOpening(*dm);
        WndMain = new TWndMain;
        frmTreeKLADR = new TfrmTreeKLADR(WndMain);
        // Connected before BuildTree(), because a Qt signal emitted earlier is not delivered to a
        // slot connected later, and the data module would be left without the region tree.
        QObject::connect(frmTreeKLADR, &TfrmTreeKLADR::TreeBuilt, dm, &Tdm::SetRegionTree);
        const auto entry = [](const char* name, const QString& code) {
            return KladrEntry{QString::fromUtf8(name), code, {}, {}, QStringLiteral("0")};
        };
        // Parents come before their children. kFree1 and kFree2 are in the tree although no
        // settlement has them yet, which lets the tests choose them as new addresses.
        frmTreeKLADR->BuildTree(std::vector<KladrEntry>{
            entry("Московская обл", QStringLiteral("5000000000000")), entry("Первый р-н", QStringLiteral("5000100000000")),
            entry("Алино с", kS1), entry("Борки д", kS2), entry("Дубки д", kFree1),
            entry("Второй р-н", QStringLiteral("5000200000000")), entry("Вязьма г", kS3), entry("Горки п", kS4),
            entry("Ельня д", kFree2)});
        frmProgress = new TfrmProgress(WndMain, TfrmProgress::ButtonCaption::Stop);
        // The result of new is not stored here: the form is reached through the global frmPosels
        // from here on, and WndMain owns it as its parent.
        new TfrmPosels(WndMain);
        CreateSettlementPicker(WndMain);
        new TfrmDeletePoselsQuestion(true, WndMain);
        new TfrmBuildings(WndMain);
        // The objects tab reaches the settlement picker through this hook;
        // objectsTabPicksASettlementInThePicker() depends on it when it presses the button of the
        // address cell.
        frmBuildings->Pickers.Settlement = &PickSettlement;
        QVERIFY(dm->OpenDatabase(path, true));
        // Comes after opening, since the number of decimals is a setting of the project: with
        // LenSCCost = 1 in ProjectData the footer shows 3001,8 instead of 3001,7857.
        dm->SetDisplayFormats();
        // The casts give the braced list one element type. Both tabs get the whole region as
        // territory before loading, so the four settlements of the fixture are in the list when a
        // test begins.
        for (TTabForm* tab : {static_cast<TTabForm*>(frmPosels), static_cast<TTabForm*>(frmBuildings)}) {
            tab->ApplyProjectData(QStringLiteral("5000000000000"), -1);
            tab->LoadTable();
        }
        WndMain->PageControl->setCurrentWidget(WndMain->tsPosels);
        WndMain->WindowEnabled = true;
        // A Qt widget reports isEnabled() as false while an ancestor is disabled, so the tests
        // that look at the tool buttons need the central widget enabled.
        WndMain->centralWidget()->setEnabled(true);
    }

    // Takes the program down in reverse: the window with its forms goes first, while the data
    // module they work on still exists, and the message boxes go last. It also puts the account
    // back, as restrictedUserWritesNothing() changes a setting that outlives the window.
    void stop() {
        delete WndMain;
        WndMain = nullptr;
        // This form and frmProgress are children of WndMain and were destroyed with it; only the
        // global pointers remain to be cleared.
        frmTreeKLADR = nullptr;
        frmProgress = nullptr;
        delete dm;
        dm = nullptr;
        boxes.reset();
        SettleProgramAccount(ProjectAccount::Administrator);
    }

    // Valid only between start() and stop(), and not to be kept across a restart, since the data
    // module is replaced.
    db::TDataSet& posels() const { return *dm->adsPosels; }

    // setChecked() does not emit clicked(), so the handler is called by hand to make the tab
    // follow the button. The program starts in edit mode, where the sums are hidden; call this
    // before comparing sums or the footer.
    void browse() {
        frmPosels->tbEdit->setChecked(false);
        frmPosels->tbEditClick();
    }

    // The codes the tab lists, in order.
    QStringList codes() const {
        // Takes the stored values, not the shown texts. The two differ for the placeholder
        // settlement, whose code is found here although its cell is displayed empty.
        QStringList list;
        const int index = posels().fieldByName(QStringLiteral("KLADR"))->index();
        for (int row = 0; row < posels().recordCount(); ++row)
            list << posels().fieldValueAt(row, index).toString();
        return list;
    }

    // The shown texts of the sum columns in the row of a settlement, joined by "|".
    QString sums(const QString& code) const {
        db::TDataSet& ds = posels();
        const int codeIndex = ds.fieldByName(QStringLiteral("KLADR"))->index();
        for (int row = 0; row < ds.recordCount(); ++row) {
            if (ds.fieldValueAt(row, codeIndex).toString() != code) continue;
            QStringList cells;
            for (const char* field : kSumColumns)
                cells << ds.displayTextAt(row, ds.fieldByName(QString::fromLatin1(field))->index());
            return cells.join(u'|');
        }
        // A marker of its own, because a settlement without objects gives twelve empty cells, and
        // a missing row must not pass for that.
        return QStringLiteral("<absent>");
    }

    // The footer cells under the sum columns, joined by "|".
    QString footer() const {
        QStringList cells;
        // Column 4 is the first sum column. The loop runs to the last column of the grid, so the
        // expected texts, with twelve cells and eleven bars, also fail if a column is added after
        // the sums.
        for (int col = 4; col < frmPosels->Grid->GetColCount(); ++col)
            cells << frmPosels->Grid->Footer.Cell(col, 0)->Text;
        return cells.join(u'|');
    }

    // Opens a separate connection for the one query, so it reads what has reached the file and not
    // values still waiting in the tab's dataset.
    QVariant scalar(const QString& sql, const QVariantList& params = {}) const {
        db::Connection c(path);
        return c.scalar(sql, params);
    }
    // Table and condition are pasted into the SQL text, so string values in the condition need
    // their own quotes. The default condition 1 is true for every row and counts the whole table.
    int rows(const char* table, const QString& where = QStringLiteral("1")) const {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(QLatin1String(table), where)).toInt();
    }

    // Answers the delete-all dialog: the choice, and for the list the settlements to check.
    void answerDeleteAll(const QString& choice, const QStringList& checked = {}) {
        // Call this before tbDeleteAllClick(), which does not return until the dialog is closed:
        // the zero timer fires inside the dialog's own event loop. The lambda copies its arguments
        // because this method has returned by then. The choice is the object name of a radio
        // button.
        QTimer::singleShot(0, frmDeletePoselsQuestion, [choice, checked] {
            TfrmDeletePoselsQuestion* q = frmDeletePoselsQuestion;
            QVERIFY(q->rbDelNoLink->isChecked()); // each run starts from the default
            q->findChild<QRadioButton*>(choice)->click();
            for (int row = 0; row < q->List->count(); ++row)
                if (checked.contains(q->List->item(row)->data(Qt::UserRole).toString()))
                    q->List->item(row)->setCheckState(Qt::Checked);
            // The button's state decides how the dialog ends, so a choice that cannot be confirmed
            // leads to a cancelled run. The data row with the list choice and no check relies on
            // this.
            if (q->BitBtn1->isEnabled())
                q->accept();
            else
                q->reject();
        });
    }

private Q_SLOTS:
    // QtTest repeats this before each data row and not just once per test function.
    void init() { start(); }
    void cleanup() { stop(); }

    // Checks the same list in both modes, then the sums. Codes are expected in ascending order,
    // which puts S2 before S1 although the name of S1 comes first in the alphabet. Figures are
    // compared as shown, with a decimal comma.
    void browseModeShowsEachSettlementsSumsAndTheFooter() {
        // Edit mode first: the settlements without sums.
        QCOMPARE(codes(), (QStringList{kS2, kS1, kS3, kS4}));
        // The first sum column stands for the others: it is hidden in edit mode.
        QVERIFY(frmPosels->Grid->Column(4).Field.GetVisible() == false);
        browse();
        QCOMPARE(codes(), (QStringList{kS2, kS1, kS3, kS4}));
        QCOMPARE(sums(kS1), QStringLiteral("12002|21804|9802|1,82|300,00|4|25,0000|25,0000|5337,5000|5670,8333|"
                                           "10000,0000|10000,0000"));
        QCOMPARE(sums(kS2), QStringLiteral("500|900|400|1,80|300,00|1|1000,0000|1200,0000|1000,0000|1200,0000|"
                                           "1000,0000|1200,0000"));
        // The change of S3 is 1000 - 1000 = 0 and is shown as an empty cell, hence the two bars in
        // a row, while its ratio still reads 1,00.
        QCOMPARE(sums(kS3), QStringLiteral("1000|1000||1,00|100,00|1|2000,0000|2000,0000|2000,0000|2000,0000|"
                                           "2000,0000|2000,0000"));
        QCOMPARE(sums(kS4), QStringLiteral("|||||||||||"));
        // The ratio is taken from the totals, 23704 / 13502 = 1.7556, shown as 1,76. A mean of the
        // row ratios 1.82, 1.8 and 1 would give 1.54.
        QCOMPARE(footer(), QStringLiteral("13502|23704|10202|1,76|700,00|6|25,0000|25,0000|3001,7857|3230,3571|"
                                          "10000,0000|10000,0000"));
        QCOMPARE(frmPosels->Grid->Footer.Cell(0, 0)->Text, QStringLiteral("Итого"));
    }

    // With one decimal the planned average of S1 is 5670.8 and the footer's planned average
    // (300x5670.8 + 300x1200 + 100x2000) / 700 = 3230.34, where the unrounded row average would
    // give 3230.36.
    void footerAveragesTheRowsRoundedAverages() {
        stop();
        start(QStringLiteral("UPDATE ProjectData SET LenSCCost = 1"));
        browse();
        // Only the planned figure tells the two ways of averaging apart: 3230.34 is shown as
        // 3230,3 and 3230.36 would be 3230,4. The current average of S1, 5337.5, already has one
        // decimal, so rounding it first changes nothing.
        QCOMPARE(footer().section(u'|', 8, 9), QStringLiteral("3001,8|3230,3"));
    }

    // Setting the territory does not reload the list here, so ReloadData() follows each time.
    // District 001 keeps S1 and S2: 12002 + 500 = 12502 now, 21804 + 900 = 22704 planned, 4 + 1 =
    // 5 objects. The change stays at 10202 because S3, which drops out, adds 0.
    void territoryNarrowsTheListAndTheSums() {
        browse();
        frmPosels->frmKLADR->SetKLADR(QStringLiteral("5000100000000"));
        frmPosels->ReloadData(false);
        QCOMPARE(codes(), (QStringList{kS2, kS1}));
        QCOMPARE(footer().section(u'|', 0, 5), QStringLiteral("12502|22704|10202|1,82|600,00|5"));
        // Objects of 1 m2 or less in all give no totals.
        frmPosels->frmKLADR->SetKLADR(kS4);
        // S4 has no objects, so its area is 0 and the twelve footer cells have to be empty, not
        // zero.
        frmPosels->ReloadData(false);
        QCOMPARE(codes(), QStringList{kS4});
        QCOMPARE(footer(), QStringLiteral("|||||||||||"));
    }

    void placeholderSettlementGoesOnceNoObjectUsesIt() {
        stop();
        // Both rows are written before the project is opened, and object 8 points at the
        // placeholder, so the settlement is in use and has to survive the opening.
        start(QStringLiteral("INSERT INTO Posels (MOsID, KLADR) VALUES (1, '5000000000011');"
                             "UPDATE Buildings SET KLADR = '5000000000011' WHERE ID = 8"));
        const int row = codes().indexOf(kPlaceholder);
        QVERIFY(row >= 0);
        QCOMPARE(posels().displayTextAt(row, posels().fieldByName(QStringLiteral("KLADR"))->index()), QString());
        QCOMPARE(posels().displayTextAt(row, posels().fieldByName(QStringLiteral("KLADRAddress"))->index()),
                 QStringLiteral("<Не указано>"));
        {
            // The last link is cut behind the tab's back. The tab learns of it at the next reload,
            // which must drop the settlement from the list and from the table.
            db::Connection db(path);
            db.execute(QStringLiteral("UPDATE Buildings SET KLADR = NULL WHERE ID = 8"));
        }
        frmPosels->ReloadData(true);
        QVERIFY(!codes().contains(kPlaceholder));
        QCOMPARE(rows("Posels", QStringLiteral("KLADR = '5000000000011'")), 0);
    }

    void deletingOneAsksWithTheFullCountOfItsObjects_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("objectsLeft");
        const QString four = QStringLiteral("При удалении выделенной записи с таблицы \"Объекты недвижимости\"\r\nбудет "
                                            "удалено 5 объектов.\r\n\r\nВы действительно хотите удалить выделенную "
                                            "запись?");
        // S1 holds o7 of group 0 too: the question counts every object that goes.
        QTest::newRow("five objects, no") << kS1 << int(AppMsg::No) << four << 8;
        QTest::newRow("five objects, yes") << kS1 << int(AppMsg::Yes) << four << 3;
        QTest::newRow("one object") << kS2 << int(AppMsg::Yes)
                                    << QStringLiteral("При удалении выделенной записи с таблицы \"Объекты "
                                                      "недвижимости\"\r\nбудет удален 1 объект.\r\n\r\nВы "
                                                      "действительно хотите удалить выделенную запись?")
                                    << 7;
        QTest::newRow("no object") << kS4 << int(AppMsg::Yes)
                                   << QStringLiteral("Вы действительно хотите удалить выделенную запись?") << 8;
    }
    void deletingOneAsksWithTheFullCountOfItsObjects() {
        QFETCH(QString, code);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(int, objectsLeft);
        // The delete handler works on the current record, so the row is located first. The answer
        // has to be queued before the click, because the question is asked inside it.
        QVERIFY(posels().locate(QStringLiteral("KLADR"), {code}));
        boxes->Answer(answer);
        frmPosels->tbDeleteClick(frmPosels->tbDelete);
        QCOMPARE(boxes->texts(), QStringList{question});
        QCOMPARE(rows("Buildings"), objectsLeft);
        const bool gone = answer == AppMsg::Yes;
        QCOMPARE(rows("Posels", QStringLiteral("KLADR = '%1'").arg(code)), gone ? 0 : 1);
        QCOMPARE(codes().contains(code), !gone);
    }

    // The choices are object names of the dialog's radio buttons. Only S4 has no objects, so the
    // first row deletes one settlement. An empty message stands for no box at all, the result of a
    // cancelled dialog.
    void deleteAllDeletesWhatTheDialogChose_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("message");
        QTest::newRow("without objects") << "rbDelNoLink" << QStringList{} << QStringList{kS2, kS1, kS3}
                                         << "Удален 1 населенный пункт.";
        QTest::newRow("checked ones") << "rbDelSelect" << QStringList{kS2, kS4} << QStringList{kS1, kS3}
                                      << "Удалены 2 населенных пункта.";
        QTest::newRow("all") << "rbDelAll" << QStringList{} << QStringList{} << "Удалены 4 населенных пункта.";
        QTest::newRow("a list without a check cannot be confirmed")
            << "rbDelSelect" << QStringList{} << QStringList{kS2, kS1, kS3, kS4} << QString();
    }
    void deleteAllDeletesWhatTheDialogChose() {
        QFETCH(QString, choice);
        QFETCH(QStringList, checked);
        QFETCH(QStringList, left);
        QFETCH(QString, message);
        answerDeleteAll(choice, checked);
        frmPosels->tbDeleteAllClick();
        QCOMPARE(boxes->texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(codes(), left);
        // The objects went with their settlements; o8 has none and stays.
        const int objectsLeft = rows("Buildings");
        // The NULL test is needed for the row that deletes everything: in SQLite, NOT IN over an
        // empty set is true even for NULL, so object 8 would be counted as an orphan once Posels
        // is empty.
        QCOMPARE(rows("Buildings", QStringLiteral("KLADR IS NOT NULL AND KLADR NOT IN (SELECT KLADR FROM Posels)")), 0);
        // Object 8 belongs to no settlement, so at least one object is left whatever was chosen.
        QVERIFY(objectsLeft >= 1);
        QVERIFY(WndMain->isEnabled());
        QVERIFY(!frmProgress->isVisible());
    }

    void deleteAllWithEverySettlementLinkedSaysSo() {
        {
            db::Connection db(path);
            // S4 is the one settlement without objects; giving it object 8 leaves nothing to
            // delete. The link is written straight to the file and the tab is not reloaded by the
            // test, so the choice has to reflect the file as it is now.
            db.execute(QStringLiteral("UPDATE Buildings SET KLADR = ? WHERE ID = 8"), {kS4});
        }
        answerDeleteAll(QStringLiteral("rbDelNoLink"));
        frmPosels->tbDeleteAllClick();
        QCOMPARE(boxes->texts(),
                 QStringList{"Населенные пункты, не связвнные с объектами недвижимости, не обнаружены."});
        QCOMPARE(rows("Posels"), 4);
    }

    // A statement that fails part-way ends the walk: what was deleted before stays, the error is
    // shown with how many settlements went, nothing is compacted, and the window, the grid and the
    // progress dialog are given back.
    void deleteAllThatFailsPartWayRestoresTheWindow() {
        {
            db::Connection db(path);
            // A trigger belongs to the database schema, so it also acts on the program's own
            // connection. The code is inserted into the text because SQLite accepts no bound
            // parameters inside a trigger. RAISE(ABORT) fails the statement with the given
            // message, which the test then looks for in the box.
            db.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON Posels WHEN OLD.KLADR = '%1' "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                           .arg(kS3));
        }
        answerDeleteAll(QStringLiteral("rbDelAll"));
        frmPosels->tbDeleteAllClick();
        const QStringList texts = boxes->texts();
        QCOMPARE(texts.size(), 1);
        QCOMPARE(boxes->shown().last().flags, int(AppMsg::Error));
        QVERIFY(texts[0].contains(QStringLiteral("refused")));
        QVERIFY(texts[0].endsWith(QStringLiteral("\n\nУдалены 2 населенных пункта.")));
        // The walk goes in list order: S2 and S1 are gone when S3 refuses, which gives the count
        // of 2 in the message, and S4 is not reached.
        QCOMPARE(codes(), (QStringList{kS3, kS4}));
        QCOMPARE(rows("Buildings", QStringLiteral("KLADR = '%1'").arg(kS3)), 1); // its objects stay with it
        QVERIFY(WndMain->isEnabled());
        QVERIFY(!frmProgress->isVisible());
        // Controls left disabled would keep the grid from following the dataset after the failure.
        QVERIFY(!posels().controlsDisabled());
    }

    // Covers the decision only, up to the value in the dataset;
    // addressChoiceMovesTheObjectsWhenPosted() covers the writing. A refusal shows one text and
    // leaves the code alone. The settlement's own code counts as taken too. For S1 the question
    // speaks of 5 objects, since o7 is counted although it is not summed.
    void addressChoiceRefusesOrAsks_data() {
        QTest::addColumn<QString>("row");      // the settlement whose address is chosen
        QTest::addColumn<QString>("frame");    // the tab's territory
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("kladr"); // the row's code afterwards
        const QString region = QStringLiteral("5000000000000");
        QTest::newRow("taken") << kS4 << region << kS3 << QStringList{"Данный населенный пункт уже присутствует!!!"}
                               << kS4;
        QTest::newRow("its own code") << kS4 << region << kS4
                                      << QStringList{"Данный населенный пункт уже присутствует!!!"} << kS4;
        QTest::newRow("another district") << kS4 << QStringLiteral("5000200000000") << kFree1
                                          << QStringList{"Введите населенный пункт, отвечающий выбранному району!!!"}
                                          << kS4;
        QTest::newRow("no objects: nothing asked") << kS4 << region << kFree1 << QStringList{} << kFree1;
        QTest::newRow("one object")
            << kS2 << region << kFree1
            << QStringList{"С текущей записью связан 1 объект.\r\n\r\nВы действительно хотите сменить адрес этих "
                           "объектов?"}
            << kFree1;
        QTest::newRow("five objects")
            << kS1 << region << kFree2
            << QStringList{"С текущей записью связано 5 объектов.\r\n\r\nВы действительно хотите сменить адрес этих "
                           "объектов?"}
            << kFree2;
    }
    void addressChoiceRefusesOrAsks() {
        QFETCH(QString, row);
        QFETCH(QString, frame);
        QFETCH(QString, chosen);
        QFETCH(QStringList, texts);
        QFETCH(QString, kladr);
        // The row must lie inside this territory, otherwise the reload would drop it and locate()
        // would fail. That is why the case of another district uses S4 with district 002 and picks
        // an address in 001.
        frmPosels->frmKLADR->SetKLADR(frame);
        frmPosels->ReloadData(false);
        QVERIFY(posels().locate(QStringLiteral("KLADR"), {row}));
        // Queued for every row, though only the two cases with linked objects ask a question.
        boxes->Answer(AppMsg::Yes);
        frmPosels->AddressChosen(chosen);
        QCOMPARE(boxes->texts(), texts);
        QCOMPARE(posels().fieldByName(QStringLiteral("KLADR"))->asString(), kladr);
    }

    // After confirming, the settlement and its objects carry the new code; a No changes nothing.
    void addressChoiceMovesTheObjectsWhenPosted() {
        QVERIFY(posels().locate(QStringLiteral("KLADR"), {kS1}));
        boxes->Answer(AppMsg::No);
        frmPosels->AddressChosen(kFree2);
        QCOMPARE(posels().fieldByName(QStringLiteral("KLADR"))->asString(), kS1);
        boxes->Answer(AppMsg::Yes);
        frmPosels->AddressChosen(kFree2);
        // Leaving the tab posts the pending edit. Until then the new code is only in the dataset;
        // afterwards the file shows the five objects and the settlement under it.
        QVERIFY(frmPosels->CanLeave());
        QCOMPARE(rows("Buildings", QStringLiteral("KLADR = '%1'").arg(kFree2)), 5);
        QCOMPARE(rows("Buildings", QStringLiteral("KLADR = '%1'").arg(kS1)), 0);
        QCOMPARE(rows("Posels", QStringLiteral("KLADR = '%1'").arg(kFree2)), 1);
        browse();
        // The sums are unchanged from those of S1, which shows that they follow the objects to the
        // new code.
        QCOMPARE(sums(kFree2).section(u'|', 0, 1), QStringLiteral("12002|21804"));
    }

    void addedSettlementNeedsAnAddressAndAMunicipality() {
        frmPosels->tbAddClick();
        db::TDataSet& ds = posels();
        QCOMPARE(ds.state(), db::TDataSet::State::Insert);
        frmPosels->AddressChosen(kFree1);
        QVERIFY(boxes->texts().isEmpty()); // a new row has no objects to ask about
        // A refused leave keeps the new row open for input, so the municipality can be filled in
        // and the second call succeeds.
        QVERIFY(!frmPosels->CanLeave());   // no municipality yet
        QCOMPARE(boxes->texts(), QStringList{"Укажите муниципальное образование!!!"});
        ds.fieldByName(QStringLiteral("MOsID"))->setValue(2);
        QVERIFY(frmPosels->CanLeave());
        QCOMPARE(scalar(QStringLiteral("SELECT MOsID FROM Posels WHERE KLADR = ?"), {kFree1}).toInt(), 2);
        // A new row given up is dropped without a word.
        frmPosels->tbAddClick();
        frmPosels->tbDeleteClick(frmPosels->tbDelete);
        QCOMPARE(ds.state(), db::TDataSet::State::Browse);
        // Four settlements from the fixture and the one just added: giving up the second new row
        // took nothing else with it.
        QCOMPARE(rows("Posels"), 5);
    }

    void restrictedUserWritesNothing() {
        SettleProgramAccount(ProjectAccount::Restricted);
        // Button states are recomputed in IdleUpdate(); it is called directly so the test does not
        // have to wait for the program to become idle after the account changes.
        frmPosels->IdleUpdate();
        for (QToolButton* button : {frmPosels->tbAdd, frmPosels->tbEdit, frmPosels->tbDelete, frmPosels->tbDeleteAll,
                                    frmPosels->tbLoadExcel})
            QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
        QVERIFY(frmPosels->tbSaveExcel->isEnabled());
        QVERIFY(posels().locate(QStringLiteral("KLADR"), {kS4}));
        boxes->Answer(AppMsg::Yes);
        // The handlers are called directly, past the disabled buttons, so each must refuse by
        // itself. The queued Yes would let a deletion through if it were asked about, and no
        // answer is prepared for the delete-all dialog, so that handler must return before opening
        // it.
        frmPosels->tbDeleteClick(frmPosels->tbDelete);
        frmPosels->tbDeleteAllClick();
        frmPosels->AddressChosen(kFree1);
        frmPosels->tbAddClick();
        QVERIFY(boxes->texts().isEmpty());
        QCOMPARE(rows("Posels"), 4);
        QVERIFY(!posels().isEditing());
        // The grid a restricted user meets no longer edits, and a municipality changed by any
        // other way is refused when posted.
        QVERIFY(!frmPosels->Grid->OptionsCopy.testFlag(goEditing));
        const QVariant municipality = posels().fieldByName(QStringLiteral("MOsID"))->value();
        const int other = scalar(QStringLiteral("SELECT ID FROM MOs WHERE ID <> ? LIMIT 1"), {municipality}).toInt();
        // Edits the dataset without the tab's help, which leaves the check at posting as the one
        // that has to stop the change. The refused row is then cancelled to drop the new value,
        // and the file is compared with the municipality read beforehand.
        posels().edit();
        posels().fieldByName(QStringLiteral("MOsID"))->setValue(other);
        QCOMPARE(posels().post(), db::TDataSet::Outcome::Aborted);
        posels().cancel();
        QCOMPARE(boxes->texts(), QStringList{"Пользователь с ограниченными правами не может изменять населенные пункты"});
        QCOMPARE(scalar(QStringLiteral("SELECT MOsID FROM Posels WHERE KLADR = ?"), {kS4}), municipality);
    }

    // The import dialog is given the tab's address text and keeps the mask of its code.
    void importKeepsTheTabsTerritory() {
        frmLoadExcel = new TfrmLoadExcel(WndMain);
        SetUpBuildingExcelImport(*frmLoadExcel);
        frmRelationExcel = new TfrmRelationExcel(WndMain);
        // A failing check returns from the test at once, so the two dialogs are released by a
        // guard. Deleting them here is compatible with their parent: Qt removes a destroyed child
        // from it, and stop() does not delete them again.
        const auto forget = qScopeGuard([] {
            delete frmLoadExcel;
            frmLoadExcel = nullptr;
            delete frmRelationExcel;
            frmRelationExcel = nullptr;
        });
        const QString district = QStringLiteral("5000100000000");
        frmPosels->frmKLADR->SetKLADR(district);
        QString caption;
        QString mask;
        // Queued before the click because the dialog runs inside it. Capturing by reference is
        // fine, as the locals outlive the blocking call. Title and mask are read while the dialog
        // is open, and rejecting it ends the run without an import.
        QTimer::singleShot(0, frmLoadExcel, [&] {
            caption = frmLoadExcel->windowTitle();
            mask = frmLoadExcel->TerritoryMask;
            frmLoadExcel->reject();
        });
        frmPosels->tbLoadExcelClick();
        QVERIFY2(caption.endsWith(QStringLiteral(" [") + frmPosels->frmKLADR->GetAddress() + u']'), qPrintable(caption));
        QCOMPARE(mask, KLADRToLikeMask(district));
    }

    // Below the region, only one of the district and city positions may be filled, and the
    // locality must be zero. 50 000 001 000 00 is a city directly under the region and is offered;
    // 50 001 001 000 00 is a city inside a district and is not.
    void importIsOfferedUnderTheRegionADistrictOrACityOfTheRegion_data() {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<bool>("offered");
        QTest::newRow("region") << "5000000000000" << true;
        QTest::newRow("district") << "5000100000000" << true;
        QTest::newRow("locality of a district") << kS2 << false;
        QTest::newRow("city of a district") << kS1 << false;
        QTest::newRow("city of the region") << "5000000100000" << true;
        QTest::newRow("none") << "" << false;
    }
    void importIsOfferedUnderTheRegionADistrictOrACityOfTheRegion() {
        QFETCH(QString, frame);
        QFETCH(bool, offered);
        frmPosels->frmKLADR->SetKLADR(frame);
        frmPosels->IdleUpdate();
        QCOMPARE(frmPosels->tbLoadExcel->isEnabled(), offered);
    }

    // A picker's column is chosen with its button only: letters typed on it change nothing.
    void lettersTypedOnPickerColumnsChangeNothing_data() {
        QTest::addColumn<bool>("objectsTab");
        QTest::addColumn<QString>("field");
        QTest::newRow("settlement's name") << false << "KLADRAddress";
        QTest::newRow("object's sub-group") << true << "PodgrName";
        QTest::newRow("object's settlement") << true << "AddrPosel";
    }
    void lettersTypedOnPickerColumnsChangeNothing() {
        QFETCH(bool, objectsTab);
        QFETCH(QString, field);
        if (objectsTab) WndMain->PageControl->setCurrentWidget(WndMain->tsBuildings);
        QVERIFY(objectsTab ? frmBuildings->IsEditMode() : frmPosels->IsEditMode());
        TVantDBGrid* grid = objectsTab ? frmBuildings->Grid : frmPosels->Grid;
        db::TDataSet& ds = objectsTab ? *dm->adsBuildings : posels();
        ShowGridPage(grid);
        // Puts the dataset on a known record, so the text read before typing and the one read
        // after it come from the same row.
        ds.last();
        const QString before = ds.fieldByName(field)->asString();
        // The temporary byte array lives until the end of the full expression, so the pointer
        // stays valid for the whole call.
        const GridTyping typing = TypeOnGridCell(grid, field.toLatin1().constData(), QStringLiteral("xy"));
        QCOMPARE(typing.after, typing.before);
        QVERIFY(grid->Editor()->LineEdit()->isReadOnly());
        // Typing must not even open an edit; a dataset left in edit mode would have a change to
        // post later.
        QCOMPARE(ds.state(), db::TDataSet::State::Browse);
        QCOMPARE(ds.fieldByName(field)->asString(), before);
    }

    // The objects tab's settlement picker: the settlements tab inside the picker, a double click
    // picks, the tab goes home with its tools; closing without a choice changes nothing.
    void objectsTabPicksASettlementInThePicker() {
        WndMain->PageControl->setCurrentWidget(WndMain->tsBuildings);
        db::TDataSet& objects = *dm->adsBuildings;
        QVERIFY(objects.locate(QStringLiteral("ID"), {8}));
        // Runs once the picker is open, since the button click below waits for it. The picker
        // holds the same frmPosels object, moved into its window, so the tab's own dataset and
        // double-click handler are used to choose S3.
        QTimer::singleShot(0, frmPosels2, [] {
            QVERIFY(frmPosels->IsPickerMode());
            QVERIFY(frmPosels->window() == frmPosels2);
            QVERIFY(!frmPosels->Grid->Column(4).Field.GetVisible());
            QVERIFY(dm->adsPosels->locate(QStringLiteral("KLADR"), {kS3}));
            frmPosels->GridDblClick(frmPosels->Grid);
        });
        frmBuildings->Grid->SetCol(frmBuildings->Grid->GetFixedCols());
        // The edit button acts on the current column, so the address column is looked up by field
        // name and does not depend on the column order.
        for (int col = 0; col < frmBuildings->Grid->GetColCount(); ++col)
            if (frmBuildings->Grid->Column(col).Field.FieldName == QLatin1String("AddrPosel"))
                frmBuildings->Grid->SetCol(col);
        frmBuildings->GridEditButtonClick(frmBuildings->Grid);
        QVERIFY(!frmPosels->IsPickerMode());
        // Accepts the tab page as direct parent or as a more distant ancestor, so a container
        // between the two does not matter.
        QVERIFY(frmPosels->parentWidget() == WndMain->tsPosels || WndMain->tsPosels->isAncestorOf(frmPosels));
        QCOMPARE(objects.fieldByName(QStringLiteral("KLADR"))->asString(), kS3);

        // Second round: the cursor moves to S4, but the picker is closed without a double click.
        // Object 8 must keep S3, so moving through the list does not count as a choice.
        QTimer::singleShot(0, frmPosels2, [] {
            QVERIFY(dm->adsPosels->locate(QStringLiteral("KLADR"), {kS4}));
            frmPosels2->close();
        });
        frmBuildings->GridEditButtonClick(frmBuildings->Grid);
        QCOMPARE(objects.fieldByName(QStringLiteral("KLADR"))->asString(), kS3);
    }
};

// Supplies main() with the Qt application object that the widgets need. The .moc include after it
// is required because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestBuildingPosels)
#include "tst_building_posels.moc"
