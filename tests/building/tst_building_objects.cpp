/*
 * Drives the building program's objects tab through its real form and checks what comes out in
 * four places: the rows the tab's dataset shows, the state of grid and buttons, the texts of the
 * message boxes, and the database itself, read back with plain SQL. The fixture is started and
 * stopped around each test and data row, so a test may delete or rewrite objects freely. Dialogs,
 * the program account and the file chooser are globals shared with the program, so a test sets
 * them up before the click that uses them. Where a click opens a modal dialog, the answer is
 * queued first, because the click returns only once the dialog has closed.
 */
#include "tests/fixtures/AdministratorSession.h"
#include "BuildingTabFixture.h"

#include "building/BuildingsQuery.h"
#include "building/SaveDictionary.h"
#include "building/formPodgrups.h"
#include "common/core/DateFormat.h"
#include "common/dialogs/frameFilter.h"
#include "common/exchange/formSaveXML.h"
#include "common/grid/VantDBGrid.h"
#include "common/grid/VantGridModel.h"
#include "common/kladr/frameKLADR.h"
#include "common/ui/CadastralMap.h"
#include "common/ui/DBEdit.h"
#include "common/ui/FileChooser.h"
#include "common/xml/XMLDocument.h"

#include "tests/fixtures/GridTyping.h"
#include "tests/fixtures/TableRows.h"
#include "tests/ui/ProgramDrivers.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

// The value of a column of the current data row, inside an expression.
template <class T> T Fetched(const char* name) {
    // qData checks the requested type against the column's, so T has to be exactly the type given
    // to addColumn: qint64 for a count declared as qint64, not int. It works only inside a test
    // that has a data row.
    return *static_cast<T*>(QTest::qData(name, qMetaTypeId<T>()));
}

// The objects tab of the building program driven through its real form, on the fixture of
// BuildingTabFixture.h whose figures were worked out by hand.
class TestBuildingObjects : public QObject {
    Q_OBJECT

    BuildingTabFixture f;

    TfrmBuildings* tab() { return f.tab(); }

    // setChecked does not emit clicked, so the handler is called by hand after it. The order
    // matters, as the handler finds the button already in its new state.
    void browseMode() {
        tab()->tbEdit->setChecked(false);
        tab()->tbEditClick();
    }
    // Sets the code in the address frame and then calls the tab's own handler for the change, so
    // that the rows are narrowed by the time this returns.
    void showTerritory(const QString& code) {
        tab()->frmKLADR->SetKLADR(code);
        tab()->TerritoryChanged();
    }
    // Finds hidden columns too: "Sbor" gets its index in edit mode, when its width is -1. An
    // unknown field gives -1, which the callers do not check for.
    int column(const char* field) {
        for (int col = 0; col < tab()->Grid->GetColCount(); ++col)
            if (tab()->Grid->Column(col).Field.FieldName == QLatin1String(field)) return col;
        return -1;
    }
    void selectColumn(const char* field) { tab()->Grid->SetCol(column(field)); }
    // A failed QVERIFY returns from this helper only. The calling test is marked as failed but
    // runs on, with the dataset wherever it was.
    void goToObject(qint64 id) { QVERIFY(f.objects().locateKey(id)); }

    // The program's export dialog, saving into an empty folder `folder`; it goes with the guard.
    [[nodiscard]] auto exportDialog(const QString& folder) {
        // Emptied first, so that a later listing of the folder holds nothing but the files of this
        // export.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        // The last argument of the options is a callable, so the dialog can ask for the account's
        // rights when it needs them. A test may therefore restrict the account after the dialog
        // has been built.
        frmSaveXML = new TfrmSaveXML({dm->adtProjectData, &dm->ADOKadastrConnection, &Tdm::DatabasePath,
                                      CostResultSource{CostResultSource::Table::Buildings}, &SaveBuildingDictionary,
                                      true, [] { return !RestrictedMode(); }},
                                     WndMain);
        // A fixed day makes the file names predictable: 1 April 2024 appears in them as 01042024.
        frmSaveXML->Today = [] { return DaysFromDate(QDate(2024, 4, 1)); };
        // Stands in for the user in the file chooser: it keeps the file name the dialog proposes
        // and changes only the folder. The names the tests compare are thus the dialog's own.
        SetFileChooserHandler([folder](const FileDialogRequest& request) {
            return QStringList{QDir(folder).filePath(QFileInfo(request.startPath).fileName())};
        });
        // The caller has to keep the guard in a variable for as long as the dialog is needed. It
        // also runs when a failed check leaves the test early, so neither the handler nor the
        // dialog reaches the next test.
        return qScopeGuard([] {
            SetFileChooserHandler({});
            delete frmSaveXML;
            frmSaveXML = nullptr;
        });
    }
    // The names of the buttons of the export dialog's choices, each "x" checked, "o" not, "-" hidden.
    static QString exportChoices() {
        // Hidden wins over checked. Since isVisible is false for the children of a closed window,
        // this tells something only while the dialog is open; "xoo" then means by blocks, not
        // without blocks, regions not divided.
        const auto state = [](const QAbstractButton* b) {
            return QString::fromLatin1(b->isVisible() ? b->isChecked() ? "x" : "o" : "-");
        };
        return state(frmSaveXML->rbBreak) + state(frmSaveXML->rbNoBreak) + state(frmSaveXML->cbDivXMLReg);
    }

private Q_SLOTS:
    // Qt Test calls init and cleanup around each data row as well as each plain test, so a row
    // never sees what the row before it stored.
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    // --- grid and query ------------------------------------------------------------------------

    void computedColumnsAsWorkedOutByHand_data() {
        // The expected strings are the displayed texts. In the first row 0.3 % of 1 000 000 is
        // 3000, the deduction of 10 m2 brings it to 2400, and ChangeRub is 6000 - 2400 = 3600,00.
        // A fee or a difference of zero shows as an empty text.
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("sbor");
        QTest::addColumn<QString>("newSbor");
        QTest::addColumn<QString>("changeRub");
        QTest::addColumn<QString>("changeCost");
        QTest::newRow("room: 10 m2 off 1 000 000 at 0.3 %") << qint64(1) << "2400" << "6000" << "3600,00" << "1,50";
        QTest::newRow("flat") << qint64(2) << "1000" << "2000" << "1000,00" << "1,00";
        QTest::newRow("deduction above the current cost") << qint64(3) << "" << "2000" << "2000,00" << "6,00";
        QTest::newRow("deduction above both costs") << qint64(4) << "" << "" << "" << "1,50";
        QTest::newRow("non-payer") << qint64(5) << "" << "" << "" << "1,00";
        QTest::newRow("cost 0") << qint64(6) << "" << "2000" << "2000,00" << "";
        // The value behind this text is 1234.5 and it has to show as 1234, not 1235. Both fees are
        // equal here, so their difference is blank.
        QTest::newRow("an exact half") << qint64(7) << "1234" << "1234" << "" << "1,00";
    }
    void computedColumnsAsWorkedOutByHand() {
        QFETCH(qint64, id);
        browseMode();
        QCOMPARE(f.text(id, "Sbor"), Fetched<QString>("sbor"));
        QCOMPARE(f.text(id, "NewSbor"), Fetched<QString>("newSbor"));
        QCOMPARE(f.text(id, "ChangeRub"), Fetched<QString>("changeRub"));
        QCOMPARE(f.text(id, "ChangeCost"), Fetched<QString>("changeCost"));
    }

