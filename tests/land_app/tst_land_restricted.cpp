// The restricted user of the land program, logged in after the real start-up and opening of a
// project with plots, municipalities, settlements, rates and soils: every tab with an edit mode (the
// soils tabs and the maximum rates of the settings page among them) is in browse mode and shows its
// figures, whatever mode the administrator left it in, and a key typed on a cell writes nothing; the
// administrator who logs in next edits as before.
#include "land/DataMode.h"
#include "land/WndMain.h"
#include "common/db/Connection.h"
#include "common/dialogs/Accounts.h"
#include "common/dialogs/DatabaseSession.h"
#include "common/exchange/formSaveXML.h"
#include "common/ui/DBEdit.h"
#include "land/formLoadXML.h"
#include "land/formParcels.h"
#include "land/formProperty.h"

#include "tests/fixtures/DialogTyping.h"
#include "tests/fixtures/OpeningWrites.h"
#include "tests/fixtures/PlaceholderOpenings.h"
#include "tests/fixtures/ProgramImports.h"
#include "tests/fixtures/RefusedLogin.h"
#include "tests/fixtures/RestrictedBrowsing.h"
#include "tests/fixtures/TableRows.h"
#include "tests/land_app/LandProgramRun.h"
#include "tests/land_tabs/LandTabFixture.h"
#include "tests/land_tabs/SoilTabsFixture.h"

#include <QCheckBox>
#include <QTest>

namespace {

const Pair kAdmin{QStringLiteral("a"), QString()};
const Pair kClerk{QStringLiteral("clerk"), QStringLiteral("pw")};

const QList<ModeTab<LandForm>> kTabs{
    {LandForm::Parcels, {"ChangeCost", "PRate", "PNewRate", "PSbor", "PNewSbor", "ChangeRub"}, "Note"},
    {LandForm::MOs, {"Sbor", "NewSbor", "ChangeRub", "ChangeRaz"}, "Name"},
    {LandForm::Posels, {"Sbor", "NewSbor", "ChangeRub", "ChangeRaz"}, "Name"},
    {LandForm::MaxRates, {"Name", "Rate", "NewRate"}, "Rate"},
    {LandForm::RegPochvy, {"Code", "Description", "PochvaName", "PercentGl", "ZI", "ZO"}, "Description"},
    {LandForm::ZorPochvy, {"Code", "Area", "ZorsName", "SCCost", "Cost"}, "Area"},
    {LandForm::Zors, {"Name", "KLADRAddress"}, "Name", "tbEditZor"},
    {LandForm::Rates, {"Sbor", "NewSbor", "Dolya", "ChangeRub"}, nullptr},
};

// The export dialog's data edits that are not as `offered` (enabled and writable, or greyed and
// read-only), by field.
QStringList EditsNotOffered(bool offered) {
    QStringList edits;
    for (const TDBEdit* edit : frmSaveXML->findChildren<TDBEdit*>())
        if (edit->isEnabled() != offered || edit->isReadOnly() == offered) edits << edit->FieldName();
    return edits;
}

// What the restricted user could change, as the file holds it.
QStringList StoredRows() {
    db::Connection project(dm->DatabasePath(), db::OpenMode::ReadOnly);
    QStringList rows;
    for (const char* table : {"MOs", "Posels", "Rates", "Parcels", "VRIs", "RegPochvy", "ZorPochvy", "Zors"})
        rows << TableRows(project, QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table)));
    return rows;
}

} // namespace

class TestLandRestricted : public QObject {
    Q_OBJECT

    ProgramRun m_run;

    // The tabs that show a grid.
    static QList<LandForm> GridTabs() {
        QList<LandForm> tabs;
        for (const ModeTab<LandForm>& tab : kTabs)
            tabs << tab.form;
        return tabs;
    }

