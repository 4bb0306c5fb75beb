// The building program on a full disk, after its real start-up and the real opening of a project
// with objects: its exports say that the disk is full and which parts they wrote, its deletes say
// that they failed and what stayed deleted, leave no settlement without its municipality and give
// the journal back, a project whose instance ended without its own exit opens, and the program
// exits.
#include "building/WindowMain.h"
#include "building/formBuildings.h"
#include "building/formDeleteMOsQuestion.h"
#include "building/formMOs.h"
#include "building/formPodgrups.h"
#include "building/formPosels.h"
#include "common/db/Connection.h"
#include "common/dialogs/formDeletePoselsQuestion.h"

#include "tests/building/BuildingProgramRun.h"
#include "tests/building/BuildingTabFixture.h"
#include "tests/ui/FullDiskSteps.h"

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

// Beside the fixture, for the deletes: municipality 3 "Ближнее" with settlement 7600300000300 of one
// object, municipality 4 "Дальнее" with settlement 7600400000400 of 3000 objects, more than the
// volume has room to delete. Written again where a case took them.
const char* const kSmall = "7600300000300";
const char* const kBig = "7600400000400";
const char* const kDeletedSql =
    "INSERT OR IGNORE INTO MOs (ID, Name) VALUES (3, 'Ближнее'), (4, 'Дальнее');"
    "INSERT OR IGNORE INTO Posels (MOsID, KLADR) VALUES (3, '7600300000300'), (4, '7600400000400');"
    "INSERT OR IGNORE INTO Buildings (ID, CadastralNo, ObjectTypeID, VRIsNo, Area, Assignation, KLADR, Cost, Payer)"
    " VALUES (100, '76:03:0000001:0100', 3, 5, 10, 'Склад', '7600300000300', 1000, 1);"
    "WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 3999)"
    " INSERT OR IGNORE INTO Buildings (ID, CadastralNo, ObjectTypeID, VRIsNo, Area, Assignation, KLADR, Cost, Payer)"
    " SELECT i, '76:04:0000001:' || i, 3, 5, 10, 'Склад', '7600400000400', 1000, 1 FROM n;";

QString Journal() {
    return TDatabaseModule::DatabasePath() + QStringLiteral("-wal");
}

// Writes the municipalities of the deletes, then leaves the project's volume with room for a
// little more than the commits waiting in the journal need when they go into the database, as
// the short writes of the commands before leave it: a commit the database must grow to take in.
void FillTheVolume() {
    const QString path = TDatabaseModule::DatabasePath();
    db::Connection project(path);
    project.exec(QString::fromUtf8(kDeletedSql));
    // Everything so far in the database, the journal cut: what it holds after a failure is the
    // failure's own and that commit.
    QCOMPARE(project.scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).toInt(), 0);
    QCOMPARE(QFileInfo(Journal()).size(), 0);
    // More pages than the database has free: it grows when the commit goes into it.
    const qint64 pages = project.scalar(QStringLiteral("PRAGMA freelist_count")).toLongLong() + 4;
    project.execute(QStringLiteral("INSERT INTO Podgrups (PodgrNo, PodgrName) VALUES"
                                   " ((SELECT MAX(PodgrNo) + 1 FROM Podgrups), ?)"),
                    {QString(int(pages * 4096), u'x')});
    ByteBudgetVfs::Limit(QFileInfo(path).absolutePath(), (pages + 16) * 4096);
}

// Chooses the settlements of `codes` in the settlements' delete question and accepts it, once it
// is shown.
void ChooseSettlementsToDelete(const QStringList& codes) {
    QTimer::singleShot(0, frmDeletePoselsQuestion, [codes] {
        TfrmDeletePoselsQuestion* q = frmDeletePoselsQuestion;
        q->rbDelSelect->click();
        for (int row = 0; row < q->List->count(); ++row)
            if (codes.contains(q->List->item(row)->data(Qt::UserRole).toString()))
                q->List->item(row)->setCheckState(Qt::Checked);
        q->accept();
    });
}

// The rows of `table` where `where` holds.
qint64 Rows(const char* table, const QString& where = QStringLiteral("1")) {
    db::Connection project(TDatabaseModule::DatabasePath(), db::OpenMode::ReadOnly);
    return project.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(QLatin1String(table), where))
        .toLongLong();
}

// Municipality `id` is whole: itself, its settlement `code` and its `objects`.
void CheckMunicipalityWhole(int id, const char* code, qint64 objects) {
    QCOMPARE(Rows("MOs", QStringLiteral("ID = %1").arg(id)), 1);
    QCOMPARE(Rows("Posels", QStringLiteral("MOsID = %1 AND KLADR = '%2'").arg(id).arg(QLatin1String(code))), 1);
    QCOMPARE(Rows("Buildings", QStringLiteral("KLADR = '%1'").arg(QLatin1String(code))), objects);
}