    // Compares the raw values with what the table of texts above shows: rounding and blanking
    // belong to the display and must not reach the value, on which sorting and filters work.
    void valuesStayUnroundedAndComputedColumnsShowInBrowseModeOnly() {
        QCOMPARE(f.value(7, "Sbor").toDouble(), 1234.5);
        // With a cost of 0 the ratio holds this tiny number while its text is empty. QCOMPARE
        // compares doubles relatively, so a plain 0 would not pass for it.
        QCOMPARE(f.value(6, "ChangeCost").toDouble(), 1E-20);
        QCOMPARE(f.value(3, "ChangeRub").toDouble(), 2000.0);
        const int sbor = column("Sbor");
        // A width of -1 is how the grid reports a hidden column.
        QCOMPARE(tab()->Grid->GetColWidth(sbor), -1); // the tab starts in edit mode
        QVERIFY(tab()->Grid->OptionsCopy.testFlag(goEditing));
        browseMode();
        QVERIFY(tab()->Grid->GetColWidth(sbor) > 0);
        QVERIFY(!tab()->Grid->OptionsCopy.testFlag(goEditing));
        // Header row 1 numbers the shown columns only.
        QCOMPARE(tab()->Grid->GetHeaderCell(sbor, 1)->Text, QString::asprintf("%02d", sbor + 1));
    }

