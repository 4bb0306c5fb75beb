/*
 * Runs the land program's real start-up in a temporary folder and drives its project settings page
 * there, with two stub tabs docked in place of the plots and rates tabs. A choice made on the page
 * should travel to the project row and from there to the frames of both tabs; the tests follow it
 * with direct SQL reads and by looking into those frames. The program's globals (dm, WndMain,
 * frmProperty) and the stubs live through the whole run, so the per-test set-up replaces the
 * project file, opens it as administrator, shows the page and clears the reload mark before a test
 * body starts.
 */
#include "tests/fixtures/AdministratorSession.h"
#include "common/db/Connection.h"
#include "common/db/Statement.h"
#include "common/dialogs/formFilter.h"
#include "common/dialogs/formFind.h"
#include "common/dialogs/formPass.h"
#include "common/dialogs/formSplash.h"
#include "common/kladr/formTreeKLADR.h"
#include "common/kladr/frameKLADR.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/DBEdit.h"
#include "common/dialogs/Accounts.h"
#include "land/DataMode.h"
#include "land/StartUp.h"
#include "land/WndMain.h"
#include "land/formProperty.h"
#include "land/frameCategory.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

namespace {

// A tab with the two frames the settings page keeps in step.
struct FramesTab : TTabForm {
    TfrmKLADR* address = new TfrmKLADR(this);
    TfrmCategory* category = new TfrmCategory(this);
    // Code that knows only TTabForm reaches the frames through these overrides, while the tests
    // read the same objects through the fields.
    TfrmKLADR* AddressFrame() override { return address; }
    TfrmCategory* CategoryFrame() override { return category; }
};

// The codes nest: 76 is the region, 76001 the district, and the locality adds 001 in digits 9 to
// 11. The page is expected to show the district for a project that keeps the locality, so the
// tests need all three levels.
const QString kRegion = QStringLiteral("7600000000000");
const QString kLocality = QStringLiteral("7600100000100"); // a village of a district
const QString kDistrict = QStringLiteral("7600100000000");

} // namespace

