// The restricted user of the building program, logged in after the real start-up and opening of a
// project with municipalities, rates and objects: every tab with an edit mode (the maximum rates of
// the settings page among them) is in browse mode and shows its tax figures, whatever mode the
// administrator left it in, and a key typed on a cell writes nothing; the administrator who logs in
// next edits as before.
#include "building/DataMode.h"
#include "building/WindowMain.h"
#include "building/formBuildings.h"
#include "building/formLoadXML.h"
#include "common/db/Connection.h"
#include "common/dialogs/Accounts.h"
#include "common/dialogs/DatabaseSession.h"

#include "tests/building/BuildingProgramRun.h"
#include "tests/building/RatesFixture.h"
#include "tests/fixtures/OpeningWrites.h"
#include "tests/fixtures/PlaceholderOpenings.h"
#include "tests/fixtures/ProgramImports.h"
#include "tests/fixtures/RefusedLogin.h"
#include "tests/fixtures/RestrictedBrowsing.h"
#include "tests/fixtures/TableRows.h"

#include <QFile>
#include <QTest>

namespace {

const Pair kAdmin{QStringLiteral("admin"), QStringLiteral("secret")};
const Pair kClerk{QStringLiteral("clerk"), QStringLiteral("pw")};

const QList<ModeTab<BuildingForm>> kTabs{
    {BuildingForm::MaxRates, {"Name", "Rate", "NewRate"}, "Rate"},
    {BuildingForm::MOs, {"Sbor", "NewSbor", "ChangeRub", "ChangeRaz"}, "Name"},
    {BuildingForm::Posels, {"Sbor", "NewSbor", "ChangeRub", "ChangeRaz"}, "Name"},
    {BuildingForm::Rates, {"Sbor", "NewSbor", "Dolya", "ChangeRub"}, nullptr},
    {BuildingForm::Buildings, {"ChangeCost", "Sbor", "NewSbor", "ChangeRub"}, "Note"},
    {BuildingForm::Podgrups, {}, "PodgrName"},
};

// What the restricted user could change, as the file holds it.
QStringList StoredRows() {
    db::Connection project(dm->DatabasePath(), db::OpenMode::ReadOnly);
    QStringList rows;
    for (const char* table : {"MOs", "Posels", "Rates", "Buildings", "Podgrups", "VRIs"})
        rows << TableRows(project, QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table)));
    return rows;
}

} // namespace

class TestBuildingRestricted : public QObject {
    Q_OBJECT

    ProgramRun m_run;

    // The tabs that show a grid.
    static QList<BuildingForm> GridTabs() {
        QList<BuildingForm> tabs;
        for (const ModeTab<BuildingForm>& tab : kTabs)
            tabs << tab.form;
        return tabs;
    }

    // The administrator logs in and leaves every tab in edit mode (editMode) or browse mode.
    void AdministratorLeavesTabs(bool editMode) {
        STEP(ReopenAs(WndMain, kAdmin));
        for (const ModeTab<BuildingForm>& tab : kTabs)
            STEP(LeaveTabInMode(WndMain, tab, editMode));
    }

private Q_SLOTS:
    // The project of AddSampleRegionRates with one sub-group; its restricted user "clerk" is given
    // the password "pw" by the administrator.
    void initTestCase() {
        STEP(StartBuildingProgram(m_run, QStringLiteral("Просмотр"), [](db::Connection& project) {
            AddSampleRegionRates(project);
            project.exec(QStringLiteral("INSERT INTO Podgrups (PodgrNo, PodgrName) VALUES (1, 'Склады')"));
        }));
        QVERIFY(StoreAccount(*dm->adtProjectData, false, kClerk.name, kClerk.password));
    }

    void cleanupTestCase() { EndBuildingProgram(m_run); }

    // The administrator leaves every tab in one mode and logs out; the restricted user who logs
    // in next finds each in browse mode with its figures, in one run, whichever mode was left.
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

