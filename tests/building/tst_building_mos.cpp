#include "tests/fixtures/AdministratorSession.h"
#include "BuildingFixture.h"
#include "RatesFixture.h"

#include "building/DataMode.h"
#include "building/Function.h"
#include "building/formDeleteMOsQuestion.h"
#include "building/formMOs.h"
#include "building/formRates.h"
#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/dialogs/DatabaseMainWindow.h"
#include "common/dialogs/DatabaseSession.h"
#include "common/grid/VantDBGrid.h"
#include "common/kladr/frameKLADR.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/formProgress.h"
#include "tests/fixtures/CommitCount.h"

#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// The municipalities tab on the project of RatesFixture.h with municipality В added, after the
// rates of A and B were spread onto their objects: the sums and footer worked out by hand there,
// the territory, the placeholder, and what deleting takes along.
// Runs fn from the event loop once the watched window has been shown.
class ShowWatcher : public QObject {
public:
    explicit ShowWatcher(std::function<void()> fn) : m_fn(std::move(fn)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show && m_fn) QTimer::singleShot(0, this, std::exchange(m_fn, nullptr));
        return false;
    }

private:
    std::function<void()> m_fn;
};

class TestBuildingMOs : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<Tdm> m_dm;
    std::unique_ptr<QWidget> m_owner; // parent of the forms and dialogs: the tab's window
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;
    TfrmMOs* m_mos = nullptr;
    db::Connection m_db; // the test's own connection
    int m_a = 0;
    int m_b = 0;
    int m_c = 0;

    QVariant Scalar(const QString& sql, const QVariantList& params = {}) { return m_db.scalar(sql, params); }
    qint64 Count(const QString& table, const QString& where = QStringLiteral("1")) {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where)).toLongLong();
    }

    void Browse() {
        m_mos->tbEdit->setChecked(false);
        m_mos->tbEditClick();
        QVERIFY(!m_mos->IsEditMode());
    }

    void ChooseTerritory(const QString& code) {
        m_mos->frmKLADR->SetKLADR(code);
        m_mos->TerritoryChanged(code);
    }

    QList<int> Listed() {
        QList<int> ids;
        db::TDataSet* ds = m_dm->adsMOs;
        const int id = ds->fieldByName(QStringLiteral("ID"))->index();
        for (int row = 0; row < ds->recordCount(); ++row)
            ids << ds->fieldValueAt(row, id).toInt();
        return ids;
    }

    QString Cell(int mo, const char* field) {
        db::TDataSet* ds = m_dm->adsMOs;
        if (!ds->locate(QStringLiteral("ID"), {mo})) return QStringLiteral("<no row>");
        return ds->fieldByName(QString::fromLatin1(field))->displayText();
    }
    QString Footer(const char* field) {
        TVantDBGrid* grid = m_mos->Grid;
        for (int col = 0; col < grid->GetColCount(); ++col)
            if (grid->Column(col).Field.FieldName == QLatin1String(field))
                return grid->Footer.Cell(col, 0)->Text;
        return QStringLiteral("<no column>");
    }

    // Runs the delete-all command with the dialog answered by `choose`.
    void DeleteAll(const std::function<void()>& choose) {
        QTimer::singleShot(0, frmDeleteMOsQuestion, [choose] {
            choose();
            frmDeleteMOsQuestion->accept();
        });
        m_mos->tbDeleteAllClick();
    }

    // Every trace of municipality A: itself, its rate rows, its settlements and their objects.
    void VerifyAGone() {
        QCOMPARE(Count("MOs", QStringLiteral("ID = %1").arg(m_a)), 0);
        QCOMPARE(Count("Rates", QStringLiteral("MOsID = %1").arg(m_a)), 0);
        QCOMPARE(Count("Posels", QStringLiteral("MOsID = %1").arg(m_a)), 0);
        QCOMPARE(Count("Buildings", QStringLiteral("KLADR LIKE '50001%'")), 0);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        SetProgramSettingsFile(m_dir.filePath("settings.ini"));
    }

    void init() {
        RatesProject project = OpenRatesProject(m_dir);
        m_path = project.path;
        m_a = project.ids.a;
        m_b = project.ids.b;
        m_dm = std::move(project.module);
        m_db.open(m_path);
        m_c = AddMunicipalityWithoutSums(m_db);
        SettleProgramAccount(ProjectAccount::Administrator);
        m_owner = std::make_unique<QWidget>();
        frmProgress = new TfrmProgress(m_owner.get(), TfrmProgress::ButtonCaption::Stop);
        new TfrmDeleteMOsQuestion(m_owner.get());
        auto* rates = new TfrmRates(m_owner.get());
        QVERIFY(rates->ApplyRatesToMOs({m_a, m_b}));
        m_mos = new TfrmMOs(m_owner.get());
        m_mos->ApplyProjectData(QStringLiteral("5000000000000"), -1);
        m_mos->LoadTable();
        QVERIFY(m_mos->Grid);
        // The tab stands alone: its refusals are shown as the main window shows them.
        ConnectRowRejections(m_dm.get(), m_owner.get(), [this](const db::TDataSet*) { return m_mos->Grid; });
        m_boxes = std::make_unique<ScriptedMessageBoxes>();
    }

    void cleanup() {
        m_boxes.reset();
        m_owner.reset();
        frmProgress = nullptr;
        m_mos = nullptr;
        dm = nullptr;
        m_dm.reset();
        m_db.close();
        QFile::remove(m_path);
    }

    // The tab starts with the names only; browse mode shows the sums of each municipality and
    // the footer worked out in RatesFixture.h.
    void browseShowsTheSumsAndFooter() {
        QVERIFY(m_mos->IsEditMode());
        QCOMPARE(Listed(), QList<int>({m_a, m_b, m_c}));
        QVERIFY(!m_mos->Grid->Column(2).Field.GetVisible());
        QCOMPARE(Footer("Sbor"), QString());

        Browse();
        QCOMPARE(Listed(), QList<int>({m_a, m_b, m_c}));
        const struct {
            const char* field;
            const char* a;
            const char* b;
        } rows[] = {
            {"Sbor", "12502", "1000"},
            {"NewSbor", "22704", "1000"},
            {"ChangeRub", "10202", ""}, // no change: the zero shows empty
            {"ChangeRaz", "1,82", "1,00"},
            {"MOsArea", "600,00", "100,00"},
            {"CountBuildings", "5", "1"},
            {"MinSCCost", "25,0000", "2000,0000"},
            {"MinNewSCCost", "25,0000", "2000,0000"},
            {"AVSCCost", "3168,7500", "2000,0000"},
            {"AVNewSCCost", "3435,4167", "2000,0000"},
            {"MaxSCCost", "10000,0000", "2000,0000"},
            {"MaxNewSCCost", "10000,0000", "2000,0000"},
        };
        for (const auto& row : rows) {
            QCOMPARE(Cell(m_a, row.field), QString::fromUtf8(row.a));
            QCOMPARE(Cell(m_b, row.field), QString::fromUtf8(row.b));
            // В: its object has no group, so nothing is summed.
            QCOMPARE(Cell(m_c, row.field), QString());
        }
        const struct {
            const char* field;
            const char* total;
        } footer[] = {
            {"Sbor", "13502"},           {"NewSbor", "23704"},
            {"ChangeRub", "10202"},      {"ChangeRaz", "1,76"},
            {"MOsArea", "700,00"},       {"CountBuildings", "6"},
            {"MinSCCost", "25,0000"},    {"MinNewSCCost", "25,0000"},
            {"AVSCCost", "3001,7857"},   {"AVNewSCCost", "3230,3571"},
            {"MaxSCCost", "10000,0000"}, {"MaxNewSCCost", "10000,0000"},
        };
        for (const auto& cell : footer)
            QCOMPARE(Footer(cell.field), QString::fromUtf8(cell.total));
        QCOMPARE(m_mos->Grid->Footer.Cell(0, 0)->Text, QStringLiteral("Итого"));
        for (int col = 0; col < 6; ++col)
            QVERIFY(m_mos->Grid->Column(col).Field.GetVisible());
        QVERIFY(!m_mos->Grid->Column(6).Field.GetVisible());
    }

    // A territory lists the municipalities with a settlement in it, each with the sums of its
    // objects there; a whole region filters nothing.
    void territoryNarrowsTheList_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QList<int>>("listed"); // 0 = A, 1 = B, 2 = В
        QTest::addColumn<QString>("sbor");
        QTest::addColumn<QString>("footer");
        QTest::newRow("region") << "5000000000000" << QList<int>{0, 1, 2} << "12502"
                                << "13502";
        QTest::newRow("district of A") << "5000100000000" << QList<int>{0} << "12502"
                                       << "12502";
        QTest::newRow("city of A") << "5000100100000" << QList<int>{0} << "12002"
                                   << "12002";
        QTest::newRow("district of B") << "5000200000000" << QList<int>{1} << "<no row>"
                                       << "1000";
        QTest::newRow("nothing there") << "5000900000000" << QList<int>{} << "<no row>"
                                       << "";
    }
    void territoryNarrowsTheList() {
        QFETCH(QString, code);
        QFETCH(QList<int>, listed);
        QFETCH(QString, sbor);
        QFETCH(QString, footer);
        Browse();
        ChooseTerritory(code);
        const int ids[] = {m_a, m_b, m_c};
        QList<int> expected;
        for (int i : listed)
            expected << ids[i];
        QCOMPARE(Listed(), expected);
        QCOMPARE(Cell(m_a, "Sbor"), sbor);
        QCOMPARE(Footer("Sbor"), footer);
    }

    // The placeholder municipality goes, with its rate rows, once no settlement refers to it; a
    // restricted user's reload leaves it.
    void placeholderGoesWithItsRates() {
        const int placeholder = GetUnspecifiedMO(m_db);
        QCOMPARE(Count("Rates", QStringLiteral("MOsID = %1").arg(placeholder)), 13);
        SettleProgramAccount(ProjectAccount::Restricted);
        m_mos->ReloadData(false);
        QVERIFY(Listed().contains(placeholder));
        SettleProgramAccount(ProjectAccount::Administrator);
        m_db.execute(QStringLiteral("INSERT INTO Posels (MOsID, KLADR) VALUES (?, '5000500100000')"),
                     {placeholder});
        m_mos->ReloadData(false);
        QVERIFY(Listed().contains(placeholder));
        m_db.execute(QStringLiteral("DELETE FROM Posels WHERE MOsID = ?"), {placeholder});
        m_mos->ReloadData(false);
        QVERIFY(!Listed().contains(placeholder));
        QCOMPARE(Count("MOs", QStringLiteral("ID = %1").arg(placeholder)), 0);
        // A reused name gets a new id and rate rows of its own, never the old ones twice.
        QCOMPARE(Count("Rates", QStringLiteral("MOsID = %1").arg(placeholder)), 0);
        const int again = GetUnspecifiedMO(m_db);
        QVERIFY(again != placeholder);
        QCOMPARE(Count("Rates", QStringLiteral("MOsID = %1").arg(again)), 13);
    }

    // Deleting one municipality names its settlements and their objects first; "no" keeps
    // everything, "yes" takes the municipality, its rate rows, settlements and their objects.
    void deletingOneStatesSettlementsAndObjects() {
        QVERIFY(m_dm->adsMOs->locate(QStringLiteral("ID"), {m_a}));
        const QString question = QStringLiteral(
            "При удалении выделенной записи с таблицы \"Населенные пункты\"\r\nбудут удалены 2 "
            "населенных пункта,\r\nс таблицы \"Объекты недвижимости\" будет удалено 6 объектов."
            "\r\n\r\nВы действительно хотите удалить выделенную запись?");
        m_boxes->Answer(AppMsg::No);
        m_mos->tbDeleteClick(m_mos->tbDelete);
        QCOMPARE(m_boxes->texts(), QStringList{question});
        QCOMPARE(Count("Buildings"), 9);
        QCOMPARE(Count("Posels"), 5);

        m_boxes->Answer(AppMsg::Yes);
        {
            // The municipality and its settlements go in one transaction, not one each.
            const CommitCount written(m_dm->ADOKadastrConnection);
            m_mos->tbDeleteClick(m_mos->tbDelete);
            QCOMPARE(written.commits(), 1);
        }
        VerifyAGone();
        QCOMPARE(Listed(), QList<int>({m_b, m_c}));
        QCOMPARE(Count("Buildings"), 3); // B's, В's and the object without a settlement
        QCOMPARE(Count("Rates", QStringLiteral("MOsID = %1").arg(m_b)), 13);
        QVERIFY(!frmProgress->isVisible());
        QVERIFY(m_owner->isEnabled());

        // A municipality without settlements is asked about plainly.
        m_db.execute(QStringLiteral("INSERT INTO MOs (Name) VALUES ('Г-поселение')"));
        const int d = int(m_db.lastInsertId());
        m_mos->ReloadData(false);
        QVERIFY(m_dm->adsMOs->locate(QStringLiteral("ID"), {d}));
        m_boxes->Answer(AppMsg::Yes);
        m_mos->tbDeleteClick(m_mos->tbDelete);
        QCOMPARE(m_boxes->texts().last(),
                 QStringLiteral("Вы действительно хотите удалить выделенную запись?"));
        QCOMPARE(Count("MOs", QStringLiteral("ID = %1").arg(d)), 0);
    }

    // With a district chosen, deleting all listed municipalities with their settlements states
    // the full counts first, the settlements outside the district among them.
    void deleteAllInADistrictStatesFullCounts() {
        m_db.execute(QStringLiteral("INSERT INTO Posels (MOsID, KLADR) VALUES (?, '5000400100000')"), {m_a});
        AddFixtureObject(m_db, "5000400100000", 3, 1000, 10, 100, 1000, 10);
        ChooseTerritory(QStringLiteral("5000100000000"));
        QCOMPARE(Listed(), QList<int>({m_a}));
        const QString question = QStringLiteral(
            "Будут удалены муниципальные образования: 1,\r\nих населенные пункты: 3 (из них вне выбранной "
            "территории: 1),\r\nобъекты недвижимости этих населенных пунктов: 7.\r\n\r\nПродолжить "
            "удаление?");
        m_boxes->Answer(AppMsg::No);
        DeleteAll([] { frmDeleteMOsQuestion->rbDelAll->click(); });
        QCOMPARE(m_boxes->texts(), QStringList{question});
        QCOMPARE(Count("Posels"), 6);
        QVERIFY(m_owner->isEnabled());

        m_boxes->Answer(AppMsg::Yes);
        DeleteAll([] { frmDeleteMOsQuestion->rbDelAll->click(); });
        QCOMPARE(m_boxes->texts().last(), QStringLiteral("Удалено 1 муниципальное образование."));
        VerifyAGone();
        QCOMPARE(Count("Posels", QStringLiteral("KLADR = '5000400100000'")), 0);
        QCOMPARE(Count("MOs"), 2);
        QVERIFY(m_owner->isEnabled());
        QVERIFY(!frmProgress->isVisible());
        QVERIFY(!frmProgress->pb2->isVisible());
    }

    // Without settlements: only those go, and when there are none the command says so. Chosen:
    // only the ticked ones, and OK waits for a tick.
    void deleteAllUnlinkedOrChosen() {
        m_db.execute(QStringLiteral("INSERT INTO MOs (Name) VALUES ('Г-поселение'), ('Д-поселение')"));
        m_mos->ReloadData(false);
        DeleteAll([] { QVERIFY(frmDeleteMOsQuestion->rbDelNoLink->isChecked()); });
        QCOMPARE(m_boxes->texts(), QStringList{QStringLiteral("Удалены 2 муниципальных образования.")});
        QCOMPARE(Listed(), QList<int>({m_a, m_b, m_c}));

        DeleteAll([] { frmDeleteMOsQuestion->rbDelNoLink->click(); });
        QCOMPARE(
            m_boxes->texts().last(),
            QStringLiteral("Муниципальные образования, не связанные с населенными пунктами, не обнаружены."));
        QCOMPARE(Count("MOs"), 3);

        const int b = m_b;
        m_boxes->Answer(AppMsg::Yes);
        DeleteAll([b] {
            TfrmDeleteMOsQuestion* q = frmDeleteMOsQuestion;
            q->rbDelSelect->click();
            QVERIFY(q->cbMOs->isEnabled());
            QCOMPARE(q->cbMOs->count(), 3);
            QCOMPARE(q->cbMOs->item(0)->text(), QStringLiteral("А-поселение")); // sorted by name
            QVERIFY(!q->BitBtn1->isEnabled());
            for (int i = 0; i < q->cbMOs->count(); ++i)
                if (q->cbMOs->item(i)->data(Qt::UserRole).toInt() == b)
                    q->cbMOs->item(i)->setCheckState(Qt::Checked);
            QVERIFY(q->BitBtn1->isEnabled());
        });
        QCOMPARE(m_boxes->texts().last(), QStringLiteral("Удалено 1 муниципальное образование."));
        QCOMPARE(Listed(), QList<int>({m_a, m_c}));
        QCOMPARE(Count("Posels", QStringLiteral("KLADR LIKE '50002%'")), 0);
        QCOMPARE(Count("Buildings", QStringLiteral("KLADR LIKE '50002%'")), 0);
    }

    // A failure part-way is shown; the window, the grid and the progress window are given back,
    // and the municipality it failed in stays whole, with every settlement and object.
    void failedDeleteAllRestoresTheWindow() {
        m_db.exec(
            QStringLiteral("CREATE TRIGGER KeepS2 BEFORE DELETE ON Posels WHEN OLD.KLADR = '5000100000100' "
                           "BEGIN SELECT RAISE(ABORT, 'kept'); END"));
        m_boxes->Answer(AppMsg::Yes);
        DeleteAll([] { frmDeleteMOsQuestion->rbDelAll->click(); });
        QCOMPARE(m_boxes->shown().last().flags, int(AppMsg::Error));
        QVERIFY(m_boxes->texts().last().contains(QStringLiteral("kept")));
        QVERIFY(m_owner->isEnabled());
        QVERIFY(!m_dm->adsMOs->controlsDisabled());
        QVERIFY(!frmProgress->isVisible());
        // A stays with its settlements and their objects, the one deleted before the failure too.
        QCOMPARE(Count("MOs", QStringLiteral("ID = %1").arg(m_a)), 1);
        QCOMPARE(Count("Posels", QStringLiteral("MOsID = %1").arg(m_a)), 2);
        QCOMPARE(Count("Buildings", QStringLiteral("KLADR = '5000100000100'")), 1);
        QCOMPARE(Count("Buildings", QStringLiteral("KLADR = '5000100100000'")), 5);
        QCOMPARE(Count("MOs"), 3); // the walk stopped at A
        QCOMPARE(Listed(), QList<int>({m_a, m_b, m_c}));
    }

    // The stop button answers while the window is disabled; a stop keeps the rest.
    void stopKeepsTheRest() {
        QTimer::singleShot(0, frmDeleteMOsQuestion, [] {
            frmDeleteMOsQuestion->rbDelAll->click();
            frmDeleteMOsQuestion->accept();
        });
        // The stop is pressed once the progress window has come up.
        bool stopAnswered = false;
        ShowWatcher watcher([&] {
            stopAnswered = frmProgress->bt->isEnabled() && frmProgress->isEnabled();
            frmProgress->bt->click();
        });
        frmProgress->installEventFilter(&watcher);
        m_boxes->Answer(AppMsg::Yes);
        m_mos->tbDeleteAllClick();
        QVERIFY(stopAnswered);
        QCOMPARE(Count("MOs"), 3);
        QVERIFY(m_owner->isEnabled());
    }

    // A restricted user adds, deletes and cleans up nothing.
    void restrictedModeWritesNothing() {
        QVERIFY(m_mos->Grid->OptionsCopy.testFlag(goEditing)); // the tab starts in edit mode
        SettleProgramAccount(ProjectAccount::Restricted);
        m_mos->IdleUpdate();
        for (QToolButton* b : {m_mos->tbAdd, m_mos->tbEdit, m_mos->tbDelete, m_mos->tbDeleteAll})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        m_mos->tbAddClick();
        QVERIFY(!m_dm->adsMOs->isEditing());
        m_mos->tbDeleteClick(m_mos->tbDelete);
        m_mos->tbDeleteAllClick();
        QVERIFY(m_boxes->texts().isEmpty());
        QCOMPARE(Count("MOs"), 3);
        QCOMPARE(Count("Posels"), 5);
        // The grid a restricted user meets no longer edits, and a name changed by any other way
        // is refused when posted.
        QVERIFY(!m_mos->Grid->OptionsCopy.testFlag(goEditing));
        const QString names = Scalar(QStringLiteral("SELECT group_concat(Name) FROM MOs")).toString();
        m_dm->adsMOs->edit();
        m_dm->adsMOs->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Переименовано"));
        QCOMPARE(m_dm->adsMOs->post(), db::TDataSet::Outcome::Aborted);
        m_dm->adsMOs->cancel();
        QCOMPARE(m_boxes->texts(),
                 QStringList{"Пользователь с ограниченными правами не может изменять муниципальные образования"});
        QCOMPARE(Scalar(QStringLiteral("SELECT group_concat(Name) FROM MOs")).toString(), names);
    }

    // A name typed for a municipality another user has deleted is not saved: the post says why
    // and keeps the name typed; cancelling the edit lists the municipalities without it.
    void renamingAMunicipalityDeletedMeanwhileSaysItIsGone() {
        db::TDataSet* ds = m_dm->adsMOs;
        QVERIFY(ds->locate(QStringLiteral("ID"), {m_c}));
        m_db.execute(QStringLiteral("DELETE FROM MOs WHERE ID = ?"), {m_c});
        ds->edit();
        ds->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Переименовано"));
        QVERIFY(!PostGridEdit(m_mos->Grid));
        QCOMPARE(m_boxes->texts().size(), 1);
        QVERIFY2(m_boxes->texts().first().contains(QStringLiteral("этой записи уже нет в базе данных")),
                 qPrintable(m_boxes->texts().first()));
        QCOMPARE(ds->state(), db::TDataSet::State::Edit);
        QCOMPARE(ds->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Переименовано"));
        ds->cancel();
        QCOMPARE(Listed(), (QList<int>{m_a, m_b}));
        QCOMPARE(Count("MOs", QStringLiteral("Name = 'Переименовано'")), 0);
    }

    // A new municipality is typed into an appended row; the post writes it with its rate rows.
    void addedMunicipalityGetsItsRates() {
        Browse();
        m_mos->tbAddClick();
        QVERIFY(m_mos->IsEditMode());
        QCOMPARE(m_dm->adsMOs->state(), db::TDataSet::State::Insert);
        m_dm->adsMOs->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Е-поселение"));
        // A second add posts the first row before it appends.
        m_mos->tbAddClick();
        QCOMPARE(m_dm->adsMOs->state(), db::TDataSet::State::Insert);
        const QVariant id = Scalar(QStringLiteral("SELECT ID FROM MOs WHERE Name = 'Е-поселение'"));
        QVERIFY(!id.isNull());
        QCOMPARE(Count("Rates", QStringLiteral("MOsID = %1").arg(id.toInt())), 13);
        // An empty name is refused and stays to be typed.
        QVERIFY(!PostGridEdit(m_mos->Grid));
        QCOMPARE(m_boxes->texts().last(), QStringLiteral("Укажите название муниципального образования!!!"));
        QCOMPARE(m_dm->adsMOs->state(), db::TDataSet::State::Insert);
        QCOMPARE(Count("MOs"), 4);
    }
};

QTEST_MAIN(TestBuildingMOs)
#include "tst_building_mos.moc"