    // The codes narrow by their leading digits: 76 is the region, the next three digits the
    // district, so 76002 leaves objects 2, 4 and 6. The region's code and an empty code both show
    // all seven objects.
    void territoryNarrowsByTheSettlementCode_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("region") << "7600000000000" << QList<qint64>{1, 2, 3, 4, 5, 6, 7};
        QTest::newRow("no code") << "" << QList<qint64>{1, 2, 3, 4, 5, 6, 7};
        QTest::newRow("district") << "7600200000000" << QList<qint64>{2, 4, 6};
        QTest::newRow("locality") << "7600100000100" << QList<qint64>{1, 3, 5, 7};
    }
    void territoryNarrowsByTheSettlementCode() {
        showTerritory(Fetched<QString>("code"));
        QCOMPARE(f.ids(), Fetched<QList<qint64>>("ids"));
    }

    // A condition joined with "ИЛИ" on a computed column stays inside the territory, and
    // "Удалить все видимые" deletes exactly what is shown.
    void filterWithOrStaysInsideTheTerritoryAndDeleteAllTakesOnlyWhatIsShown() {
        // AND binds tighter than OR in SQL. If the condition were joined to the territory without
        // brackets, its second half would let in object 2, a flat of district 002. Only object 1,
        // with a fee of 2400, meets both the territory and the condition.
        browseMode();
        tab()->FilterText = QStringLiteral("\"Sbor\" > ? OR \"Assignation\" = ?");
        // The values are bound to the question marks in order, the number to the first and the
        // kind to the second.
        tab()->FilterParams = {2000, QStringLiteral("Квартира")};
        showTerritory(QStringLiteral("7600100000000"));
        QCOMPARE(f.ids(), (QList<qint64>{1})); // the flat of district 002 stays outside
        // Called by hand, so that the buttons are brought up to date before the check without
        // waiting for the program to become idle.
        tab()->IdleUpdate();
        QVERIFY(tab()->tbFilter->isChecked());

        // The answer has to be there before the click, because the question is asked inside it.
        f.boxes->Answer(AppMsg::Yes);
        tab()->tbDeleteAllClick();
        QCOMPARE(f.boxes->texts().last(), QStringLiteral("Удален 1 объект."));
        QCOMPARE(f.scalar("SELECT group_concat(ID) FROM (SELECT ID FROM Buildings ORDER BY ID)").toString(),
                 QStringLiteral("2,3,4,5,6,7"));
        QVERIFY(f.ids().isEmpty());
        // Switching the filter off leaves the territory in force: objects 2, 4 and 6 are still
        // stored, as the query above showed, but do not come into view.
        tab()->mFilterOffClick();
        QCOMPARE(f.ids(), (QList<qint64>{3, 5, 7}));
    }

    // A condition the database cannot evaluate is reported and dropped: the tab stays usable.
    void aFilterThatFailsIsDroppedAndTheTabStaysOpen() {
        // The condition is put straight into the tab, past the filter dialog, which would offer
        // existing columns only. One message, an empty filter and all seven rows show that the tab
        // reloaded without it.
        tab()->FilterText = QStringLiteral("NoSuchColumn = ?");
        tab()->FilterParams = {1};
        tab()->ReloadData(true);
        QCOMPARE(f.boxes->shown().size(), 1);
        QVERIFY(tab()->FilterText.isEmpty());
        QVERIFY(f.objects().active());
        QCOMPARE(f.ids().size(), 7);
    }

    // The filter offers the columns the grid shows when it opens, whichever mode the tab had when
    // it was first opened: the computed ones in browse mode only. A condition on one stands.
    void filterOffersTheColumnsOfTheModeShown() {
        const QStringList computed{"Sbor", "NewSbor", "ChangeRub", "ChangeCost"};
        QStringList offered;
        // currentIndex is never -2, so the last check, which expects -1 for nothing chosen, cannot
        // pass on the starting value.
        int chosen = -2;
        // Opens the filter, notes what it offers, and answers with `answer` (Cancel when empty).
        const auto openFilter = [&](std::function<void(TfrFilter*)> answer) {
            // The timer is queued before the dialog opens and fires in the dialog's own event
            // loop. Started after mFilterClick, it would come too late, as that call waits for the
            // dialog to close.
            QTimer::singleShot(0, frmFilter, [&, answer] {
                TfrFilter* frame = frmFilter->frFilter0;
                offered.clear();
                for (int i = 0; i < frame->cbFields->count(); ++i)
                    offered << frame->cbFields->itemData(i).toString();
                chosen = frame->cbFields->currentIndex();
                if (answer)
                    answer(frame);
                else
                    frmFilter->reject();
            });
            // Blocks until the queued answer has closed the dialog, so both offered and chosen are
            // filled when openFilter returns.
            tab()->mFilterClick();
        };
        // Walks the computed names rather than the offered ones, so the result keeps the order of
        // `computed` and does not depend on the order in the combo box.
        const auto offeredComputed = [&] {
            QStringList shown;
            for (const QString& name : computed)
                if (offered.contains(name)) shown << name;
            return shown;
        };
        openFilter({}); // edit mode
        QVERIFY(offered.contains(QStringLiteral("Cost")));
        QCOMPARE(offeredComputed(), QStringList());
        browseMode();
        openFilter([](TfrFilter* frame) {
            const int sbor = frame->cbFields->findData(QStringLiteral("Sbor"));
            // Without the column the dialog is still closed, or the test would hang in it. The
            // comparison after the call then reports the failure.
            if (sbor < 0) return frmFilter->reject();
            frame->cbFields->setCurrentIndex(sbor);
            // setCurrentIndex emits no activated signal, which a combo box sends on a user's
            // choice only. The signal is sent by hand so that the frame reacts as it would to the
            // user; the same goes for the operator below.
            Q_EMIT frame->cbFields->activated(sbor);
            frame->cbOp->setCurrentIndex(frame->cbOp->findText(QStringLiteral("больше")));
            Q_EMIT frame->cbOp->activated(frame->cbOp->currentIndex());
            frame->cbData->setEditText(QStringLiteral("2000"));
            frmFilter->BitBtn1->click();
        });
        QCOMPARE(offeredComputed(), computed);
        QCOMPARE(f.ids(), (QList<qint64>{1}));
        // Back in edit mode the computed column is no longer offered, nor chosen.
        tab()->tbEdit->setChecked(true);
        // The button was set without a click, so its handler is called here to switch the mode.
        tab()->tbEditClick();
        openFilter({});
        QCOMPARE(offeredComputed(), QStringList());
        QCOMPARE(chosen, -1);
    }

    // Clicks on the header go through three states: ascending, descending and the query's own
    // order. Objects 3 to 6 have no fee and so tie; they keep their ID order in both directions,
    // which is why the descending list is 1, 7, 2, 3, 4, 5, 6 and not the ascending one reversed.
    void sortBySborSurvivesARequeryAndATerritoryChange() {
        browseMode();
        const int sbor = column("Sbor");
        tab()->Grid->FixedCellClick(sbor, 0);
        QCOMPARE(f.ids(), (QList<qint64>{3, 4, 5, 6, 2, 7, 1}));
        tab()->Grid->FixedCellClick(sbor, 0);
        QCOMPARE(f.ids(), (QList<qint64>{1, 7, 2, 3, 4, 5, 6}));
        // A place away from the first row and a known column are taken up, so that the checks
        // after the reload can tell a restored position from a default one.
        goToObject(2);
        selectColumn("Sbor");
        tab()->ReloadData(true);
        QCOMPARE(f.ids(), (QList<qint64>{1, 7, 2, 3, 4, 5, 6}));
        QCOMPARE(f.objects().currentKey().toLongLong(), qint64(2));
        QCOMPARE(tab()->Grid->Col(), sbor);
        // District 001 holds objects 1, 3, 5 and 7. Still in descending order, 1 and 7 come first,
        // then 3 and 5, which tie.
        showTerritory(QStringLiteral("7600100000000"));
        QCOMPARE(f.ids(), (QList<qint64>{1, 7, 3, 5}));
        tab()->Grid->FixedCellClick(sbor, 0); // a third click: the query's own order
        QCOMPARE(f.ids(), (QList<qint64>{1, 3, 5, 7}));
    }

    // A click on a cell in full sight never scrolls the grid sideways, also when the current
    // column is out of sight and the click takes another row.
    void clickOnAShownCellKeepsTheSidewaysScroll_data() {
        // The numbers are rows of the view counted from 0. The test makes the first record
        // current, so row 0 is the current row and row 3 another one.
        QTest::addColumn<int>("row");
        QTest::newRow("the current row") << 0;
        QTest::newRow("another row") << 3;
    }
    void clickOnAShownCellKeepsTheSidewaysScroll() {
        QFETCH(int, row);
        TVantDBGrid* grid = tab()->Grid;
        // A fixed size keeps the geometry the same on any screen. The test depends on the columns
        // not all fitting into the window.
        WndMain->resize(1366, 768);
        QVERIFY(ShowGridPage(grid));
        // Only direct children are searched, so that the grid's own scroll bar is found and not
        // one belonging to the view inside it.
        const auto* hbar = grid->findChild<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(hbar && hbar->orientation() == Qt::Horizontal);
        f.objects().setRecNo(1);
        selectColumn("Note"); // far right: the view follows it
        const int type = column("ObjectTypeName");
        // Scrolls back while "Note" remains the current column. The column to click becomes the
        // second one in view, so a jump to either side would change LeftCol or the scroll bar.
        grid->SetLeftCol(type - 1);
        QVERIFY(grid->LeftCol() == type - 1 && !grid->View()->isColumnHidden(type));
        const QRect cell = grid->View()->visualRect(grid->Model()->index(row, type));
        // A precondition of the test: a cell that is partly cut off might rightly be scrolled into
        // view by the click.
        QVERIFY(grid->View()->viewport()->rect().contains(cell));
        const int scrolled = hbar->value();
        QTest::mouseClick(grid->View()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(grid->Col(), type);
        QCOMPARE(f.objects().currentViewRow(), row);
        QCOMPARE(grid->LeftCol(), type - 1);
        QCOMPARE(hbar->value(), scrolled);
        QVERIFY(grid->EditorVisible()); // edit mode: the pick list's editor on the clicked cell
        // The cell is taken without its last pixel on the right and at the bottom. Comparing
        // centres checks that the editor sits on the clicked cell and not where the cell would be
        // after a scroll, without fixing the editor's exact size.
        QCOMPARE(grid->Editor()->geometry().center(), cell.adjusted(0, 0, -1, -1).center());
    }

    // --- buttons -------------------------------------------------------------------------------

    void idleUpdateSetsTheButtons_data() {
        // Each row lists the complete set of enabled buttons, so a button enabled by mistake fails
        // as surely as one missing. The import buttons need three things at once: an account that
        // may write, imports installed, and a territory wider than a locality.
        QTest::addColumn<bool>("restricted");
        QTest::addColumn<QString>("territory");
        QTest::addColumn<bool>("withImports");
        QTest::addColumn<QStringList>("enabled");
        const QStringList always{"tbCard",     "tbMapView",         "tbGetInetInfo", "tbFind",
                                 "tbSaveExcel", "tbCadastralNoLock", "tbGridView",    "tbFilter"};
        const QStringList writing{"tbAdd", "tbEdit", "tbDelete", "tbDeleteAll", "tbDeduction"};
        QTest::newRow("administrator, region") << false << "7600000000000" << true
                                               << always + writing + QStringList{"tbLoadExcel", "tbLoadXML"};
        QTest::newRow("administrator, district") << false << "7600100000000" << true
                                                 << always + writing + QStringList{"tbLoadExcel", "tbLoadXML"};
        QTest::newRow("administrator, locality: no import") << false << "7600100000100" << true << always + writing;
        QTest::newRow("administrator, imports not installed") << false << "7600000000000" << false
                                                              << always + writing;
        QTest::newRow("restricted user: nothing writes") << true << "7600000000000" << true << always;
    }
    void idleUpdateSetsTheButtons() {
        QFETCH(bool, restricted);
        QFETCH(bool, withImports);
        QFETCH(QStringList, enabled);
        if (withImports) {
            // Having the two hooks set is what counts as imports being installed. The row without
            // imports leaves them empty.
            tab()->Imports.LoadExcel = [] { return false; };
            tab()->Imports.LoadXML = [] { return false; };
        }
        showTerritory(Fetched<QString>("territory"));
        // Edit mode is checked first, because the tab starts in it and browseMode only switches
        // one way.
        for (bool browse : {false, true}) {
            if (browse) browseMode();
            SettleProgramAccount(restricted);
            tab()->IdleUpdate();
            QStringList on;
            // The toolbar also contains buttons of Qt's own, such as its extension button, whose
            // name begins with qt_. The first letter keeps them out of the list.
            for (QToolButton* b : tab()->ToolBar2->findChildren<QToolButton*>())
                if (b->isEnabled() && b->objectName().startsWith(u't')) on << b->objectName();
            // Both lists are sorted, as neither the order of the children nor that of the expected
            // names means anything here.
            on.sort();
            enabled.sort();
            QCOMPARE(on, enabled);
            // The restricted user's grid never edits.
            QCOMPARE(tab()->Grid->OptionsCopy.testFlag(goEditing), !restricted && !browse);
        }
    }

    // A cost above 1E12 matches no object, so the tab is open but empty. Whatever needs a current
    // object has to be off, while adding stays possible.
    void withoutRowsOnlyAddFilterAndViewsAreOffered() {
        tab()->FilterText = QStringLiteral("\"Cost\" > ?");
        tab()->FilterParams = {1E12};
        tab()->ReloadData(false);
        tab()->IdleUpdate();
        QVERIFY(tab()->tbAdd->isEnabled());
        QVERIFY(tab()->tbFilter->isEnabled()); // to switch the filter off
        for (QToolButton* b : {tab()->tbEdit, tab()->tbDelete, tab()->tbDeleteAll, tab()->tbCard, tab()->tbFind,
                               tab()->tbDeduction, tab()->tbSaveExcel})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
    }

    // --- delete --------------------------------------------------------------------------------

    void deleteAllMessageCountsTheObjects_data() {
        // Russian has three forms: 1 takes the singular, 2 to 4 the second form, 5 and up the
        // third. The form follows the last digit, so 21 goes like 1, but 11 is an exception and
        // goes like 5.
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << qint64(1) << "Удален 1 объект.";
        QTest::newRow("3") << qint64(3) << "Удалены 3 объекта.";
        QTest::newRow("5") << qint64(5) << "Удалено 5 объектов.";
        QTest::newRow("11") << qint64(11) << "Удалено 11 объектов.";
        QTest::newRow("21") << qint64(21) << "Удален 21 объект.";
    }
    void deleteAllMessageCountsTheObjects() {
        QCOMPARE(DeletedObjectsText(Fetched<qint64>("count")), Fetched<QString>("text"));
    }

    // A stop after the first batch keeps what that batch deleted; a database error part-way keeps
    // the batches committed before it. Either way the window, the grid and the dataset come back.
    void deleteAllStopsKeepingItsBatchesAndRestoresTheWindow_data() {
        // With batches of two, the stopped row loses objects 1 and 2 and keeps the other five. In
        // the error row 1, 2 and then 3, 4 are deleted; the third batch fails on 5, so 5, 6 and 7
        // remain and the message counts four.
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("message");
        QTest::newRow("stopped") << true << "3,4,5,6,7" << "Удалены 2 объекта.";
        QTest::newRow("database error at object 5") << false << "5,6,7" << "Удалены 4 объекта.";
    }
    void deleteAllStopsKeepingItsBatchesAndRestoresTheWindow() {
        QFETCH(bool, stop);
        tab()->DeleteBatchSize = 2;
        // Progress is reported as often as a batch ends, which lets the stop below take effect
        // right after the first batch.
        tab()->DeleteReportEvery = 2;
        {
            // The extra connection lives in a block of its own, so it is gone before the tab
            // starts deleting from the same database.
            db::Connection c(f.path);
            // ABORT undoes the failing statement but leaves an open transaction open, so ending it
            // is up to the deletion. The trigger is there in the stopped row too, which never gets
            // as far as object 5.
            c.exec(QStringLiteral("CREATE TRIGGER keep5 BEFORE DELETE ON Buildings WHEN OLD.ID = 5"
                                  " BEGIN SELECT RAISE(ABORT, 'object 5 is kept'); END;"));
        }
        // Declared outside the condition so that it can be disconnected in both rows;
        // disconnecting an empty connection does nothing. It has to go after the deletion, as the
        // progress window outlives this test's click.
        QMetaObject::Connection stopper;
        if (stop)
            stopper = connect(frmProgress->pb, &QProgressBar::valueChanged, [](int done) {
                // Setting the bar back to 0 also changes its value and must not count as a stop.
                // Only a report of objects already deleted does.
                if (done > 0) frmProgress->Cancelled = true;
            });
        f.boxes->Answer(AppMsg::Yes);
        tab()->tbDeleteAllClick();
        disconnect(stopper);
        QCOMPARE(f.scalar("SELECT group_concat(ID) FROM (SELECT ID FROM Buildings ORDER BY ID)").toString(),
                 Fetched<QString>("left"));
        QCOMPARE(f.boxes->texts().last(), Fetched<QString>("message"));
        QCOMPARE(f.boxes->shown().size(), stop ? 2 : 3); // the question, the error, the count
        QVERIFY(WndMain->isEnabled());
        QVERIFY(!tab()->Grid->DrawingSuspended());
        QVERIFY(!f.objects().controlsDisabled());
        QVERIFY(!frmProgress->isVisible());
        // The grid has to show exactly the objects left in the database, so the rows were read
        // again after the stop or the error.
        QCOMPARE(f.ids().size(), Fetched<QString>("left").split(u',').size());
    }

    // Goes through the three outcomes in turn: No keeps all seven objects, Yes removes object 4
    // from view and database, and a row just added is dropped without asking, since nothing of it
    // is stored yet.
    void deleteAskesAndANewRowGoesWithoutAQuestion() {
        goToObject(4);
        f.boxes->Answer(AppMsg::No);
        tab()->tbDeleteClick(tab()->tbDelete);
        QCOMPARE(f.ids().size(), 7);
        f.boxes->Answer(AppMsg::Yes);
        tab()->tbDeleteClick(tab()->tbDelete);
        QVERIFY(!f.ids().contains(4));
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM Buildings").toInt(), 6);
        tab()->tbAddClick();
        QCOMPARE(f.objects().state(), db::TDataSet::State::Insert);
        // The boxes shown so far are counted, because the questions for object 4 are among them.
        // An unchanged number afterwards means that no new one was asked.
        const int asked = int(f.boxes->shown().size());
        tab()->tbDeleteClick(tab()->tbDelete);
        QCOMPARE(f.boxes->shown().size(), asked);
        QCOMPARE(f.objects().state(), db::TDataSet::State::Browse);
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM Buildings").toInt(), 6);
    }

    // --- deductions ----------------------------------------------------------------------------

    // The dialog's numbers go to every object of the purpose in the whole database, read with a
    // decimal comma or point and bound; whatever territory the tab shows.
    void deductionsApplyToTheWholeDatabase_data() {
        // Object 1 shows the effect on the fee: 3000 without a deduction, 2400 with 10 m2 and 2250
        // with 12,5, so each square metre takes off 60. Object 2 is the flat and keeps 0 when
        // flats are not ticked; objects 3 and 4 get the 50 for houses.
        QTest::addColumn<QString>("room");
        QTest::addColumn<bool>("flats");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QString>("deductions"); // objects 1 to 4
        QTest::addColumn<QString>("sbor1");
        QTest::newRow("the dialog's numbers") << "10" << true << false << "10,20,50,50" << "2400";
        QTest::newRow("twelve and a half with a comma") << "12,5" << false << false << "12.5,0,50,50" << "2250";
        QTest::newRow("with a point") << "12.5" << false << false << "12.5,0,50,50" << "2250";
        QTest::newRow("removed") << "10" << true << true << "0,0,0,0" << "3000";
    }
    void deductionsApplyToTheWholeDatabase() {
        QFETCH(bool, flats);
        QFETCH(bool, remove);
        {
            db::Connection c(f.path);
            // Starting the flat at 0 makes the rows differ: 20 can only come from the dialog, and
            // 0 shows that an unticked kind was left alone.
            c.exec(QStringLiteral("UPDATE Buildings SET Deduction = 0 WHERE ID = 2"));
        }
        // This locality shows objects 1, 3, 5 and 7. Changes to 2 and 4 therefore prove that the
        // update does not follow the tab's territory.
        showTerritory(QStringLiteral("7600100000100"));
        QString room = Fetched<QString>("room");
        // The driver has to exist before the click that opens the dialog. Only the number for
        // rooms is typed; those for flats and houses are the ones the dialog brings, 20 and 50.
        ModalDriver<TfrmDeduction> driver([&](TfrmDeduction* d, int) {
            d->cbRoom->setChecked(true);
            d->edRoom->setText(room);
            d->cbApartment->setChecked(flats);
            d->cbHouse->setChecked(true);
            d->cbDelete->setChecked(remove);
            // The boxes were set without clicks, so the dialog's handler is run once by hand to
            // bring its fields and the OK button into line before OK is pressed.
            d->cbRoomClick();
            d->bbOk->click();
        });
        tab()->tbDeductionClick();
        QCOMPARE(driver.calls, 1);
        // The inner query puts the rows in ID order before they are joined. SQLite writes whole
        // real numbers as 10.0, so ".0" is taken out, while 12.5 stays as it is.
        QCOMPARE(f.scalar("SELECT group_concat(Deduction) FROM (SELECT Deduction FROM Buildings WHERE ID <= 4"
                          " ORDER BY ID)")
                     .toString()
                     .replace(QStringLiteral(".0"), QString()),
                 Fetched<QString>("deductions"));
        browseMode();
        QCOMPARE(f.text(1, "Sbor"), Fetched<QString>("sbor1"));
    }

    // The first part works on the dialog without running it modally: cbRoomClick recomputes what
    // is enabled, and done with Accepted goes through the check of the numbers.
    void deductionDialogRefusesWhatItCannotUse() {
        TfrmDeduction* d = frmDeduction;
        d->cbRoom->setChecked(false);
        d->cbApartment->setChecked(false);
        d->cbHouse->setChecked(false);
        d->cbDelete->setChecked(true);
        d->cbRoomClick();
        QVERIFY(!d->bbOk->isEnabled()); // removing alone names no kind
        d->cbDelete->setChecked(false);
        d->cbApartment->setChecked(true);
        d->cbRoomClick();
        QVERIFY(d->bbOk->isEnabled());
        QVERIFY(d->edApartment->isEnabled());
        QVERIFY(!d->edRoom->isEnabled());
        // A word, a negative number and an empty text. Each round shows the dialog anew, because
        // staying visible after Accepted is the sign that it refused.
        for (const QString& text : {QStringLiteral("двадцать"), QStringLiteral("-20"), QString()}) {
            d->edApartment->setText(text);
            d->show();
            d->done(QDialog::Accepted);
            QVERIFY2(d->isVisible(), qPrintable(text));
            QCOMPARE(f.boxes->texts().last(), QStringLiteral("Укажите правильно налоговый вычет для квартир!!!"));
            // Rejecting closes the dialog without checking the number, so a wrong text never traps
            // the user.
            d->done(QDialog::Rejected);
            QVERIFY(!d->isVisible());
        }

        SettleProgramAccount(ProjectAccount::Restricted); // the restricted user writes nothing
        // The driver would press OK if the dialog did open, so a failure shows in its count of
        // calls instead of hanging the test.
        ModalDriver<TfrmDeduction> driver([](TfrmDeduction* dialog, int) { dialog->bbOk->click(); });
        tab()->tbDeductionClick();
        QCOMPARE(driver.calls, 0);
    }

    // --- card and pickers ----------------------------------------------------------------------

    void cardStepsThroughTheTabsListAndGivesBackTheAlignments() {
        // The card has no list of its own: its buttons move the tab's dataset, and moving the
        // dataset refills the card. It is tied to the dataset only while it is shown.
        browseMode();
        f.objects().first();
        frmBuildingCard->show();
        QCOMPARE(frmBuildingCard->Box("CadastralNo2")->text(), QStringLiteral("76:01:0000001:0001"));
        QCOMPARE(frmBuildingCard->Box("Sbor")->text(), QStringLiteral("2400"));
        QCOMPARE(frmBuildingCard->Box("AddrPosel")->text(), QStringLiteral("Первый р-н, Город А г"));
        // The open card changes the alignment on the dataset's own fields, which the tab uses as
        // well. That is why hiding the card has to put back the centred ones checked further down.
        QCOMPARE(f.objects().fieldByName("CadastralBlock")->alignment(), db::Alignment::Left);
        frmBuildingCard->bbPrewClick(); // at the first object: nothing moves
        QCOMPARE(f.objects().currentKey().toLongLong(), qint64(1));
        frmBuildingCard->bbNextClick();
        QCOMPARE(frmBuildingCard->Box("CadastralNo2")->text(), QStringLiteral("76:02:0000001:0002"));
        QCOMPARE(frmBuildingCard->Box("Wall")->text(), QString()); // empty in the row
        f.objects().last();
        // The card followed a move made on the dataset itself, not through its buttons. Object 7
        // has a fee of 1234.5, shown here by the same rounding as in the grid.
        QCOMPARE(frmBuildingCard->Box("Sbor")->text(), QStringLiteral("1234"));
        frmBuildingCard->bbNextClick(); // at the last: nothing moves
        QCOMPARE(f.objects().currentKey().toLongLong(), qint64(7));
        frmBuildingCard->hide();
        for (const char* centred : {"CadastralBlock", "VRIsNo", "Rate"})
            QCOMPARE(f.objects().fieldByName(centred)->alignment(), db::Alignment::Center);
        f.objects().first();
        // Closed, the card no longer follows the dataset.
        QCOMPARE(frmBuildingCard->Box("CadastralNo2")->text(), QStringLiteral("76:01:0000001:0007"));
    }

    // The parts of the number are read as numbers, so leading zeros go: 0000001 becomes 1 and 0045
    // becomes 45, with the colons encoded as %3A. A number with three parts gives a message in
    // place of a link.
    void mapLinkIsBuiltFromFourNumbersOnly() {
        QCOMPARE(CadastralMapAddress(QStringLiteral("76:01:0000001:0045"), CadastralMapKind::Building),
                 QStringLiteral("http://pkk.rosreestr.ru/#z=16&text=76%3A1%3A1%3A45&type=5&app=search&opened=1"));
        {
            db::Connection c(f.path);
            c.exec(QStringLiteral("UPDATE Buildings SET CadastralNo2 = '76:01:12' WHERE ID = 1"));
        }
        // The number was changed through another connection, so the tab has to read its rows again
        // before the click.
        tab()->ReloadData(false);
        tab()->tbMapViewClick();
        QCOMPARE(f.boxes->texts().last(),
                 QStringLiteral("Кадастровый номер «76:01:12» не читается как четыре числа через двоеточие: "
                                "показать объект на карте нельзя."));
    }

    // An object's kind typed or pasted into its cell is looked up among the kinds its drop-down
    // lists, and Down writes the kind; a text that names no kind is refused in words that say the
    // kind is chosen from the list, stays in the editor, and nothing is stored.
    void typedOrPastedKindIsLookedUpAmongTheKinds_data() {
        // Object 3 starts as a building, kind 3, which is the value a refused text must leave in
        // place. "Сооруж" is the beginning of an existing kind and is refused all the same: the
        // whole name has to match.
        QTest::addColumn<bool>("paste");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("message");
        const QString refused = QStringLiteral(
            "Значение «%1» отсутствует в списке: «Вид объекта недвижимости» выбирается из списка");
        QTest::newRow("typed kind") << false << "Сооружение" << 5 << QString();
        QTest::newRow("pasted kind") << true << "Машино-место" << 9 << QString();
        QTest::newRow("typed part of a kind") << false << "Сооруж" << 3 << refused.arg("Сооруж");
        QTest::newRow("pasted text of no kind") << true << "Гараж" << 3 << refused.arg("Гараж");
    }
    void typedOrPastedKindIsLookedUpAmongTheKinds() {
        QFETCH(bool, paste);
        QFETCH(QString, text);
        QFETCH(int, stored);
        QFETCH(QString, message);
        // The list of messages is compared as a whole below, so it has to start empty.
        f.freshBoxes();
        goToObject(3); // a building
        TVantDBGrid* grid = tab()->Grid;
        if (paste) {
            QGuiApplication::clipboard()->setText(text);
            // Enters the cell without typing anything, so the paste replaces the text the editor
            // opened with. That text is checked first, to be sure that the right cell is open.
            const GridTyping entered = EnterGridCellAndType(grid, "ObjectTypeName", CellEntry::Click, QString());
            QCOMPARE(entered.before, QStringLiteral("Здание"));
            // The key goes to whatever has the focus, as it would from the keyboard, and that is
            // the editor inside the grid rather than the grid itself.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        } else {
            // The text has to stand in the editor just as typed, with nothing completed, or the
            // row with part of a kind would prove nothing.
            QCOMPARE(TypeOnGridCell(grid, "ObjectTypeName", text).after, text);
        }
        // Leaving the row downwards is what triggers the lookup and the storing; until then the
        // text exists in the editor only.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(f.boxes->texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(f.scalar("SELECT ObjectTypeID FROM Buildings WHERE ID = 3").toInt(), stored);
        if (!message.isEmpty()) {
            QVERIFY(grid->EditorVisible());
            QCOMPARE(grid->Editor()->Text(), text);
        }
    }

    // A sub-group belongs to one group. Moving object 3 from group 3 to group 5 has to empty its
    // sub-group 301, while choosing group 3 again must not lose it.
    void groupPickerClearsASubgroupOfAnotherGroup_data() {
        QTest::addColumn<int>("group");
        QTest::addColumn<QVariant>("subgroup");
        QTest::newRow("another group") << 5 << QVariant();
        QTest::newRow("the same group") << 3 << QVariant(301);
    }
    void groupPickerClearsASubgroupOfAnotherGroup() {
        QFETCH(int, group);
        // The picker is replaced by a function that answers at once, so this test covers what the
        // tab does with the answer, not the dialog. An empty optional would stand for nothing
        // chosen.
        tab()->Pickers.Group = [group] { return std::optional<int>(group); };
        goToObject(3); // group 3, sub-group 0301
        selectColumn("VRIsNo");
        tab()->GridEditButtonClick(tab()->Grid);
        QCOMPARE(f.objects().fieldByName("VRIsNo")->value().toInt(), group);
        QCOMPARE(f.objects().fieldByName("PodgrNo")->value(), Fetched<QVariant>("subgroup"));
        // The first checks look at the row being edited. Posting and then reading the table shows
        // that the group was also stored.
        QVERIFY(f.objects().post() == db::TDataSet::Outcome::Done);
        QCOMPARE(f.scalar("SELECT VRIsNo FROM Buildings WHERE ID = 3").toInt(), group);
    }

    // The objects tab's sub-group picker as the program wires it: it offers the sub-groups of the
    // object's group, and the one chosen in it is the one the object gets, though closing the
    // picker widens the table again.
    void subgroupPickerOffersTheObjectsGroupAndGivesTheChosenOne_data() {
        // In group 2 the middle of three is chosen, so a picker that fell back to the first or
        // last row would be caught. Object 7 has its group removed and must be offered nothing.
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QList<int>>("offered");
        QTest::addColumn<QVariant>("chosen"); // what the user picks, and the object then holds
        QTest::newRow("group 2: the middle one of three") << qint64(1) << QList<int>{201, 202, 299} << QVariant(202);
        QTest::newRow("no group: nothing to choose") << qint64(7) << QList<int>{} << QVariant();
    }
    void subgroupPickerOffersTheObjectsGroupAndGivesTheChosenOne() {
        QFETCH(qint64, id);
        QFETCH(QVariant, chosen);
        {
            db::Connection c(f.path);
            c.exec(QStringLiteral("UPDATE Buildings SET VRIsNo = NULL WHERE ID = 7"));
        }
        // Neither pointer is kept here: the code below reaches the new forms through frmPodgrups
        // and frmPodgrups2.
        new TfrmPodgrups(WndMain);
        new TfrmPodgrups2(WndMain);
        frmPodgrups->LoadTable();
        // Unlike the group picker above, the program's own function is used here, so the real
        // dialog opens and has to be answered.
        tab()->Pickers.Subgroup = &ChooseSubgroup;
        tab()->ReloadData(false);
        QList<int> offered;
        // Runs while the picker is open. Only then is the shared table narrowed to the object's
        // group, so the offered numbers have to be read here and not after the click.
        QTimer::singleShot(0, frmPodgrups2, [&] {
            db::TDataSet* rows = dm->adtPodgrups;
            for (int row = 0; row < rows->recordCount(); ++row)
                offered << rows->fieldValueAt(row, rows->fieldByName("PodgrNo")->index()).toInt();
            // Moves the table to the wanted row, as a user would by selecting it. With nothing to
            // choose, the button is pressed with no row at all.
            if (!chosen.isNull()) QVERIFY(rows->locate("PodgrNo", {chosen}));
            QTest::mouseClick(frmPodgrups->tbEnter, Qt::LeftButton);
        });
        goToObject(id);
        selectColumn("PodgrName");
        tab()->GridEditButtonClick(tab()->Grid);
        QVERIFY(!frmPodgrups2->isVisible());
        QCOMPARE(offered, Fetched<QList<int>>("offered"));
        QCOMPARE(dm->adtPodgrups->recordCount(), 6); // the picker's narrowing is gone afterwards
        QCOMPARE(f.objects().fieldByName("PodgrNo")->value(), chosen);
        f.objects().post();
        QCOMPARE(f.scalar(QStringLiteral("SELECT PodgrNo FROM Buildings WHERE ID = %1").arg(id)), chosen);
    }

    // --- XML export ----------------------------------------------------------------------------

    // "Выгрузить данные в XML" with the choices the building program's dialog offers: by cadastral
    // blocks or without (kept in BreakKvartal; the mode 1 or 0, the files alike), and each cadastral
    // region in a series of files of its own.
    void xmlExportTakesTheBlockChoiceAndDividesTheRegions_data() {
        // Each expected string is an outline of one file in document order. The objects are
        // inserted with region 77 first and the parcels of a block reversed, so the order in the
        // outline comes from the export's sorting.
        QTest::addColumn<bool>("byBlocks");
        QTest::addColumn<bool>("divide");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("files"); // each file's name, then its regions, districts, blocks and objects
        const QString region76 = "Region 76 District 76:01 Block 76:01:0000001 Parcel 76:01:0000001:1 "
                                 "Parcel 76:01:0000001:2 Block 76:01:0000002 Parcel 76:01:0000002:1";
        const QString region77 = "Region 77 District 77:01 Block 77:01:0000001 Parcel 77:01:0000001:1";
        // The placeholder is the region in the file's name. One series for both regions carries
        // 76, the first of them, although region 77 is inside it too.
        const QString name = "COST_Отдел_123456789012_%1_01042024_0001.xml";
        QTest::newRow("by blocks, one series")
            << true << false << 1 << QStringList{name.arg(76) + ": " + region76 + " " + region77};
        QTest::newRow("without blocks, one series")
            << false << false << 0 << QStringList{name.arg(76) + ": " + region76 + " " + region77};
        QTest::newRow("a series per region") << true << true << 1
                                              << QStringList{name.arg(76) + ": " + region76, name.arg(77) + ": " + region77};
    }
    // The stored choices are set to the opposite of what the row asks for, by 1 - ?1 and 1 - ?2.
    // The clicks in the dialog thus have to change both, and a dialog that ignored them would give
    // the wrong mode or files.
    void xmlExportTakesTheBlockChoiceAndDividesTheRegions() {
        QFETCH(bool, byBlocks);
        QFETCH(bool, divide);
        QFETCH(int, mode);
        QFETCH(QStringList, files);
        // Two blocks of one district and a block of another cadastral region, listed out of order.
        db::Connection(f.path).exec(QStringLiteral(
            "UPDATE ProjectData SET Date = 45292, SenderName = 'Отдел', RecipientKod = '123456789012',"
            " BreakKvartal = 1 - ?1, DivideXMLReg = 1 - ?2;"
            "DELETE FROM Buildings;"
            "INSERT INTO Buildings (CadastralNo, CadastralNo2, CadastralBlock, NewSCCost, NewCost) VALUES"
            " ('77:01:0000001:0001', '77:01:0000001:1', '77:01:0000001', 1000, 100000),"
            " ('76:01:0000002:0001', '76:01:0000002:1', '76:01:0000002', 2000, 200000),"
            " ('76:01:0000001:0002', '76:01:0000001:2', '76:01:0000001', 3000, 300000),"
            " ('76:01:0000001:0001', '76:01:0000001:1', '76:01:0000001', 4000, 400000);")
                                           .replace(QStringLiteral("?1"), byBlocks ? "1" : "0")
                                           .replace(QStringLiteral("?2"), divide ? "1" : "0"));
        // The project row was changed behind the program's back through another connection, so its
        // dataset and the tab are both read again before the dialog uses them.
        dm->adtProjectData->requery();
        tab()->ReloadData(false);
        const QString folder = f.dir.filePath(QStringLiteral("xml"));
        const auto dropDialog = exportDialog(folder);
        // The dialog shows the stored choices; the user turns them the way the row asks.
        QString shown;
        QTimer::singleShot(0, frmSaveXML, [&] {
            // Taken before the clicks, and inside the timer, as the buttons count as visible only
            // while the dialog is open.
            shown = exportChoices();
            (byBlocks ? frmSaveXML->rbBreak : frmSaveXML->rbNoBreak)->click();
            // A click turns the box over. Since the stored value is the opposite one, a single
            // click gives what the row asks for.
            frmSaveXML->cbDivXMLReg->click();
            frmSaveXML->bbExportClick();
        });
        tab()->tbSaveXMLClick();
        // The stored choices were the other ones, and the dialog showed them.
        QCOMPARE(shown, QString::fromLatin1(byBlocks ? "ox" : "xo") + QString::fromLatin1(divide ? "o" : "x"));
        QVERIFY(frmSaveXML->Worker);
        // The files are written by a worker that may still be running after the dialog's call has
        // returned. QTRY keeps handling events while it waits, up to 20 seconds; reading the
        // folder earlier could find it incomplete.
        QTRY_VERIFY_WITH_TIMEOUT(frmSaveXML->Worker->isFinished(), 20000);
        QCOMPARE(frmSaveXML->Worker->ExportMode, mode);
        // The two columns are joined into one text, so by blocks and not divided reads "10". This
        // shows that the choices were stored and not just used for the export.
        QCOMPARE(f.scalar("SELECT BreakKvartal || DivideXMLReg FROM ProjectData").toString(),
                 QStringLiteral("%1%2").arg(int(byBlocks)).arg(int(divide)));

        QStringList written;
        // Sorting by name puts the file of region 76 before that of 77, the order in which the
        // rows list them.
        for (const QString& file : QDir(folder).entryList(QDir::Files, QDir::Name)) {
            const auto parsed = LoadXMLDocument(QDir(folder).filePath(file));
            QVERIFY(parsed);
            QStringList outline{file + u':'};
            // A lambda cannot call itself by name, so it is held in a std::function that it
            // captures by reference.
            std::function<void(pugi::xml_node)> walk = [&](pugi::xml_node node) {
                for (pugi::xml_node child : node.children()) {
                    const QString tag = QString::fromUtf8(child.name());
                    // Names ending in s are passed over as mere containers, though their children
                    // are still visited. The prefix is ten characters long, so Cadastral_Region
                    // becomes Region, followed by its number.
                    if (tag.startsWith(QLatin1String("Cadastral_")) && !tag.endsWith(u's'))
                        outline << tag.mid(10) << QString::fromUtf8(child.attribute("CadastralNumber").value());
                    else if (tag == QLatin1String("Parcel"))
                        outline << tag << QString::fromUtf8(child.attribute("CadastralNumber").value());
                    // Going down into each child right after noting it gives the outline its
                    // order: region, district, block, then the block's parcels.
                    walk(child);
                }
            };
            walk(parsed->document);
            written << outline.join(u' ');
        }
        QCOMPARE(written, files);
    }

    // A restricted user exports what is stored: the dialog's edits are read-only, Delete empties
    // no date, the choices turned hold for that export only, and the project row keeps every
    // value, also once the dialog has closed.
    void restrictedUserExportsWithoutChangingTheProjectData() {
        // This connection stays open for the whole test, as the project row is read through it
        // before the export, after it, and after the second showing.
        db::Connection project(f.path);
        project.exec(QStringLiteral(
            "UPDATE ProjectData SET Date = 45292, SenderName = 'Отдел', RecipientKod = '123456789012',"
            " BreakKvartal = 1, DivideXMLReg = 0;"
            "INSERT INTO Buildings (CadastralNo, CadastralNo2, CadastralBlock, NewSCCost, NewCost)"
            " VALUES ('77:01:0000001:0001', '77:01:0000001:1', '77:01:0000001', 1000, 100000);"));
        dm->adtProjectData->requery();
        tab()->ReloadData(false);
        const QString projectRow = QStringLiteral("SELECT * FROM ProjectData");
        // A copy of the entire row rather than of chosen columns, so a change to any field shows
        // up later.
        const QStringList stored = TableRows(project, projectRow);
        const QString folder = f.dir.filePath(QStringLiteral("restricted"));
        const auto dropDialog = exportDialog(folder);
        SettleProgramAccount(ProjectAccount::Restricted);
        QStringList writable;
        // Starts as true so that the check for false fails if the timer never ran. The empty
        // `writable` list alone would not tell.
        bool pickerEnabled = true;
        QTimer::singleShot(0, frmSaveXML, [&] {
            for (TDBEdit* edit : frmSaveXML->findChildren<TDBEdit*>())
                if (!edit->isReadOnly()) writable << edit->FieldName();
            pickerEnabled = frmSaveXML->DateTimePicker2->isEnabled() || frmSaveXML->DateTimePicker5->isEnabled();
            // Real key presses are used, because setting the text from code would get past a
            // read-only edit. The Delete key on the selected date below tries the same for
            // emptying it.
            QTest::keyClicks(frmSaveXML->DBEdit7, QStringLiteral(" Ltd"));
            frmSaveXML->DBEdit2->selectAll();
            QTest::keyClick(frmSaveXML->DBEdit2, Qt::Key_Delete);
            frmSaveXML->rbNoBreak->click();
            // Turned from the stored "do not divide", so the export has to produce two files, for
            // regions 76 and 77, while DivideXMLReg stays 0.
            frmSaveXML->cbDivXMLReg->click();
            frmSaveXML->bbExportClick();
            if (!frmSaveXML->Worker) frmSaveXML->reject(); // refused: the dialog stays open
        });
        tab()->tbSaveXMLClick();
        QCOMPARE(writable, QStringList());
        QVERIFY(!pickerEnabled);
        QVERIFY(frmSaveXML->Worker);
        QTRY_VERIFY_WITH_TIMEOUT(frmSaveXML->Worker->isFinished(), 20000);
        QCOMPARE(frmSaveXML->Worker->ExportMode, 0); // without blocks, as turned
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
                 (QStringList{"COST_Отдел_123456789012_76_01042024_0001.xml",
                              "COST_Отдел_123456789012_77_01042024_0001.xml"}));
        // Compared after the worker has finished, so that anything stored at the end of the export
        // would be seen as well.
        QCOMPARE(TableRows(project, projectRow), stored);
        // An edit left open would change nothing yet but could still be posted later, for instance
        // when the dataset moves on.
        QVERIFY(!dm->adtProjectData->isEditing());
        // The next showing offers the stored choices again.
        QString shown;
        QTimer::singleShot(0, frmSaveXML, [&] {
            shown = exportChoices();
            frmSaveXML->reject();
        });
        tab()->tbSaveXMLClick();
        // By blocks and not divided, as stored: the turns made for the first export were not kept
        // in the dialog either.
        QCOMPARE(shown, QStringLiteral("xoo"));
        QCOMPARE(TableRows(project, projectRow), stored);
    }

    // The same click on the same cell is made under both accounts. The picker would return a code
    // each time, so a dataset still in Browse shows that the restricted click was stopped before
    // the row was touched.
    void settlementPickerSetsTheCodeAndARestrictedUserPicksNothing() {
        tab()->Pickers.Settlement = [] { return std::optional<QString>(QStringLiteral("7600200000200")); };
        goToObject(1);
        selectColumn("AddrPosel");
        SettleProgramAccount(ProjectAccount::Restricted);
        tab()->GridEditButtonClick(tab()->Grid);
        QCOMPARE(f.objects().state(), db::TDataSet::State::Browse);
        SettleProgramAccount(ProjectAccount::Administrator);
        tab()->GridEditButtonClick(tab()->Grid);
        // The button sits in the column with the settlement's name, but what the pick changes is
        // the code in KLADR.
        QCOMPARE(f.objects().fieldByName("KLADR")->asString(), QStringLiteral("7600200000200"));
        QVERIFY(f.objects().post() == db::TDataSet::Outcome::Done);
        QCOMPARE(f.scalar("SELECT KLADR FROM Buildings WHERE ID = 1").toString(), QStringLiteral("7600200000200"));
    }
};

QTEST_MAIN(TestBuildingObjects)
#include "tst_building_objects.moc"