    // Between a refused pair and the dialog that comes back nobody is logged in: a click on the
    // municipalities' tab and its add button, on the open command and on the settings page changes
    // nothing, and the restricted user who logs in next finds every tab in browse mode. (The
    // reopening after a compaction asks for no login here.)
    void nothingIsTakenBetweenLoginAttempts() {
        STEP(AdministratorLeavesTabs(true));
        const QStringList stored = StoredRows();

        const auto meanwhile = [&] {
            TryCommandsWhileNobodyIsLoggedIn(m_run, WndMain, BuildingForm::MOs, *dm->adtProjectData);
        };
        STEP(BetweenLoginAttempts(WndMain, [] { WndMain->RecentItemClick(0); },
                                  {kClerk.name, QStringLiteral("wrong")}, meanwhile, kClerk));
        QVERIFY(RestrictedMode());
        QVERIFY(m_run.boxes->shown().isEmpty());
        STEP(CheckRestrictedTabsBrowse(WndMain, kTabs));
        QCOMPARE(StoredRows(), stored);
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

    // The administrator leaves the find dialog replacing the objects' notes open beside the window, and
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
        STEP(CheckNothingIsWrittenBeforeTheLogin(WndMain, dm, BuildingForm::Buildings, frmBuildings->tbFind,
                                                 dm->adsBuildings, QStringLiteral("Buildings"), kAdmin,
                                                 kClerk, sameProject,
                                                 m_run.tmp.filePath(QStringLiteral("Другой.oks")),
                                                 frmBuildings->tbGetInetInfo));
    }

    // A project holding an unused placeholder municipality, opened again every way (the compaction
    // keeps the account logged in before): nothing is said, the administrator then finds no
    // placeholder, and every tab its grid; the viewing account's opening leaves it; and so does the
    // program's first opening after a start.
    void placeholderGoesOnceTheAdministratorIsIn_data() { AddOpeningWays(); }
    void placeholderGoesOnceTheAdministratorIsIn() {
        STEP(ReopenAs(WndMain, kAdmin));
        STEP(CheckPlaceholderGoesOnceTheAdministratorIsIn(m_run, WndMain, BuildingForm::MOs, GridTabs(), kAdmin,
                                                          false));
    }
    void viewerLeavesThePlaceholder() {
        STEP(ReopenAs(WndMain, kAdmin));
        STEP(CheckViewerLeavesThePlaceholder(m_run, WndMain, BuildingForm::MOs, GridTabs(), kAdmin, kClerk));
    }
    void placeholderGoesAtTheFirstOpeningAfterTheStart() {
        STEP(ReopenAs(WndMain, kAdmin));
        const std::function<TProgramMainWindow<BuildingForm>*()> restart =
            [this]() -> TProgramMainWindow<BuildingForm>* {
            DestroyBuildingProgram();
            if (!CreateBuildingProgram(m_run.ProgramFolder())) return nullptr;
            ShowStartedWindow(WndMain, &m_run.ended);
            WndMain->resize(1366, 768);
            return WndMain;
        };
        STEP(CheckPlaceholderAtTheStart(m_run, restart, BuildingForm::MOs, GridTabs(), kAdmin));
    }
    // Last, as it adds an object: a list import of too few objects to compact the project, with the
    // placeholder unused in it, whose object goes to a settlement of the project; the tabs shown
    // after it leave no placeholder, though the municipalities' tab is shown before the
    // settlements' tab frees the placeholder municipality.
    void placeholderGoesAfterAListImport() {
        STEP(ReopenAs(WndMain, kAdmin));
        const QString list = m_run.tmp.filePath(QStringLiteral("list.xml"));
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ListForRating Version=\"04\">\n"
                   "<ListInfo><Region>76</Region></ListInfo>\n<Objects><Buildings>\n"
                   "<Building CadastralNumber=\"76:01:0101001:99\"><Area>100</Area>"
                   "<Location><KLADR>7600100000100</KLADR></Location></Building>\n"
                   "</Buildings></Objects>\n</ListForRating>\n");
        file.close();
        const auto objects = [] {
            db::Connection project(TDatabaseModule::DatabasePath(), db::OpenMode::ReadOnly);
            return project.scalar(QStringLiteral("SELECT COUNT(*) FROM Buildings WHERE KLADR = '7600100000100'"))
                .toInt();
        };
        const int before = objects();
        STEP(CheckPlaceholderGoesAfterAnImport(m_run, WndMain, BuildingForm::MOs, GridTabs(), [&] {
            ShowForm(WndMain, BuildingForm::Buildings);
            const QStringList protocol = LoadListThroughButton(frmBuildings->tbLoadXML, frmLoadXML, list);
            QVERIFY2(objects() == before + 1, qPrintable(protocol.join(u'\n')));
        }));
    }
};

QTEST_MAIN(TestBuildingRestricted)
#include "tst_building_restricted.moc"