// No settlement names a municipality that is gone, and no object a settlement that is gone.
void CheckNothingPointsAtNothing() {
    QCOMPARE(Rows("Posels", QStringLiteral("MOsID NOT IN (SELECT ID FROM MOs)")), 0);
    QCOMPARE(Rows("Buildings", QStringLiteral("KLADR NOT IN (SELECT KLADR FROM Posels)")), 0);
}

} // namespace

class TestBuildingFullDisk : public QObject {
    Q_OBJECT

    ProgramRun m_run;

    ProgramRun& run() { return m_run; }

private Q_SLOTS:
    void initTestCase() {
        ByteBudgetVfs::Install();
        STEP(StartBuildingProgram(m_run, QStringLiteral("Диск"), [](db::Connection& project) {
            project.exec(QString::fromUtf8(kBuildingTabFixtureSql) + QString::fromUtf8(kExportProjectSql));
        }));
    }

    void cleanupTestCase() { EndBuildingProgram(m_run); }

    // The settlements' tab writes the workbook chosen; the objects' tab, numbered .xls parts.
    void excelExportToAFullDisk_data() {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("written");
        const auto row = [](const char* name, BuildingForm form, const char* file, const char* written) {
            QTest::newRow(name) << int(form) << QString::fromUtf8(file) << QString::fromUtf8(written);
        };
        row("settlements, xlsx", BuildingForm::Posels, "Поселения.xlsx", "Поселения.xlsx");
        row("settlements, xls", BuildingForm::Posels, "Поселения.xls", "Поселения.xls");
        row("objects", BuildingForm::Buildings, "Объекты.xls", "Объекты 1.xls");
    }
    void excelExportToAFullDisk() {
        QFETCH(int, form);
        QFETCH(QString, file);
        QFETCH(QString, written);
        ShowForm(WndMain, BuildingForm(form));
        auto* tool = WndMain->Form(BuildingForm(form))->findChild<QToolButton*>(QStringLiteral("tbSaveExcel"));
        QVERIFY(tool && tool->isEnabled());
        CheckExcelExportToAFullDisk(m_run, tool, file, written);
    }

    void xmlExportToAFullDisk() {
        ShowForm(WndMain, BuildingForm::Buildings);
        CheckXMLExportToAFullDisk(m_run, frmBuildings->tbSaveXML, frmSaveXML);
    }

    void projectOfACrashedInstanceOpensOnAFullDisk() {
        CheckProjectOfACrashedInstanceOpensOnAFullDisk(m_run, WndMain, QStringLiteral(".oks"),
                                                       {QStringLiteral("admin"), QStringLiteral("secret")});
    }

    // The settlements' delete-all on a full disk says that it failed and how many settlements the
    // batches committed before the failure took, and compacts nothing; the rest stays whole, and
    // the journal the failure filled is given back.
    void settlementsDeleteAllOnAFullDisk_data() {
        QTest::addColumn<qint64>("batchRows");
        QTest::addColumn<qint64>("smallLeft"); // the small settlement's rows left
        QTest::addColumn<QString>("text");
        QTest::newRow("one batch") << qint64(10000) << qint64(1) << kDatabaseDiskFull;
        QTest::newRow("a batch each") << qint64(1) << qint64(0)
                                      << kDatabaseDiskFull + QStringLiteral("\n\nУдален 1 населенный пункт.");
    }
    void settlementsDeleteAllOnAFullDisk() {
        QFETCH(qint64, batchRows);
        QFETCH(qint64, smallLeft);
        QFETCH(QString, text);
        ShowForm(WndMain, BuildingForm::Posels);
        STEP(FillTheVolume());
        const auto unlimit = qScopeGuard([] { ByteBudgetVfs::Unlimit(); });
        frmPosels->ReloadData(false);
        frmPosels->DeleteBatchRows = batchRows;
        const auto batches = qScopeGuard([] { frmPosels->DeleteBatchRows = 10000; });
        run().RestartBoxes();
        ChooseSettlementsToDelete({QLatin1String(kSmall), QLatin1String(kBig)});
        frmPosels->tbDeleteAll->click();
        QCOMPARE(run().boxes->texts(), QStringList{text});
        QCOMPARE(run().boxes->shown().last().flags, int(AppMsg::Error));
        QCOMPARE(QFileInfo(Journal()).size(), 0);
        QCOMPARE(Rows("Posels", QStringLiteral("KLADR = '%1'").arg(QLatin1String(kSmall))), smallLeft);
        QCOMPARE(Rows("Buildings", QStringLiteral("KLADR = '%1'").arg(QLatin1String(kSmall))), smallLeft);
        CheckMunicipalityWhole(4, kBig, 3000);
        CheckNothingPointsAtNothing();
    }