// Qt Test runs initTestCase once, init before each test and cleanupTestCase at the end. The
// project file is new for each test, but the window, the page and the docked stubs carry over.
class TestLandProperty : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    // One file name serves all tests; init deletes the file and copies the template there again.
    QString path_;
    FramesTab* plots_ = nullptr;
    FramesTab* rates_ = nullptr;

    // Reads the table itself and not the page's data set, so a value still being edited and not
    // yet posted does not show up here. The column name is joined into the text because SQL cannot
    // bind an identifier as a parameter.
    QVariant stored(const QString& column) {
        return dm->ADOKadastrConnection.scalar(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ProjectData"));
    }
    // The update goes past adtProjectData, so the requery is what brings the new value to the data
    // set and to the controls bound to it. There is no WHERE, as the table is used as a single
    // project row.
    void setStored(const QString& column, const QVariant& value) {
        dm->ADOKadastrConnection.execute(QStringLiteral("UPDATE ProjectData SET ") + column + QStringLiteral(" = ?"),
                                         {value});
        dm->adtProjectData->requery();
    }
    // Every value of the project row, to show that nothing was written.
    QString projectRow() {
        // The bar after each value keeps neighbours apart: 1 and 23 give "1|23|", while 12 and 3
        // give "12|3|".
        db::Statement st(dm->ADOKadastrConnection, QStringLiteral("SELECT * FROM ProjectData"));
        QString text;
        while (st.step())
            for (int c = 0; c < st.columnCount(); ++c)
                text += st.columnValue(c).toString() + u'|';
        return text;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(tmp_.isValid());
        const QString program = tmp_.filePath(QStringLiteral("program"));
        QVERIFY(QDir().mkpath(program));
        // The program works on copies, so the databases named by the build's macros stay
        // unchanged.
        QVERIFY(QFile::copy(QStringLiteral(LAND_TEMPLATE_DB), program + QStringLiteral("/Base.mdb")));
        QVERIFY(QFile::copy(QStringLiteral(KLADR_SAMPLE_DB), program + QStringLiteral("/KLADR.mdb")));
        // Set before the program is created, so that settings read or written during start-up
        // already use the temporary folder.
        SetProgramSettingsFile(tmp_.filePath(QStringLiteral("settings.ini")));
        // The letters of a desktop rather than the smaller ones of the offscreen platform: the
        // page's longest line is then wider than its scroll box's design width.
        QFont font = QApplication::font();
        // Must come before CreateLandProgram, so that the forms are built and laid out with the
        // larger letters; 10 points become 13.
        font.setPointSizeF(font.pointSizeF() * 1.3);
        QApplication::setFont(font);
        QVERIFY(CreateLandProgram(program));
        QVERIFY(frmFind && frmFilter && frmProperty);
        QCOMPARE(WndMain->Form(LandForm::Property), frmProperty);
        // The stubs can be docked only after CreateLandProgram, which makes WndMain. They stay
        // docked for all tests.
        plots_ = new FramesTab;
        rates_ = new FramesTab;
        WndMain->DockForm(LandForm::Parcels, plots_);
        WndMain->DockForm(LandForm::Rates, rates_);
    }
    void cleanupTestCase() { DestroyLandProgram(); }

    void init() {
        path_ = tmp_.filePath(QStringLiteral("project.mds"));
        // The project of the test before may still be open; it is closed first so that its file
        // can be removed and replaced.
        if (dm->IsConnected()) dm->CloseDatabase();
        QFile::remove(path_);
        QVERIFY(QFile::copy(QStringLiteral(LAND_TEMPLATE_DB), path_));
        // QFile::copy also copies the permissions, so a read-only template would give a project
        // that cannot be written.
        QFile(path_).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        {
            // The inner block ends this connection before dm opens the same file.
            db::Connection project(path_);
            project.execute(QStringLiteral("UPDATE ProjectData SET KLADR = ?, Category = 3"), {kLocality});
        }
        QVERIFY(dm->OpenDatabase(path_, true));
        WndMain->LoadTabs();
        WndMain->Timer->stop(); // no login: the test is the administrator
        CloseSplash();
        dm->SettleAccount(ProjectAccount::Administrator);
        WndMain->WindowEnabled = true;
        WndMain->IdleUpdate();
        // Gives the project a known administrator, chief with the password secret, which the
        // password test enters and checks later.
        StoreAccount(*dm->adtProjectData, true, QStringLiteral("chief"), QStringLiteral("secret"));
        frmProperty->FormShow();
        // Comes last, so that a mark set while the project was opened or the page shown is not
        // mistaken for the effect of a test.
        plots_->NeedsReload = false;
    }

    void showsTheProjectWithTheDistrictOfItsAddress() {
        QCOMPARE(frmProperty->edName->text(), QStringLiteral("project.mds"));
        QCOMPARE(QDir::fromNativeSeparators(frmProperty->edPath->text()), tmp_.path() + u'/');
        QCOMPARE(frmProperty->edReg->text(), frmTreeKLADR->GetAddressByKLADR(kRegion));
        QVERIFY(!frmProperty->edReg->text().isEmpty());
        // The project row holds the locality, and the page shows the district above it.
        QCOMPARE(frmProperty->frmKLADR->GetKLADR(), kDistrict);
        QCOMPARE(frmProperty->frmCategory->GetCategoryID(), 3);
        // With no project open, showing the page again must clear what it held: empty texts, a
        // code of zeros and category -1.
        dm->CloseDatabase();
        frmProperty->FormShow();
        QVERIFY(frmProperty->edName->text().isEmpty() && frmProperty->edReg->text().isEmpty());
        QCOMPARE(frmProperty->frmKLADR->GetKLADR(), QStringLiteral("0000000000000"));
        QCOMPARE(frmProperty->frmCategory->GetCategoryID(), -1);
    }

    void addressAndCategoryGoToTheProjectAndTheTabs() {
        // Calls the frame's change handler directly, as if the user had picked the village.
        frmProperty->frmKLADR->OnChange(frmProperty->frmKLADR, kLocality, QString());
        QCOMPARE(stored(QStringLiteral("KLADR")).toString(), kLocality);
        QCOMPARE(plots_->address->GetKLADR(), kLocality);
        QCOMPARE(rates_->address->GetKLADR(), kLocality);
        // Showing the page again brings back the district, though the project still keeps the
        // village.
        frmProperty->FormShow();
        QCOMPARE(frmProperty->frmKLADR->GetKLADR(), kDistrict);

        // Clearing the choice leaves the project at its whole region, a code the tabs can use.
        QTest::keyClick(frmProperty->frmKLADR->edAddress, Qt::Key_Delete);
        QCOMPARE(stored(QStringLiteral("KLADR")).toString(), kRegion);
        QCOMPARE(plots_->address->GetKLADR(), kRegion);

        QComboBox* list = frmProperty->frmCategory->cbList;
        const int at = list->findData(2);
        list->setCurrentIndex(at);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the test emits it itself.
        Q_EMIT list->activated(at);
        QCOMPARE(stored(QStringLiteral("Category")).toInt(), 2);
        QCOMPARE(plots_->category->GetCategoryID(), 2);
        QCOMPARE(rates_->category->GetCategoryID(), 2);

        // Leaving the page marks the tabs for reload.
        frmProperty->FormHide();
        QVERIFY(plots_->NeedsReload);
        QVERIFY(!frmProperty->Changed);
    }

    // An address or category the project row cannot save reaches no tab, stays out of the row
    // that leaving the page posts, and the page shows again what the project keeps.
    void valueThatCannotBeSavedReachesNoTab() {
        // The stubs outlive each test and may hold another test's choice; known values here make
        // an unwanted change visible.
        plots_->address->SetKLADR(kLocality);
        plots_->category->SetCategoryID(3);
        // A TEMP trigger belongs to this connection and is not stored in the project file.
        // RAISE(ABORT) undoes the update and passes its text on as the error, which the message
        // box must then show.
        dm->ADOKadastrConnection.exec(QStringLiteral(
            "CREATE TEMP TRIGGER RefuseProject BEFORE UPDATE ON ProjectData BEGIN SELECT RAISE(ABORT, 'отказ'); END"));
        ScriptedMessageBoxes boxes;
        QTest::keyClick(frmProperty->frmKLADR->edAddress, Qt::Key_Delete); // the whole region chosen
        QComboBox* list = frmProperty->frmCategory->cbList;
        const int at = list->findData(2);
        list->setCurrentIndex(at);
        Q_EMIT list->activated(at);
        // Two refused saves, the address and the category, give one message each.
        QCOMPARE(boxes.shown().size(), 2);
        QVERIFY2(boxes.texts()[0].contains(QStringLiteral("отказ")), qPrintable(boxes.texts()[0]));
        QCOMPARE(plots_->address->GetKLADR(), kLocality);
        QCOMPARE(plots_->category->GetCategoryID(), 3);
        QCOMPARE(frmProperty->frmKLADR->GetKLADR(), kDistrict);
        QCOMPARE(frmProperty->frmCategory->GetCategoryID(), 3);
        QVERIFY(!frmProperty->Changed);

        // The trigger goes before the page is left: a refused value still waiting in the row could
        // now be posted, and the stored values below would reveal it.
        dm->ADOKadastrConnection.exec(QStringLiteral("DROP TRIGGER RefuseProject"));
        frmProperty->FormHide();
        QCOMPARE(stored(QStringLiteral("KLADR")).toString(), kLocality);
        QCOMPARE(stored(QStringLiteral("Category")).toInt(), 3);
        QVERIFY(!plots_->NeedsReload);
    }

    // Showing and leaving the page must not count as a change by themselves.
    void leavingWithoutAChangeReloadsNothing() {
        frmProperty->FormHide();
        QVERIFY(!plots_->NeedsReload);
    }

    void decimalsStayInTheirRangesAndInitialSettingsRestoreThem() {
        setStored(QStringLiteral("LenSCCost"), 3);
        setStored(QStringLiteral("LenRate"), 1);
        QCOMPARE(frmProperty->dbLenUPKS->text(), QStringLiteral("3"));
        QCOMPARE(frmProperty->udLenUPKS->value(), 3);
        // From 3 the first step gives 2 and the second changes nothing, as 2 is the lowest value.
        // The rate below goes from 1 to 0 and stops there, and 9 for udLenKS is cut to 4.
        frmProperty->udLenUPKS->stepDown();
        frmProperty->udLenUPKS->stepDown();
        QCOMPARE(frmProperty->dbLenUPKS->text(), QStringLiteral("2"));
        frmProperty->udLenRate->stepDown();
        frmProperty->udLenRate->stepDown();
        QCOMPARE(frmProperty->dbLenRate->text(), QStringLiteral("0"));
        frmProperty->udLenKS->setValue(9);
        QCOMPARE(frmProperty->dbLenKS->text(), QStringLiteral("4"));
        // Leaving the settings sheet saves the page.
        WndMain->PageControl->setCurrentWidget(WndMain->tsMOs);
        WndMain->PageControl->setCurrentWidget(WndMain->tsProperty);
        QCOMPARE(stored(QStringLiteral("LenSCCost")).toInt(), 2);
        QCOMPARE(stored(QStringLiteral("LenRate")).toInt(), 0);
        QVERIFY(plots_->NeedsReload);

        // The date format and a checkbox are moved off their present values first, so that the
        // button has something to restore besides the decimals.
        setStored(QStringLiteral("XMLDateFmt"), QStringLiteral("ДД.ММ.ГГ"));
        frmProperty->cbNoEdZem->click();
        frmProperty->btBeginProp->click();
        const QList<TDBEdit*> edits = {frmProperty->dbLenUPKS, frmProperty->dbLenKS, frmProperty->dbLenRate,
                                       frmProperty->dbLenSbor};
        const QList<QSpinBox*> upDowns = {frmProperty->udLenUPKS, frmProperty->udLenKS, frmProperty->udLenRate,
                                          frmProperty->udLenSbor};
        // In the order of the two lists above: 4, 4, 2 and 0. Both the text box and its spin box
        // must show the value.
        const QStringList initial = {QStringLiteral("4"), QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("0")};
        for (int i = 0; i < edits.size(); ++i) {
            QCOMPARE(edits[i]->text(), initial[i]);
            QCOMPARE(upDowns[i]->value(), initial[i].toInt());
        }
        QCOMPARE(stored(QStringLiteral("XMLDateFmt")).toString(), QStringLiteral("ГГГГ-ММ-ДД"));
        QCOMPARE(stored(QStringLiteral("LenSbor")).toInt(), 0);
        QCOMPARE(frmProperty->lbXMLDate->text(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        // These three are program variables and not columns of the project row, so they are
        // checked directly.
        QVERIFY(!NoEdZem && NoObosUch && NoCost);
    }

    void dateFormatIsTypedAndPreviewed() {
        frmProperty->dbXMLDateFmt->setText(QString());
        for (const QChar c : QStringLiteral("ДД.ММ.ГГГГ и ещё очень много")) {
            // The character travels in the event's text, so no key code is needed for Cyrillic
            // letters.
            QTest::sendKeyEvent(QTest::Press, frmProperty->dbXMLDateFmt, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, frmProperty->dbXMLDateFmt, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        // The box takes 18 characters: the date pattern fills 10, and " и ещё о" the other 8. The
        // rest of the typed text is dropped, as the stored value below confirms.
        QCOMPARE(frmProperty->dbXMLDateFmt->text().size(), 18);
        QCOMPARE(frmProperty->lbXMLDate->text().left(10),
                 QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        frmProperty->FormHide();
        QCOMPARE(stored(QStringLiteral("XMLDateFmt")).toString(), QStringLiteral("ДД.ММ.ГГГГ и ещё о"));
        QVERIFY(!plots_->NeedsReload); // the date format does not change what the tabs show
    }

    void restrictedUserChangesNothing() {
        SettleProgramAccount(ProjectAccount::Restricted);
        // The page's enabled state follows the account only when the idle update runs.
        WndMain->IdleUpdate();
        QVERIFY(!frmProperty->isEnabled());
        const QString before = projectRow();
        // The handlers are called directly, past the disabled controls, so each one must refuse
        // the change by itself.
        frmProperty->AddressChanged(kDistrict);
        frmProperty->CategoryChanged(2);
        frmProperty->udLenUPKS->setValue(2);
        frmProperty->btBeginPropClick();
        // A row left in edit state is not written when the page is left.
        dm->adtProjectData->edit();
        dm->adtProjectData->fieldByName(QStringLiteral("LenSbor"))->setAsInteger(3);
        frmProperty->FormHide();
        QCOMPARE(projectRow(), before);
        QVERIFY(!plots_->NeedsReload);
        SettleProgramAccount(ProjectAccount::Administrator);
        WndMain->IdleUpdate();
        QVERIFY(frmProperty->isEnabled());
    }

    // The page scrolls up and down only: even with the splitter pushed to the left its longest
    // line is in sight.
    void pageScrollsOnlyUpAndDown() {
        WndMain->resize(1366, 768);
        WndMain->show();
        // No login comes over the page.
        WndMain->Timer->stop();
        CloseSplash();
        WndMain->PageControl->setCurrentWidget(WndMain->tsProperty);
        // Asks for the narrowest left pane; a size of 0 would hide the pane altogether.
        WndMain->spProperty->setSizes({1, WndMain->width()});
        QTRY_VERIFY(frmProperty->isVisible());
        QTRY_VERIFY(WndMain->sbProperty->verticalScrollBar()->isVisible());
        QVERIFY(!WndMain->sbProperty->horizontalScrollBar()->isVisible());
        WndMain->hide();
    }

    // A wheel turned over the page scrolls it, also where a value box stands under the pointer;
    // the box takes the wheel once the user has put the focus in it.
    void wheelScrollsThePageAndTurnsOnlyTheFocusedBox() {
        // The spin box stops at 2, so it needs to start at 3 for one turn down to change it.
        setStored(QStringLiteral("LenSCCost"), 3);
        // The low window makes the page taller than its view, so there is something to scroll.
        WndMain->resize(1366, 420);
        WndMain->show();
        WndMain->Timer->stop();
        CloseSplash();
        WndMain->PageControl->setCurrentWidget(WndMain->tsProperty);
        WndMain->activateWindow();
        // A widget gets the keyboard focus only in an active window, and the second half of the
        // test depends on it.
        QVERIFY(QTest::qWaitForWindowActive(WndMain));
        QScrollBar* bar = WndMain->sbProperty->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible());
        QSpinBox* upDown = frmProperty->udLenUPKS;
        QComboBox* list = frmProperty->frmCategory->cbList;
        list->setCurrentIndex(0); // the wheel turned down has items to go to
        const auto valueOf = [&](QWidget* box) { return box == upDown ? upDown->value() : list->currentIndex(); };
        const auto turn = [](QWidget* box) {
            const QPointF at = box->rect().center();
            // An angle delta of -120 is one notch of a common wheel, turned down.
            QWheelEvent event(at, box->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            // The event goes to the box first; if the box ignores it, Qt hands it on to the
            // parents, where the scroll area can take it.
            QApplication::sendEvent(box, &event);
        };
        for (QWidget* box : std::initializer_list<QWidget*>{upDown, list}) {
            const int before = valueOf(box);
            bar->setValue(bar->minimum());
            turn(box);
            QCOMPARE(valueOf(box), before);
            QVERIFY2(bar->value() > bar->minimum(), qPrintable(box->objectName()));

            box->setFocus();
            QTRY_VERIFY(box->hasFocus());
            // Read after the focus is set, because focusing may itself scroll the page to the box.
            const int scrolled = bar->value();
            turn(box);
            QVERIFY2(valueOf(box) != before, qPrintable(box->objectName()));
            QCOMPARE(bar->value(), scrolled);
        }
        // One focused turn took the value from 3 to 2, and the bound text box followed.
        QCOMPARE(frmProperty->dbLenUPKS->text(), QStringLiteral("2"));
        WndMain->hide();
    }

    void passwordButtonsStoreHashedAccounts() {
        // The dialog checks the current password on its own; OK waits for that.
        bool filled = false;
        QTimer answer;
        // The button's click returns only when the password dialog is closed, so a timer started
        // beforehand has to fill the dialog in. Each tick does nothing until the dialog is
        // visible, fills the boxes once, and presses OK as soon as it is enabled. Without the
        // filled flag each tick would write the boxes again.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (!frmPass->isVisible()) return;
            if (!filled) {
                frmPass->edUserName->setText(QStringLiteral("clerk"));
                frmPass->edCurPass->setText(QStringLiteral("secret"));
                frmPass->edNewPass->setText(QStringLiteral("tables"));
                frmPass->edNewPass2->setText(QStringLiteral("tables"));
                filled = true;
            }
            if (frmPass->bbOk->isEnabled()) frmPass->bbOk->click();
        });
        answer.start(10);
        frmProperty->btUserPass->click();
        QVERIFY(filled && !frmPass->isVisible());
        const QString password = stored(QStringLiteral("sUserPass")).toString();
        // The stored text must begin with the hash marker and must not contain the typed password.
        QVERIFY2(password.startsWith(kPasswordHashMarker), qPrintable(password));
        QVERIFY(!password.contains(QStringLiteral("tables")));
        // The new user can log in with the new password, and the administrator's account still
        // works as before.
        QCOMPARE(CheckLogin(QStringLiteral("clerk"), QStringLiteral("tables")), LoginKind::User);
        QCOMPARE(CheckLogin(QStringLiteral("chief"), QStringLiteral("secret")), LoginKind::Administrator);
    }
};

QTEST_MAIN(TestLandProperty)
#include "tst_land_property.moc"