    // The administrator logs in and leaves every tab in edit mode (editMode) or browse mode (the
    // rates tab on the town's own rates, whose mode can change).
    void AdministratorLeavesTabs(bool editMode) {
        STEP(ReopenAs(WndMain, kAdmin));
        ShowForm(WndMain, LandForm::Rates);
        ChooseTownRatesOfCategory3();
        for (const ModeTab<LandForm>& tab : kTabs)
            STEP(LeaveTabInMode(WndMain, tab, editMode));
    }

private Q_SLOTS:
    // The plots and soils of the tab fixtures; the restricted user "clerk" is given the password "pw" by the
    // administrator.
    void initTestCase() {
        STEP(StartLandProgram(m_run, QStringLiteral("Просмотр"), [](db::Connection& project) {
            project.exec(QString::fromUtf8(kLandTabFixtureSql) + QString::fromUtf8(kSoilTabsFixtureSql));
        }));
        QVERIFY(StoreAccount(*dm->adtProjectData, false, kClerk.name, kClerk.password));
    }

    void cleanupTestCase() { EndLandProgram(m_run); }

    // The administrator leaves every tab in one mode and logs out; the restricted user who logs in
    // next finds each in browse mode with its figures, in one run, whichever mode was left.
    void restrictedLoginBrowsesWithEveryFigure_data() {
        QTest::addColumn<bool>("leftInEditMode");
        QTest::newRow("tabs left in edit mode") << true;
        QTest::newRow("tabs left in browse mode") << false;
    }
    void restrictedLoginBrowsesWithEveryFigure() {
        QFETCH(bool, leftInEditMode);
        STEP(AdministratorLeavesTabs(leftInEditMode));
        const QStringList stored = StoredRows();

        STEP(ReopenAs(WndMain, kClerk));
        QVERIFY(RestrictedMode());
        STEP(CheckRestrictedTabsBrowse(WndMain, kTabs));
        QCOMPARE(StoredRows(), stored);
    }