    // A municipality whose delete fails on a full disk stays with its settlements and their objects.
    void municipalityDeleteOnAFullDiskKeepsItWhole() {
        ShowForm(WndMain, BuildingForm::MOs);
        STEP(FillTheVolume());
        const auto unlimit = qScopeGuard([] { ByteBudgetVfs::Unlimit(); });
        frmMOs->ReloadData(false);
        QVERIFY(dm->adsMOs->locateKey(4));
        WndMain->IdleUpdate();
        run().RestartBoxes();
        run().boxes->Answer(AppMsg::Yes);
        frmMOs->tbDelete->click();
        QCOMPARE(run().boxes->texts().size(), 2); // the question, then the failure
        QCOMPARE(run().boxes->texts().last(), kDatabaseDiskFull);
        QCOMPARE(QFileInfo(Journal()).size(), 0);
        CheckMunicipalityWhole(4, kBig, 3000);
        CheckNothingPointsAtNothing();
    }

    // The municipalities' delete-all on a full disk: those committed before the failure went whole
    // and are counted, the one it failed on stays whole, nothing is compacted.
    void municipalitiesDeleteAllOnAFullDisk() {
        ShowForm(WndMain, BuildingForm::MOs);
        STEP(FillTheVolume());
        const auto unlimit = qScopeGuard([] { ByteBudgetVfs::Unlimit(); });
        frmMOs->ReloadData(false);
        frmMOs->DeleteBatchRows = 1;
        const auto batches = qScopeGuard([] { frmMOs->DeleteBatchRows = 10000; });
        run().RestartBoxes();
        run().boxes->Answer(AppMsg::Yes);
        QTimer::singleShot(0, frmDeleteMOsQuestion, [] {
            TfrmDeleteMOsQuestion* q = frmDeleteMOsQuestion;
            q->rbDelSelect->click();
            for (int row = 0; row < q->cbMOs->count(); ++row)
                if (const int id = q->cbMOs->item(row)->data(Qt::UserRole).toInt(); id == 3 || id == 4)
                    q->cbMOs->item(row)->setCheckState(Qt::Checked);
            q->accept();
        });
        frmMOs->tbDeleteAll->click();
        const QStringList texts = run().boxes->texts();
        QCOMPARE(texts.size(), 2); // the question, then the failure
        QCOMPARE(texts.last(), kDatabaseDiskFull + QStringLiteral("\n\nУдалено 1 муниципальное образование."));
        QCOMPARE(QFileInfo(Journal()).size(), 0);
        QCOMPARE(Rows("MOs", QStringLiteral("ID = 3")), 0);
        QCOMPARE(Rows("Posels", QStringLiteral("KLADR = '%1'").arg(QLatin1String(kSmall))), 0);
        QCOMPARE(Rows("Buildings", QStringLiteral("KLADR = '%1'").arg(QLatin1String(kSmall))), 0);
        CheckMunicipalityWhole(4, kBig, 3000);
        CheckNothingPointsAtNothing();
    }

