// The land plots tab over the fixture of LandTabFixture.h: the figures of view mode, the narrowing
// by category, address, land user and filter, the commands, the plot card and the use-kind picker.
#include "tests/fixtures/AdministratorSession.h"
#include "LandTabFixture.h"

#include "common/dialogs/formFind.h"
#include "common/grid/VantDBGrid.h"
#include "common/grid/VantGridModel.h"
#include "common/kladr/frameKLADR.h"
#include "common/ui/AppEvents.h"
#include "common/ui/UrlOpener.h"
#include "land/Function.h"
#include "tests/fixtures/GridTyping.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace {

// A stand-in for the desktop's opener: a script that notes each address it is given in a file
// beside it and exits with the status it is made with.
class FakeOpener {
public:
    // Writes the script with its record file and exit status filled in. FakeOpener(3), for
    // instance, appends its first argument as one line to opened.txt and then exits with 3. Both
    // values go into one arg call, so a percent sign in the folder's path cannot be taken for the
    // second place marker.
    explicit FakeOpener(int status) {
        QFile script(program());
        script.open(QIODevice::WriteOnly);
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\nexit %2\n")
                         .arg(opened(), QString::number(status))
                         .toUtf8());
        // Closed before it is run: the text has to be on disk, and Linux refuses to execute a file
        // that is still open for writing.
        script.close();
        // Without the execute bit the script could not be started, and the test would see a
        // missing opener in place of the chosen exit status.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    QString program() const { return m_folder.filePath(QStringLiteral("opener")); }
    QString opened() const { return m_folder.filePath(QStringLiteral("opened.txt")); }
    // A missing record file means that the opener has not run yet and gives an empty list, so a
    // caller may poll this. Skipping empty parts drops the piece after the last line break: one
    // recorded address gives one entry, not two.
    QStringList addresses() const {
        QFile file(opened());
        return file.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)
                   : QStringList();
    }

private:
    // Each opener has its own folder, which keeps the records of two openers apart. The folder is
    // removed with the object, so the object must live as long as its script may be started.
    QTemporaryDir m_folder;
};

} // namespace

// Exercises the plots tab, the plot card, and the rates sheet, which also serves as the use-kind
// picker inside frmVRI. Most tests set a control, call the tab's handler, and then compare the
// listed IDs or cell texts, often with a second look into the database. The fixture is started
// anew for each function and data row. Its seven plots recur throughout: 1 to 5 are of category 3,
// and 2 and 7 lie in the second district.
class TestParcels : public QObject {
    Q_OBJECT

    LandTabFixture f;

    void setViewMode(bool view) {
        // Does nothing when the wanted mode is already on. With view true, IsEditMode() must be
        // true to go on; false means that view mode is on already.
        if (frmParcels->IsEditMode() != view) return;
        // The button changes first and the handler runs second, in the order of a real click.
        frmParcels->tbEdit->setChecked(!view);
        frmParcels->tbEditClick();
    }
    // Lets a change and the list it leads to stand in one comparison.
    QList<qint64> idsAfter(const std::function<void()>& change) {
        change();
        return f.ids();
    }

private Q_SLOTS:
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    void startsInEditModeWithTheComputedColumnsHidden() {
        QVERIFY(frmParcels->IsEditMode());
        frmParcels->FormShow();
        TVantDBGrid* grid = frmParcels->Grid;
        QCOMPARE(grid->objectName(), QStringLiteral("DBParcels"));
        QCOMPARE(grid->GetColCount(), 41);
        // A width of -1 is how the grid reports a hidden column.
        for (int col : {27, 29, 30, 31, 32, 33, 34})
            QCOMPARE(grid->GetColWidth(col), -1);
        // Header row 2 numbers the visible columns without gaps.
        QCOMPARE(grid->GetHeaderCell(26, 2)->Text, QStringLiteral("27"));
        // Column 28 is the 29th, but column 27 before it is hidden, so it reads 28. By column 35
        // seven are hidden, and the 36th column reads 29.
        QCOMPARE(grid->GetHeaderCell(28, 2)->Text, QStringLiteral("28"));
        QCOMPARE(grid->GetHeaderCell(35, 2)->Text, QStringLiteral("29"));
        QCOMPARE(grid->GetHeaderCell(7, 0)->Text, QStringLiteral("Объекты недвижимости в пределах участка"));
        // The stored values under the view's names; nothing computed.
        QCOMPARE(f.text(3, "PCost"), QStringLiteral("500000,00"));
        // Plot 1 has both figures in view mode, so the empty texts come from the mode and not from
        // missing data.
        QCOMPARE(f.text(1, "PSbor"), QString());
        QCOMPARE(f.text(1, "MOsName"), QString());
        QVERIFY(grid->OptionsCopy.testFlag(goEditing));
    }