    // The tab the administrator left in front in edit mode is in browse mode as soon as the
    // restricted user has logged in, before an idle pass has looked at it: after a reopening from
    // the recent list, which brings the first tab to the front, and after a compaction, which
    // leaves the tab in front as it was.
    void tabInFrontFollowsTheRestrictedLogin_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("afterCompaction");
        for (int i = 0; i < kTabs.size(); ++i)
            if (kTabs[i].typed)
                for (const bool afterCompaction : {false, true})
                    QTest::newRow(qPrintable(QStringLiteral("tab %1, ").arg(i) + QString::fromLatin1(kTabs[i].editButton) +
                                             (afterCompaction ? QStringLiteral(", after a compaction")
                                                              : QStringLiteral(", reopened"))))
                        << i << afterCompaction;
    }
    void tabInFrontFollowsTheRestrictedLogin() {
        QFETCH(int, tab);
        QFETCH(bool, afterCompaction);
        STEP(ReopenAs(WndMain, kAdmin));
        ShowForm(WndMain, LandForm::Rates);
        ChooseTownRatesOfCategory3();
        STEP(LeaveTabInMode(WndMain, kTabs[tab], true));
        if (afterCompaction) {
            WndMain->tbCompressClick();
            STEP(WaitForLogin(WndMain, {kClerk}));
        } else {
            STEP(ReopenAs(WndMain, kClerk));
        }
        STEP(CheckRestrictedTabsBrowse(WndMain, {kTabs[tab]}));
    }

    // Between a refused pair and the dialog that comes back nobody is logged in, whether the login
    // follows a reopening or a compaction: a click on the municipalities' tab and its add button,
    // on the open command and on the settings page changes nothing, and the restricted user who
    // logs in next finds every tab in browse mode.
    void nothingIsTakenBetweenLoginAttempts_data() {
        QTest::addColumn<bool>("afterCompaction");
        QTest::newRow("reopened from the recent list") << false;
        QTest::newRow("reopened after a compaction") << true;
    }
    void nothingIsTakenBetweenLoginAttempts() {
        QFETCH(bool, afterCompaction);
        STEP(AdministratorLeavesTabs(true));
        const QStringList stored = StoredRows();
        const bool noEdZem = frmProperty->cbNoEdZem->isChecked();

        const auto open = [&] { afterCompaction ? WndMain->tbCompressClick() : WndMain->RecentItemClick(0); };
        const auto meanwhile = [&] {
            STEP(TryCommandsWhileNobodyIsLoggedIn(m_run, WndMain, LandForm::MOs, *dm->adtProjectData));
            QTest::mouseClick(frmProperty->cbNoEdZem, Qt::LeftButton);
            QCOMPARE(frmProperty->cbNoEdZem->isChecked(), noEdZem);
        };
        STEP(BetweenLoginAttempts(WndMain, open, {kClerk.name, QStringLiteral("wrong")}, meanwhile, kClerk));
        QVERIFY(RestrictedMode());
        QVERIFY(m_run.boxes->shown().isEmpty());
        STEP(CheckRestrictedTabsBrowse(WndMain, kTabs));
        QCOMPARE(StoredRows(), stored);
    }

    // The administrator who logs in after a refused pair finds the tabs as left: the plots tab,
    // in front through the compaction and its login, is still in edit mode and takes typed keys.
    void administratorAfterARefusedPairEditsAsBefore() {
        STEP(AdministratorLeavesTabs(true));
        ShowForm(WndMain, LandForm::Parcels);
        const QStringList stored = StoredRows();
        STEP(BetweenLoginAttempts(WndMain, [] { WndMain->tbCompressClick(); },
                                  {kAdmin.name, QStringLiteral("wrong")}, [] {}, kAdmin));
        QVERIFY(!RestrictedMode());
        QCOMPARE(WndMain->PageControl->currentWidget(), WndMain->tsParcels);
        QVERIFY(EditButtonOf(WndMain, LandForm::Parcels)->isChecked());
        QVERIFY(frmParcels->Grid->OptionsCopy.testFlag(goEditing));
        STEP(CheckTabsTakeTheAdministratorsEdits(WndMain, kTabs));
        QCOMPARE(StoredRows(), stored);
    }

    // The export dialog shows the restricted user the project's data greyed, as it is read-only,
    // and the administrator who logs in next the data to change.
    void exportDialogGreysWhatTheRestrictedUserMayNotChange() {
        for (const Pair& pair : {kClerk, kAdmin}) {
            STEP(ReopenAs(WndMain, pair));
            ShowForm(WndMain, LandForm::Parcels);
            QStringList notOffered{QStringLiteral("<not shown>")};
            QVERIFY(InModalDialog(frmParcels->tbSaveXML, frmSaveXML,
                                  [&] { notOffered = EditsNotOffered(pair.name == kAdmin.name); }));
            QVERIFY2(notOffered.isEmpty(), qPrintable(pair.name + QStringLiteral(": ") + notOffered.join(u',')));
        }
    }

    // The administrator left the tabs in edit mode; after the restricted user has looked at every
    // tab, the administrator's tabs go into edit mode again and take typed keys.
    void administratorAfterTheRestrictedUserEdits() {
        STEP(AdministratorLeavesTabs(true));
        STEP(ReopenAs(WndMain, kClerk));
        for (const auto& tab : kTabs)
            ShowForm(WndMain, tab.form);
        STEP(ReopenAs(WndMain, kAdmin));
        QVERIFY(!RestrictedMode());
        const QStringList stored = StoredRows();
        STEP(CheckTabsTakeTheAdministratorsEdits(WndMain, kTabs));
        QCOMPARE(StoredRows(), stored);
    }

    // The administrator leaves the find dialog replacing the plots' notes open beside the window, and
    // a project is opened from the recent list: whenever its buttons are pressed, and whatever writer
    // skips the windows' checks, until a pair is accepted (a refused pair first, then Esc at the
    // login, or the viewing account's pair) nothing reaches either project. The viewing account's
    // find dialog offers no replacement; the administrator's, after the next login, does.
    void nothingIsWrittenBeforeAPairIsAccepted_data() {
        QTest::addColumn<bool>("sameProject");
        QTest::newRow("another project, left with Esc at its login") << false;
        QTest::newRow("the same project, for the viewing account") << true;
    }
    void nothingIsWrittenBeforeAPairIsAccepted() {
        QFETCH(bool, sameProject);
        STEP(CheckNothingIsWrittenBeforeTheLogin(
            WndMain, dm, LandForm::Parcels, frmParcels->tbFind, dm->adsParcels, QStringLiteral("Parcels"),
            kAdmin, kClerk, sameProject, m_run.tmp.filePath(QStringLiteral("Другой.mds")),
            frmParcels->tbGetInetInfo));
    }

    // A project holding an unused placeholder municipality, opened again every way: nothing is said
    // before or after the login, the administrator then finds no placeholder, and every tab its grid;
    // the viewing account's opening leaves it; and so does the program's first opening after a start.
    void placeholderGoesOnceTheAdministratorIsIn_data() { AddOpeningWays(); }
    void placeholderGoesOnceTheAdministratorIsIn() {
        STEP(ReopenAs(WndMain, kAdmin));
        STEP(CheckPlaceholderGoesOnceTheAdministratorIsIn(m_run, WndMain, LandForm::MOs, GridTabs(), kAdmin, true));
    }
    void viewerLeavesThePlaceholder() {
        STEP(ReopenAs(WndMain, kAdmin));
        STEP(CheckViewerLeavesThePlaceholder(m_run, WndMain, LandForm::MOs, GridTabs(), kAdmin, kClerk));
    }
    void placeholderGoesAtTheFirstOpeningAfterTheStart() {
        STEP(ReopenAs(WndMain, kAdmin));
        const std::function<TProgramMainWindow<LandForm>*()> restart = [this]() -> TProgramMainWindow<LandForm>* {
            DestroyLandProgram();
            if (!CreateLandProgram(m_run.ProgramFolder())) return nullptr;
            ShowStartedWindow(WndMain, &m_run.ended);
            WndMain->resize(1366, 768);
            return WndMain;
        };
        STEP(CheckPlaceholderAtTheStart(m_run, restart, LandForm::MOs, GridTabs(), kAdmin));
    }
    // Last, as it adds a plot: a list import with the placeholder unused in the project, whose plot
    // goes to a settlement of the town; the tabs shown after it leave no placeholder, though the
    // municipalities' tab is shown before the settlements' tab frees the placeholder municipality.
    void placeholderGoesAfterAListImport() {
        STEP(ReopenAs(WndMain, kAdmin));
        const QString list = m_run.tmp.filePath(QStringLiteral("list.xml"));
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ListForRating Version=\"04\">\n"
                   "<ListInfo><Region>76</Region></ListInfo>\n<Objects><Parcels>\n"
                   "<Parcel CadastralNumber=\"76:01:0000001:0099\"><Area><Area>100</Area><Unit>055</Unit></Area>"
                   "<Location><Address><KLADR>7600100000100</KLADR></Address></Location></Parcel>\n"
                   "</Parcels></Objects>\n</ListForRating>\n");
        file.close();
        STEP(CheckPlaceholderGoesAfterAnImport(m_run, WndMain, LandForm::MOs, GridTabs(), [&] {
            ShowForm(WndMain, LandForm::Parcels);
            QCOMPARE(LoadListThroughButton(frmParcels->tbLoadXML, frmLoadXML, list).last(),
                     QStringLiteral("Загружен 1 участок из 1"));
        }));
    }
};

QTEST_MAIN(TestLandRestricted)
#include "tst_land_restricted.moc"