    // A compaction on a full disk, by its command and after a delete-all that went through, says
    // why it failed and that the database was not compacted; the project reopens as it was.
    void compactionOnAFullDisk_data() {
        QTest::addColumn<bool>("afterDeleteAll");
        QTest::newRow("command") << false;
        QTest::newRow("after a delete-all") << true;
    }
    void compactionOnAFullDisk() {
        QFETCH(bool, afterDeleteAll);
        ShowForm(WndMain, BuildingForm::Posels);
        STEP(FillTheVolume());
        const auto unlimit = qScopeGuard([] { ByteBudgetVfs::Unlimit(); });
        frmPosels->ReloadData(false);
        const QString path = TDatabaseModule::DatabasePath();
        run().RestartBoxes();
        QStringList shown;
        if (afterDeleteAll) {
            ChooseSettlementsToDelete({QLatin1String(kSmall)});
            frmPosels->tbDeleteAll->click();
            shown << QStringLiteral("Удален 1 населенный пункт.");
        } else {
            WndMain->tbCompress->click();
        }
        shown << QStringLiteral("0 ") + kDatabaseDiskFull +
                     QStringLiteral("\n\nБаза данных не сжата, ее файл остался прежним.");
        QCOMPARE(run().boxes->texts(), shown);
        QCOMPARE(run().boxes->shown().last().flags, int(AppMsg::Error));
        // The project is open again, with no login asked.
        QTRY_VERIFY_WITH_TIMEOUT(!WndMain->Timer->isActive(), kLoginWaitMs);
        QVERIFY(WndMain->WindowEnabled);
        QVERIFY(dm->IsConnected());
        QCOMPARE(QFileInfo(TDatabaseModule::DatabasePath()), QFileInfo(path));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".~tmp")));
        QCOMPARE(Rows("Posels", QStringLiteral("KLADR = '%1'").arg(QLatin1String(kSmall))),
                 afterDeleteAll ? 0 : 1);
        CheckMunicipalityWhole(4, kBig, 3000);
    }

    // A sub-group renumbered on a full disk is refused in the disk's words. The row stays in edit,
    // so that the sheet is not left with it unwritten; given up, it shows the number the file
    // keeps, as do its objects.
    void subgroupRenumberingOnAFullDisk() {
        ShowForm(WndMain, BuildingForm::Podgrups);
        TVantDBGrid* grid =
            GridInEditModeAboveARow(WndMain, BuildingForm::Podgrups, QStringLiteral("PodgrNo"), 201);
        db::TDataSet* ds = grid->GetDataSource();
        QCOMPARE(ds->fieldByName(QStringLiteral("PodgrNo"))->asInteger(), 201);
        STEP(UseUpTheProjectsRoom());
        const auto unlimit = qScopeGuard([] { ByteBudgetVfs::Unlimit(); });
        run().RestartBoxes();
        QCOMPARE(TypeOnGridCell(grid, "PodgrNo", QStringLiteral("298")).after, QStringLiteral("298"));
        frmPodgrups->tbEdit->click(); // browsing again posts the row
        QCOMPARE(run().boxes->texts(), QStringList{kDatabaseDiskFull});
        QCOMPARE(ds->state(), db::TDataSet::State::Edit);
        WndMain->PageControl->setCurrentWidget(WndMain->tsMOs);
        QCOMPARE(WndMain->PageControl->currentWidget(), WndMain->tsPodgrups);
        QCOMPARE(run().boxes->texts(), (QStringList{kDatabaseDiskFull, kDatabaseDiskFull}));

        QWidget* focused = grid->EditorVisible() ? grid->Editor()->LineEdit() : static_cast<QWidget*>(grid->View());
        QTest::keyClick(focused, Qt::Key_Escape);
        QCOMPARE(ds->state(), db::TDataSet::State::Browse);
        QCOMPARE(ds->fieldByName(QStringLiteral("PodgrNo"))->asInteger(), 201);
        QCOMPARE(grid->Model()->index(ds->currentViewRow(), GridColumnOf(grid, "PodgrNo")).data().toString(),
                 QStringLiteral("0201"));
        QCOMPARE(Rows("Podgrups", QStringLiteral("PodgrNo = 201")), 1);
        QCOMPARE(Rows("Podgrups", QStringLiteral("PodgrNo = 298")), 0);
        QCOMPARE(Rows("Buildings", QStringLiteral("PodgrNo = 201")), 1);
    }

    // A maximum rate typed on a full disk cannot be written: leaving the settings tab keeps the
    // row in edit, so that it is not left unwritten; given up, it shows what the file keeps.
    void maxRateOnAFullDisk() {
        ShowForm(WndMain, BuildingForm::MaxRates);
        TVantDBGrid* grid = GridInEditModeAboveARow(WndMain, BuildingForm::MaxRates);
        CheckRowKeptInEditOnAFullDisk(m_run, WndMain, grid, "Rate", QStringLiteral("1,5"), WndMain->tsMOs);
    }

    // Last: the program ends, from the objects' tab and from the maximum rates of the settings
    // tab, each case closing the window; what was typed is not written, and the closing says so.
    void exitOnAFullDisk_data() {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key"); // the field that names a row of the table
        QTest::newRow("maximum rates") << int(BuildingForm::MaxRates) << "Rate"
                                       << "1,5"
                                       << "VRIs"
                                       << "\"No\"";
        QTest::newRow("objects") << int(BuildingForm::Buildings) << "Area"
                                 << "5"
                                 << "Buildings"
                                 << "ID";
    }
    void exitOnAFullDisk() {
        QFETCH(int, form);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, table);
        QFETCH(QString, key);
        ShowAgainIfClosed(WndMain);
        ShowForm(WndMain, BuildingForm(form));
        CheckExitOnAFullDisk(m_run, WndMain, GridInEditModeAboveARow(WndMain, BuildingForm(form)), field,
                             text, table, key);
    }
};

QTEST_MAIN(TestBuildingFullDisk)
#include "tst_building_full_disk.moc"