    void viewModeShowsTheFiguresOfTheQuery_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("figures"); // PRate PNewRate PSbor PNewSbor ChangeRub ChangeCost PCost MOsName
        // The rates work as percentages: 1,50 of 1000000 gives 15000. The new figure also takes
        // the change of cost: 1000000 times 1,50 is 1500000, and 2,00 percent of that is 30000.
        // ChangeRub is the difference, 15000.
        QTest::newRow("own municipality's rates")
            << 1 << QStringList{"1,50", "2,00", "15000", "30000", "15000", "1,50", "1000000,00", "Город"};
        // Here the cost does not change: 0,30 percent of 2000000 is 6000, 0,50 percent is 10000,
        // and the difference is 4000.
        QTest::newRow("the other municipality's rates")
            << 2 << QStringList{"0,30", "0,50", "6000", "10000", "4000", "1,00", "2000000,00", "Район"};
        // The stored cost of this plot is 500000,00, as edit mode shows it; only the view's query
        // puts 1 in its place.
        QTest::newRow("segment 16 counts a cost of 1")
            << 3 << QStringList{"1,50", "1,50", "", "", "", "1,00", "1,00", "Город"};
        QTest::newRow("single land use, no exclusion")
            << 4 << QStringList{"1,50", "2,00", "15000", "20000", "5000", "1,00", "1000000,00", "Город"};
        // The rates are still found, but without a payer the three tax figures stay empty, not
        // zero.
        QTest::newRow("no payer") << 5 << QStringList{"1,50", "2,00", "", "", "", "1,00", "1000000,00", "Город"};
        // Without a use kind there is no rate to look up, so the tax figures are empty too. The
        // cost does not depend on it and is still shown.
        QTest::newRow("no use kind") << 6 << QStringList{"", "", "", "", "", "1,00", "100000,00", "Город"};
        QTest::newRow("no rate for the use kind")
            << 7 << QStringList{"", "", "", "", "", "1,00", "300000,00", "Район"};
    }

    void viewModeShowsTheFiguresOfTheQuery() {
        QFETCH(int, id);
        QFETCH(QStringList, figures);
        setViewMode(true);
        QStringList got;
        for (const char* field : {"PRate", "PNewRate", "PSbor", "PNewSbor", "ChangeRub", "ChangeCost", "PCost",
                                  "MOsName"})
            got << f.text(id, field);
        QCOMPARE(got, figures);
        // Guards the joins of the view's query: a plot that matched two rows of another table
        // would be listed twice.
        QCOMPARE(f.ids().size(), 7); // every plot once
        QCOMPARE(f.text(3, "PSCCost"), QString());
        // Column 31 is one of those hidden in edit mode.
        QVERIFY(frmParcels->Grid->GetColWidth(31) > 0);
        QVERIFY(!frmParcels->Grid->OptionsCopy.testFlag(goEditing));
    }

    void exclusionFlagsTakeTheirPlotsOutOfTheTaxPotential() {
        // Plot 5 has no payer in the fixture and so no tax figure; it gets one here to have
        // something that an exclusion can take away. The temporary connection is gone at the end
        // of the statement, before the tab reads the table again.
        db::Connection(f.path).exec("UPDATE Parcels SET Payer = 1 WHERE ID = 5");
        setViewMode(true);
        QCOMPARE(f.text(4, "PSbor") + "/" + f.text(5, "PSbor"), QStringLiteral("15000/15000"));
        // The flags are globals that the query takes up when it runs, so each change is followed
        // by a reload.
        NoEdZem = true;
        frmParcels->ReloadData(true);
        // The empty first part is plot 4, excluded as a single land use. Plot 5 keeps 20000, which
        // is 2,00 percent of 1000000, and plot 1 is untouched.
        QCOMPARE(f.text(4, "PSbor") + "/" + f.text(5, "PNewSbor") + "/" + f.text(1, "PSbor"),
                 QStringLiteral("/20000/15000"));
        NoEdZem = false;
        NoObosUch = true;
        frmParcels->ReloadData(true);
        // With the other flag plot 4 has its figure back and plot 5 loses its own. The cost of
        // plot 6 shows that only the tax figures are affected.
        QCOMPARE(f.text(4, "PSbor") + "/" + f.text(5, "PNewSbor") + "/" + f.text(6, "PCost"),
                 QStringLiteral("15000//100000,00"));
        NoEdZem = true;
        frmParcels->ReloadData(true);
        // Both flags together empty both plots, while plot 2, which neither flag concerns, keeps
        // 6000.
        QCOMPARE(f.text(4, "ChangeRub") + "/" + f.text(5, "PSbor") + "/" + f.text(2, "PSbor"),
                 QStringLiteral("//6000"));
        // In edit mode nothing is computed at all.
        setViewMode(false);
        QCOMPARE(f.text(2, "PSbor"), QString());
    }

    void categoryAddressAndLandUserNarrowTheList() {
        TfrmParcels* tab = frmParcels;
        // Setting the category or the address in its frame is followed each time by the tab's own
        // handler, which brings the list up to date.
        QCOMPARE(idsAfter([&] {
                     tab->frmCategory->SetCategoryID(3);
                     tab->CategoryChanged();
                 }),
                 QList<qint64>({1, 2, 3, 4, 5}));
        QCOMPARE(idsAfter([&] {
                     tab->frmCategory->SetCategoryID(-1); // "Все категории"
                     tab->CategoryChanged();
                 }).size(),
                 7);
        QCOMPARE(idsAfter([&] {
                     tab->frmKLADR->SetKLADR("7600200000000");
                     tab->AddressChanged("7600200000000");
                 }),
                 QList<qint64>({2, 7}));
        // The address narrows the choice of land users as well as the plots.
        QCOMPARE(tab->cbZors->count(), 1); // the land users of the district
        QCOMPARE(idsAfter([&] {
                     tab->frmKLADR->SetKLADR("7600000000000");
                     tab->AddressChanged("7600000000000"); // the region: no condition
                 }).size(),
                 7);
        // Comes after the return to the region, because the box lists only the land users of the
        // chosen address. An unknown name would give index -1, which selects nobody and so narrows
        // nothing.
        tab->cbZors->setCurrentIndex(tab->cbZors->findText("Колхоз"));
        tab->cbZorsSelect();
        QCOMPARE(f.ids(), QList<qint64>({1}));
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        // sendEvent delivers at once, so the cleared choice and the full list can be checked right
        // away.
        QCoreApplication::sendEvent(tab->cbZors, &del);
        QCOMPARE(tab->cbZors->currentIndex(), -1);
        QCOMPARE(f.ids().size(), 7);
    }

    void aFilterWithOrStaysInsideTheTerritoryAndCategory() {
        TfrmParcels* tab = frmParcels;
        tab->frmKLADR->SetKLADR("7600200000000");
        tab->AddressChanged("7600200000000");
        // AND binds more tightly than OR, so this text has to be bracketed when it is joined to
        // the other conditions. Otherwise its broad second half, an area above 0, would bring in
        // plots from outside the district.
        tab->FilterText = QStringLiteral("Parcels.Note = ? OR Parcels.Area > ?");
        tab->FilterParams = {QStringLiteral("первый"), 0};
        tab->ReloadData(true);
        QCOMPARE(f.ids(), QList<qint64>({2, 7}));
        tab->frmCategory->SetCategoryID(1);
        tab->CategoryChanged();
        // Plot 2 drops out because it is of category 3, although it still meets the filter.
        QCOMPARE(f.ids(), QList<qint64>({7}));
        // The button's checked state follows FilterText only when IdleUpdate runs, so the test
        // calls it before each look at the button.
        tab->IdleUpdate();
        QVERIFY(tab->tbFilter->isChecked());
        tab->mFilterOffClick();
        QVERIFY(tab->FilterText.isEmpty());
        tab->IdleUpdate();
        QVERIFY(!tab->tbFilter->isChecked());
    }

    void aConditionTheDatabaseCannotEvaluateIsDropped() {
        frmParcels->FilterText = QStringLiteral("NoSuchColumn = ?");
        frmParcels->FilterParams = {1};
        frmParcels->ReloadData(true);
        QCOMPARE(f.boxes->texts().size(), 1);
        // The condition is emptied and not just reported, so later reloads do not fail on it
        // again.
        QVERIFY(frmParcels->FilterText.isEmpty());
        QCOMPARE(f.ids().size(), 7);
    }

    void duplicatesAreMarkedShownAndUnmarked() {
        // Makes two pairs with equal numbers, 1 with 2 and 6 with 7, and leaves the other plots
        // with numbers of their own.
        db::Connection(f.path).exec("UPDATE Parcels SET CadastralNo = '76:01:0000001:0001' WHERE ID = 2;"
                                    "UPDATE Parcels SET CadastralNo = '76:02:0000001:0007' WHERE ID = 6");
        auto number = [&](int id) {
            return f.scalar("SELECT CadastralNo FROM Parcels WHERE ID = ?", {id}).toString();
        };
        frmParcels->mSetDoubleClick();
        QCOMPARE(number(1), QStringLiteral("76:01:0000001:0001-"));
        QCOMPARE(number(2), QStringLiteral("76:01:0000001:0001-"));
        QCOMPARE(number(6), QStringLiteral("76:02:0000001:0007-")); // the last number in order too
        QCOMPARE(number(7), QStringLiteral("76:02:0000001:0007-"));
        QCOMPARE(number(3), QStringLiteral("76:01:0000001:0003"));
        // Only CadastralNo takes the mark; the second number of the same row stays as it was.
        QCOMPARE(f.scalar("SELECT CadastralNo2 FROM Parcels WHERE ID = 2").toString(),
                 QStringLiteral("76:02:0000001:0002"));
        frmParcels->mAllDoubleClick();
        QCOMPARE(f.ids(), QList<qint64>({1, 2, 6, 7}));
        QVERIFY(f.plots().locateKey(7));
        // Narrows to the plots that share the current row's number, which is why plot 7 is made
        // current first.
        frmParcels->mViewDouble2Click();
        QCOMPARE(f.ids(), QList<qint64>({6, 7}));
        // Marking again does not mark twice.
        frmParcels->mSetDoubleClick();
        QCOMPARE(number(6), QStringLiteral("76:02:0000001:0007-"));
        frmParcels->mClearDoubleClick();
        QCOMPARE(number(1), QStringLiteral("76:01:0000001:0001"));
        QCOMPARE(number(7), QStringLiteral("76:02:0000001:0007"));
        // The pairs still share their numbers here, yet nothing is listed: this command goes by
        // the mark at the end of a number, not by equal numbers.
        frmParcels->mAllDoubleClick();
        QCOMPARE(f.ids(), QList<qint64>());
        // The duplicates command works as a filter and stays in force, even with an empty list,
        // until it is cleared.
        frmParcels->mClearFilterClick();
        QCOMPARE(f.ids().size(), 7);
        // A lone marked number stays marked.
        db::Connection(f.path).exec("UPDATE Parcels SET CadastralNo = CadastralNo || '-' WHERE ID = 3");
        // The mark is taken off only where another row has the same marked number. A single number
        // that ends in a hyphen is left as it is.
        frmParcels->mClearDoubleClick();
        QCOMPARE(number(3), QStringLiteral("76:01:0000001:0003-"));
    }

    void deleteAsksAndDeleteAllTakesOnlyWhatTheTabShows() {
        QVERIFY(f.plots().locateKey(5));
        // Holds for one question only: the second click below is answered Yes without anything
        // being reset.
        f.boxes->Answer(AppMsg::No);
        frmParcels->tbDeleteClick(frmParcels->tbDelete);
        QCOMPARE(f.boxes->texts(), QStringList{"Вы действительно хотите удалить выделенную запись?"});
        QCOMPARE(f.ids().size(), 7);
        frmParcels->tbDeleteClick(frmParcels->tbDelete);
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM Parcels WHERE ID = 5").toInt(), 0);

        frmParcels->frmCategory->SetCategoryID(3);
        frmParcels->CategoryChanged();
        // The question speaks of all plots, but only the listed ones may go: with category 3
        // chosen, plots 6 and 7 must survive.
        frmParcels->tbDeleteAllClick();
        QCOMPARE(f.boxes->texts().last(), QStringLiteral("Вы действительно хотите удалить все земельные участки?"));
        QCOMPARE(f.ids(), QList<qint64>());
        QCOMPARE(f.scalar("SELECT group_concat(ID) FROM (SELECT ID FROM Parcels ORDER BY ID)").toString(),
                 QStringLiteral("6,7"));
    }

    void addInViewModeSwitchesToEditModeAndStartsAnEmptyRow() {
        setViewMode(true);
        frmParcels->frmCategory->SetCategoryID(3);
        frmParcels->tbAddClick();
        QVERIFY(frmParcels->IsEditMode());
        // Delivers the events posted to the tab, which do not arrive by themselves because the
        // test does not return to an event loop.
        QCoreApplication::sendPostedEvents(frmParcels);
        db::TDataSet& ds = f.plots();
        // The state is Edit, not an insert: by now the new row is a record that is being filled
        // in.
        QCOMPARE(ds.state(), db::TDataSet::State::Edit);
        QVERIFY(ds.fieldByName("CadastralNo2")->isNull());
        QVERIFY(ds.fieldByName("Area")->isNull());
        // The category chosen above the grid is carried into the new row, while the number and the
        // area start empty.
        QCOMPARE(ds.fieldByName("CategoryID")->asInteger(), 3);
        QCOMPARE(frmParcels->Grid->Col(), 1);
        // A delete now asks nothing: the row is a fresh placeholder.
        frmParcels->tbDeleteClick(frmParcels->tbDelete);
        QVERIFY(f.boxes->texts().isEmpty());
        // Seven plots again, so deleting the placeholder leaves no trace of it in the table.
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM Parcels").toInt(), 7);
    }

    void leavingEditModeWithARowThatCannotBePostedKeepsEditMode() {
        f.plots().locateKey(1);
        f.plots().edit();
        // An area of zero is refused on posting, which makes the row one that cannot be left.
        f.plots().fieldByName("Area")->setValue(0.0);
        frmParcels->tbEdit->setChecked(false);
        frmParcels->tbEditClick();
        QCOMPARE(f.boxes->texts(), QStringList{"Введите правильно площадь участка!"});
        // Edit mode is looked at only after the tab's posted events have been handled, so that a
        // switch back queued by the refusal counts too.
        QCoreApplication::sendPostedEvents(frmParcels);
        QVERIFY(frmParcels->IsEditMode());
        QVERIFY(!frmParcels->CanLeave());
        // With a valid area the same pending row no longer holds the user back.
        f.plots().fieldByName("Area")->setValue(20.0);
        QVERIFY(frmParcels->CanLeave());
    }

    void reloadAfterAWriteBackReturnsToTheRememberedRecord() {
        TVantDBGrid* grid = frmParcels->Grid;
        grid->LastRecNo = 4;
        grid->LastCol = 22;
        // The event is only queued here and takes effect in sendPostedEvents, so the remembered
        // row and column must be set before it is delivered.
        PostAppEvent(frmParcels, WM_TAB_RELOAD);
        QCoreApplication::sendPostedEvents(frmParcels);
        // Record numbers count from 1, as the fallback to the first record below shows.
        QCOMPARE(f.plots().recNo(), 4);
        QCOMPARE(grid->Col(), 22);
        grid->LastRecNo = 40; // beyond the records: the first
        PostAppEvent(frmParcels, WM_TAB_RELOAD);
        QCoreApplication::sendPostedEvents(frmParcels);
        QCOMPARE(f.plots().recNo(), 1);
    }

    void commandsFollowTheLoginAndTheRows() {
        TfrmParcels* tab = frmParcels;
        tab->IdleUpdate();
        QVERIFY(tab->tbAdd->isEnabled() && tab->tbDeleteAll->isEnabled() && tab->tbLoadXML->isEnabled());
        QVERIFY(tab->tbSaveExcel->isEnabled() && tab->tbLoadExcel->isEnabled());
        // Only the address frame is set, without the tab's handler: the test is about the enabled
        // commands, which IdleUpdate works out afresh, not about the list.
        tab->frmKLADR->SetKLADR("7600100000000"); // a district: loading as for the region
        tab->IdleUpdate();
        QVERIFY(tab->tbLoadXML->isEnabled() && tab->tbLoadExcel->isEnabled());
        tab->frmKLADR->SetKLADR("7600100000100"); // a single settlement: no loading
        tab->IdleUpdate();
        QVERIFY(!tab->tbLoadXML->isEnabled() && !tab->tbLoadExcel->isEnabled());
        SettleProgramAccount(ProjectAccount::Restricted);
        tab->IdleUpdate();
        QVERIFY(!tab->tbAdd->isEnabled() && !tab->tbEdit->isEnabled() && !tab->tbDelete->isEnabled());
        QVERIFY(!tab->mSetDouble->isEnabled() && !tab->tbLoadExcel->isEnabled());
        // Commands that only read stay open to a restricted user.
        QVERIFY(tab->tbCard->isEnabled() && tab->tbMapView->isEnabled());
        QVERIFY(!tab->Grid->OptionsCopy.testFlag(goEditing)); // browsing only
        // The account is a setting of the whole program, so it is put back for whatever runs next.
        SettleProgramAccount(ProjectAccount::Administrator);
    }

    void mapViewOpensTheFourNumbersOrSaysWhyNot() {
        // Each of the four parts is written as a plain number, so leading zeros go: 0000123
        // becomes 123 and 0045 becomes 45. The colons between them are percent-encoded.
        QCOMPARE(TfrmParcels::MapViewAddress("09:01:0000123:0045"),
                 QStringLiteral("http://pkk.rosreestr.ru/#z=16&text=9%3A1%3A123%3A45&type=1&app=search&opened=1"));
        const QString address =
            QStringLiteral("http://pkk.rosreestr.ru/#z=16&text=76%3A1%3A1%3A1&type=1&app=search&opened=1");
        const QString unreached =
            QStringLiteral("Не удалось открыть адрес в браузере. Скопируйте его и откройте вручную:\n\n") +
            address;
        // The setter returns the command in force until now. The guard puts it back even when a
        // check fails, since a failed QCOMPARE returns from the function at once.
        const QString platform = SetBrowserOpenerCommand(QString());
        const auto restore = qScopeGuard([&] { SetBrowserOpenerCommand(platform); });
        db::Connection(f.path).exec("UPDATE Parcels SET CadastralNo2 = 'не номер' WHERE ID = 2");
        // The number was changed over another connection, so the dataset is reopened to read it.
        f.plots().close();
        f.plots().open();

        // A browser came up: nothing to say.
        const FakeOpener browser(0);
        SetBrowserOpenerCommand(browser.program());
        f.plots().locateKey(1);
        frmParcels->tbMapViewClick();
        // The opener is a separate process and writes its record some time after the click, so the
        // check is repeated until it holds or times out.
        QTRY_COMPARE(browser.addresses(), QStringList{address});
        // A number that is no four numbers opens nothing.
        f.plots().locateKey(2);
        frmParcels->tbMapViewClick();
        QCOMPARE(f.boxes->texts().size(), 1);
        // The message quotes the stored text, so the user can see which number was not understood.
        QVERIFY(f.boxes->texts().first().contains("не номер"));

        // The opener ran but found no browser ("no method available"): the address is shown
        // whole, to be copied.
        const FakeOpener noBrowser(3);
        SetBrowserOpenerCommand(noBrowser.program());
        f.plots().locateKey(1);
        frmParcels->tbMapViewClick();
        // The failure is known only from the exit status, so the box appears after the script has
        // ended, not during the click.
        QTRY_COMPARE(f.boxes->texts().size(), 2);
        // The opener did receive the address, so it is the status 3 alone that counts as a
        // failure.
        QCOMPARE(noBrowser.addresses(), QStringList{address});
        QCOMPARE(f.boxes->texts().last(), unreached);
        QCOMPARE(f.boxes->shown().last().flags, AppMsg::Error);

        // No opener at all.
        SetBrowserOpenerCommand(browser.program() + QStringLiteral("-missing"));
        frmParcels->tbMapViewClick();
        QTRY_COMPARE(f.boxes->texts().size(), 3);
        QCOMPARE(f.boxes->texts().last(), unreached);
        // The first opener has run once in all: neither the unreadable number nor the later clicks
        // reached it.
        QCOMPARE(browser.addresses().size(), 1);
    }

    void cardShowsTheCurrentPlotAsTheTabShowsIt() {
        f.plots().locateKey(2);
        // The boxes are compared after each FormShow, so the card is hidden and shown again to
        // take up the change of mode.
        frmParcelCard->FormShow();
        QCOMPARE(frmParcelCard->Box("PRate")->text(), QString()); // edit mode: nothing computed
        QCOMPARE(frmParcelCard->Box("CadastralNo2")->text(), QStringLiteral("76:02:0000001:0002"));
        QVERIFY(frmParcelCard->Box("Note")->isReadOnly());
        frmParcelCard->FormHide();
        setViewMode(true);
        // Switching the mode loads the list anew, so the plot is located again before the card is
        // shown.
        f.plots().locateKey(2);
        frmParcelCard->FormShow();
        QCOMPARE(frmParcelCard->Box("PRate")->text(), QStringLiteral("0,30"));
        QCOMPARE(frmParcelCard->Box("PSbor")->text(), QStringLiteral("6000"));
        QCOMPARE(frmParcelCard->Box("MOsName")->text(), QStringLiteral("Район"));
        QCOMPARE(frmParcelCard->Box("PSbor")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        frmParcelCard->FormHide();
        // The card aligns its boxes to the left, while the field, which the grid uses too, must
        // keep its own alignment once the card is closed.
        QCOMPARE(f.plots().fieldByName("PSbor")->alignment(), db::Alignment::Right);
    }

    // The card fits a screen of 1366 x 768 with each box a whole text line high.
    void cardShowsEveryValueReadable() {
        frmParcelCard->show();
        // Sizes are reliable only once the window is on screen and its layout has been applied.
        QVERIFY(QTest::qWaitForWindowExposed(frmParcelCard));
        QVERIFY2(frmParcelCard->height() <= 768 - 60 && frmParcelCard->width() <= 1366,
                 qPrintable(QStringLiteral("%1 x %2").arg(frmParcelCard->width()).arg(frmParcelCard->height())));
        for (const char* field : {"CadastralNo2", "ParentCadastralNo", "Elaboration", "PSCCost", "PNewSbor", "Note2"}) {
            const QLineEdit* box = frmParcelCard->Box(QString::fromLatin1(field));
            // The field name is passed as the message, so a failure inside the loop says which box
            // is too small.
            QVERIFY2(box->height() >= box->fontMetrics().height() + 4, field);
            QVERIFY2(box->width() >= box->fontMetrics().horizontalAdvance(QStringLiteral("76:02:0000001:0002")), field);
        }
        frmParcelCard->hide();
    }

    void useKindPickerSetsCategoryUseKindAndSegment() {
        // The rates sheet is put in edit mode first, so that the picker has a mode to end when it
        // borrows the sheet.
        frmMaxRates->tbEdit->setChecked(true);
        frmMaxRates->tbEditClick();
        TVantDBGrid* grid = frmParcels->Grid;
        f.plots().locateKey(2);
        grid->SetCol(13);
        bool listed = false;
        // Runs inside the picker's modal loop. A QVERIFY in here would leave only the lambda, so
        // the result is kept in a variable and checked after the picker has closed.
        QTimer::singleShot(0, [&] {
            // Inside the picker: the settings tab's edit mode ended, the rates hidden.
            listed = frmMaxRates->parentWidget() == frmVRI && !frmMaxRates->tbEdit->isChecked() &&
                     frmMaxRates->Grid->GetColWidth(2) == -1 && dm->adsMaxRates->recordCount() == 17;
            dm->adsMaxRates->locate("No", {5});
            // Enter takes the current row of the sheet, so the row is located just before it.
            frmMaxRates->tbEnterClick();
        });
        frmParcels->GridEditButtonClick(grid);
        QVERIFY(listed);
        // The sheet is a single widget moved into the picker and back. If it stayed there, the
        // settings tab would be left without it.
        QVERIFY(frmMaxRates->parentWidget() != frmVRI);
        QVERIFY(frmMaxRates->Grid->GetColWidth(2) > 0);
        // The choice fills the pending row with the segment number and the use kind's key. Only
        // the key is looked up in the table, after the post.
        QCOMPARE(f.plots().fieldByName("SegmentNo")->asInteger(), 5);
        QCOMPARE(f.plots().fieldByName("VRIsID")->asInteger(), 17);
        QVERIFY(PostGridEdit(grid));
        QCOMPARE(f.scalar("SELECT VRIsID FROM Parcels WHERE ID = 2").toInt(), 17);

        // Closed without a choice: nothing changes.
        QCoreApplication::sendPostedEvents(frmParcels);
        f.plots().locateKey(2);
        QTimer::singleShot(0, [] { frmVRI->reject(); });
        frmParcels->GridEditButtonClick(grid);
        // Still browsing: a picker closed without a choice must not open an edit that would later
        // be posted.
        QCOMPARE(f.plots().state(), db::TDataSet::State::Browse);
    }

    // A date cell of the plots grid takes a day the calendar has, or nothing; any other text is
    // refused in words that name the column as it reads, and the editor keeps it. No export date
    // is refused where another row of the number has none, as a date the number has.
    void dateCellsTakeADayOrNothing_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("undatedTwin"); // another row of the plot's number without a date
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown"); // the cell's text after
        const QString taken = QStringLiteral("Такой кадастровый номер и дата выхрузки в XML уже существуют!");
        // A month of one digit is accepted and shown with two, so the expected text differs from
        // the typed one.
        QTest::newRow("a day") << "DateSaveXML" << "15.3.2023" << false << "" << "15.03.2023";
        // The refused date leaves the field at 01.04.2012, the day stored as 41000.
        QTest::newRow("no such day") << "DateSaveXML" << "31.02.2023" << false
                                     << "«31.02.2023» не является датой (поле «Выгрузка в XML по датам. Дата выгрузки»)"
                                     << "01.04.2012";
        QTest::newRow("more than a day") << "DateSaveXML" << "15.03.2023x" << false
                                         << "«15.03.2023x» не является датой (поле «Выгрузка в XML по датам. Дата выгрузки»)"
                                         << "01.04.2012";
        QTest::newRow("cleared") << "DateSaveXML" << "" << false << "" << "";
        // A number and its export date must be unique together, and a missing date counts as a
        // value: two undated rows of one number clash.
        QTest::newRow("cleared, the number has an undated row") << "DateSaveXML" << "" << true << taken
                                                                << "01.04.2012";
        QTest::newRow("the document date") << "DocDateXML" << "x" << false
                                           << "«x» не является датой (поле «Выгрузка в XML по датам. Дата документа»)" << "";
    }
    void dateCellsTakeADayOrNothing() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, undatedTwin);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        // For the clash, plot 3 is given the number of plot 1 and has no export date itself, while
        // plot 1 always starts with one.
        db::Connection(f.path).exec(undatedTwin ? "UPDATE Parcels SET DateSaveXML = 41000 WHERE ID = 1;"
                                                  "UPDATE Parcels SET CadastralNo = '76:01:0000001:0001' WHERE ID = 3"
                                                : "UPDATE Parcels SET DateSaveXML = 41000 WHERE ID = 1");
        // The rows were changed over another connection, so the tab has to load them before the
        // cell is opened.
        frmParcels->LoadTable();
        QVERIFY(f.plots().locateKey(1));
        TVantDBGrid* grid = frmParcels->Grid;
        QVERIFY(ShowGridPage(grid));
        grid->SetCol(GridColumnOf(grid, field.toLatin1().constData()));
        grid->ShowEditor();
        QVERIFY(grid->EditorVisible());
        grid->Editor()->LineEdit()->setText(typed);
        // QLineEdit::setText does not count as typing, so the editor is told that its text has
        // changed; otherwise there would be nothing to write back.
        grid->Editor()->SetModified(true);
        const bool taken = grid->UpdateData();
        QCOMPARE(f.boxes->texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty()) QCOMPARE(f.boxes->shown().first().flags, AppMsg::Error);
        // A text that is no date stays in the editor to be corrected.
        const bool refusedAsNoDate = message.contains(QStringLiteral("не является"));
        // The two refusals differ. A text that is no date keeps the editor open, and UpdateData
        // returns false. A clash with another row returns true: the message is shown, but the old
        // date is back in the cell.
        QCOMPARE(taken, !refusedAsNoDate);
        if (refusedAsNoDate) QCOMPARE(grid->Editor()->Text(), typed);
        // Reads the field, not the editor, so a rejected text may still stand in the cell while
        // the field has its former value.
        QCOMPARE(f.plots().fieldByName(field)->displayText(), shown);
    }

    // The settlement is chosen with the column's button only: letters typed on it change nothing.
    void lettersTypedOnTheSettlementColumnChangeNothing() {
        // In view mode the grid takes no input at all, and the test would pass without proving
        // anything.
        QVERIFY(frmParcels->IsEditMode());
        f.plots().locateKey(2);
        const QString before = f.plots().fieldByName("AddrPosel")->asString();
        const GridTyping typing = TypeOnGridCell(frmParcels->Grid, "AddrPosel", QStringLiteral("xy"));
        QCOMPARE(typing.after, typing.before);
        QVERIFY(frmParcels->Grid->Editor()->LineEdit()->isReadOnly());
        // No edit was even begun, so leaving the row has nothing to post.
        QCOMPARE(f.plots().state(), db::TDataSet::State::Browse);
        QCOMPARE(f.plots().fieldByName("AddrPosel")->asString(), before);
    }

    // Find and replace over the plots tab: the use kind to write is chosen in the use-kind picker,
    // for the segment column and for the category column that follows it.
    void findAndReplaceTakesTheUseKindFromItsPicker_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("found"); // the searched text of the column
        QTest::addColumn<int>("replaced");
        QTest::newRow("segment") << QStringLiteral("Номер сегмента") << QStringLiteral("3") << 4;
        QTest::newRow("category") << QStringLiteral("Категория") << QStringLiteral("1") << 1;
    }
    void findAndReplaceTakesTheUseKindFromItsPicker() {
        QFETCH(QString, column);
        QFETCH(QString, found);
        QFETCH(int, replaced);
        frmFind = new TfrmFind(WndMain);
        // Clears the global pointer on every way out, including a failed check, so that no later
        // code uses this dialog.
        const auto forget = qScopeGuard([] { frmFind = nullptr; });
        frmParcels->tbFindClick();
        frmFind->TabControl->setCurrentIndex(1);
        const int at = frmFind->cbWhere->findText(column);
        QVERIFY2(at >= 0, qPrintable(column));
        frmFind->cbWhere->setCurrentIndex(at);
        // setCurrentIndex does not emit activated, which is meant for a choice by the user, so the
        // signal is sent by hand to make the dialog follow the column.
        Q_EMIT frmFind->cbWhere->activated(at);
        // isHidden reports only whether the button was hidden explicitly, so the check holds even
        // if the page around it is not on screen.
        QVERIFY(!frmFind->btPickListReplace->isHidden());

        // Closed without a choice: nothing is picked.
        QTimer::singleShot(0, [] { frmVRI->reject(); });
        frmFind->btPickListReplace->click();
        QCOMPARE(frmFind->edPickListReplace->text(), QString());
        // The next click opens the picker modally, so the choice of segment 5 is queued before it.
        QTimer::singleShot(0, [] {
            dm->adsMaxRates->locate("No", {5});
            frmMaxRates->tbEnterClick();
        });
        frmFind->btPickListReplace->click();
        // The replacement is shown as category and use kind together, because one picked row
        // settles both.
        QCOMPARE(frmFind->edPickListReplace->text(), QStringLiteral("2 категория 5 ВИ"));
        QVERIFY(frmMaxRates->parentWidget() != frmVRI);

        frmFind->edPickListFind->setText(found);
        frmFind->btReplaceAll->click();
        QCOMPARE(f.boxes->texts(), QStringList{replaced == 1 ? QStringLiteral("Поиск закончен! Произведена 1 замена.") : QStringLiteral("Поиск закончен! Произведены 4 замены.")});
        // Whichever column was searched, the replacement is stored as the same key, 17. No plot
        // has it beforehand, so the count equals the number of replacements.
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM Parcels WHERE VRIsID = 17").toInt(), replaced);
        frmFind->close();
    }

    // On the settings sheet in edit mode, a key goes to the cell that is current when it is
    // pressed: after a move and Escape a click on the read-only name cell leaves no rate editor
    // behind to take the typed letter.
    void keyOnTheMaxRatesGridGoesToTheClickedCell_data() {
        QTest::addColumn<QList<int>>("keys"); // pressed after the click on the rate of row 3
        QTest::addColumn<int>("nameRow");     // the data row whose name cell is clicked next
        // Rows count from 0 here, so the first click lands on index 2 and Down moves to 3. Index 2
        // is then the row that was left, and 3 the current one.
        QTest::newRow("down, escape twice, same row") << QList<int>{Qt::Key_Down, Qt::Key_Escape, Qt::Key_Escape} << 2;
        QTest::newRow("down, escape twice, current row") << QList<int>{Qt::Key_Down, Qt::Key_Escape, Qt::Key_Escape} << 3;
        QTest::newRow("down only") << QList<int>{Qt::Key_Down} << 2;
        QTest::newRow("no move") << QList<int>{Qt::Key_Escape} << 2;
    }
    void keyOnTheMaxRatesGridGoesToTheClickedCell() {
        QFETCH(QList<int>, keys);
        QFETCH(int, nameRow);
        TVantDBGrid* grid = frmMaxRates->Grid;
        QVERIFY(ShowGridPage(grid));
        grid->window()->activateWindow();
        // Key presses go to the focus widget, and there is none until the window is active.
        QVERIFY(QTest::qWaitForWindowActive(grid->window()));
        frmMaxRates->tbEdit->setChecked(true);
        frmMaxRates->tbEditClick();
        // Clicks through the viewport at the centre of the cell, so that focus and editor change
        // as they do with a real mouse.
        const auto clickCell = [grid](int col, int dataRow) {
            const QRect cell = grid->View()->visualRect(grid->Model()->index(dataRow, col));
            QTest::mouseClick(grid->View()->viewport(), Qt::LeftButton, {}, cell.center());
        };
        // Joins the rates of category 3, in segment order, into one text, so a change to any of
        // them shows in a single comparison.
        const QString rates = QStringLiteral("SELECT group_concat(Rate, ' ') FROM (SELECT Rate FROM VRIs WHERE "
                                             "CategoryID = 3 AND \"No\" <> 0 ORDER BY \"No\")");
        const QString before = f.scalar(rates).toString();
        clickCell(2, 2);
        QCOMPARE(grid->Col(), 2);
        // The focus widget is asked for anew at each key, because a key may open or close the cell
        // editor and move the focus.
        for (int key : keys)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        clickCell(1, nameRow);
        QCOMPARE(grid->Col(), 1);
        QCOMPARE(dm->adsMaxRates->currentViewRow(), nameRow);
        // The name cell is read-only, so the letter must neither open an editor nor reach the rate
        // edited before.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
        QCOMPARE(f.boxes->texts(), QStringList());
        QVERIFY(!grid->EditorVisible());
        // Edit mode is left before the rates are read again, so that a letter caught by a hidden
        // editor would have been stored and noticed.
        frmMaxRates->tbEdit->setChecked(false);
        frmMaxRates->tbEditClick();
        QCOMPARE(f.scalar(rates).toString(), before);
    }

    void maxRatesFollowTheCategoryAndTheLogin() {
        // With -1 no single category is chosen, and the sheet is empty. The plots tab treats the
        // same value as all categories.
        frmMaxRates->frmCategory->SetCategoryID(-1);
        frmMaxRates->ReloadData();
        QCOMPARE(dm->adsMaxRates->recordCount(), 0);
        frmMaxRates->IdleUpdate();
        QVERIFY(!frmMaxRates->tbEdit->isEnabled());
        frmMaxRates->frmCategory->SetCategoryID(9);
        frmMaxRates->ReloadData();
        QCOMPARE(dm->adsMaxRates->recordCount(), 1); // segment 0 is the category itself
        frmMaxRates->IdleUpdate();
        QVERIFY(frmMaxRates->tbEdit->isEnabled());
        SettleProgramAccount(ProjectAccount::Restricted);
        frmMaxRates->IdleUpdate();
        QVERIFY(!frmMaxRates->tbEdit->isEnabled());
        // The dataset is used directly, past the disabled button. It lets the edit begin and
        // refuses only the post.
        dm->adsMaxRates->edit();
        dm->adsMaxRates->fieldByName("Rate")->setValue(9.0);
        QCOMPARE(dm->adsMaxRates->post(), db::TDataSet::Outcome::Aborted);
        dm->adsMaxRates->cancel();
        SettleProgramAccount(ProjectAccount::Administrator);
        // The table still has 1.5 and not the refused 9.0.
        QCOMPARE(f.scalar("SELECT Rate FROM VRIs WHERE ID = 61").toDouble(), 1.5);
    }
};

// QTEST_MAIN defines main, so this test class is built as a program of its own and cannot share
// one with another class that uses the macro.
QTEST_MAIN(TestParcels)
#include "tst_parcels.moc"
