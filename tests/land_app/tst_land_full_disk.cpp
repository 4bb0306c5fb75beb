// The land program on a full disk, after its real start-up and the real opening of a project with
// plots and soils: its exports say that the disk is full and which parts they wrote, a compaction
// that finds no room for its backup says so, its duplicate marks what stayed marked, a soil row
// that cannot be written stays in edit, a project whose instance ended without its own exit
// opens, and the program exits.
#include "common/db/Connection.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/AppMessageBox.h"
#include "land/DataMode.h"
#include "land/WndMain.h"
#include "land/formParcels.h"

#include "tests/land_app/LandProgramRun.h"
#include "tests/land_tabs/SoilTabsFixture.h"
#include "tests/ui/FullDiskSteps.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// The tabs of the soils and of the land users and the maximum rates of the settings tab, whose
// grids are posted as their sheet is left: each with a field of its grid, a text typed there and
// the field's table.
void AddGuardedTabRows() {
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("table");
    QTest::newRow("soils of the region") << int(LandForm::RegPochvy) << "Description"
                                         << "иная"
                                         << "RegPochvy";
    QTest::newRow("land users") << int(LandForm::Zors) << "Name"
                                << "Иной"
                                << "Zors";
    QTest::newRow("land users' soils") << int(LandForm::ZorPochvy) << "Area"
                                       << "9"
                                       << "ZorPochvy";
    QTest::newRow("maximum rates") << int(LandForm::MaxRates) << "Rate"
                                   << "2,5"
                                   << "VRIs";
}

// The grid of the tab of `form` (one of those above), shown in edit mode on a record with one below.
TVantDBGrid* GuardedGridInEditMode(LandForm form) {
    ShowForm(WndMain, form);
    // The land users' tab names its edit button after them.
    if (auto* edit = WndMain->Form(form)->findChild<QToolButton*>(QStringLiteral("tbEditZor"));
        edit && !edit->isChecked())
        edit->click();
    return GridInEditModeAboveARow(WndMain, form);
}

} // namespace

class TestLandFullDisk : public QObject {
    Q_OBJECT

    ProgramRun m_run;

private Q_SLOTS:
    void initTestCase() {
        ByteBudgetVfs::Install();
        STEP(StartLandProgram(m_run, QStringLiteral("Диск"), [](db::Connection& project) {
            project.exec(QString::fromUtf8(kLandTabFixtureSql) + QString::fromUtf8(kSoilTabsFixtureSql) +
                         QString::fromUtf8(kExportProjectSql));
        }));
    }

    void cleanupTestCase() { EndLandProgram(m_run); }

    void excelExportToAFullDisk_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("xlsx") << QStringLiteral("Участки.xlsx");
        QTest::newRow("xls") << QStringLiteral("Участки.xls");
    }
    void excelExportToAFullDisk() {
        QFETCH(QString, file);
        ShowForm(WndMain, LandForm::Parcels);
        CheckExcelExportToAFullDisk(m_run, frmParcels->tbSaveExcel, file, file);
    }

    void xmlExportToAFullDisk() {
        ShowForm(WndMain, LandForm::Parcels);
        CheckXMLExportToAFullDisk(m_run, frmParcels->tbSaveXML, frmSaveXML);
    }

    void projectOfACrashedInstanceOpensOnAFullDisk() {
        CheckProjectOfACrashedInstanceOpensOnAFullDisk(m_run, WndMain, QStringLiteral(".mds"),
                                                       {QStringLiteral("a"), QString()});
    }

    // A compaction on a volume that makes no hard links copies the former file as the backup; a
    // copy that finds the volume full says so in the disk's words, naming the backup, and that the
    // database was not compacted. Nothing of the copy or of the compacted file stays, and the
    // project opens again as it was.
    void compactionWithoutRoomForTheBackup() {
        const QString path = dm->DatabasePath();
        const QString backup = dm->BackupPathOf(path);
        const QStringList before = QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files);
        m_run.RestartBoxes();
        {
            const ByteBudgetFiles::Scope full(QFileInfo(path).absolutePath(), 0,
                                              ByteBudgetFiles::Links::Refused);
            WndMain->tbCompress->click();
        }
        QCOMPARE(
            m_run.boxes->texts(),
            QStringList{QStringLiteral("0 Недостаточно места на диске.\n\nНе удалось создать файл %1\n\nБаза "
                                       "данных не сжата, ее файл остался прежним.")
                            .arg(QDir::toNativeSeparators(backup))});
        QCOMPARE(m_run.boxes->shown().last().flags, int(AppMsg::Information));
        STEP(WaitForLogin(WndMain, {{QStringLiteral("a"), QString()}}));
        QVERIFY(dm->IsConnected());
        QCOMPARE(dm->DatabasePath(), path);
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), before);
    }

    // What the duplicate marks say they left done agrees with the count of groups.
    void duplicateMarksDoneWords_data() {
        QTest::addColumn<qint64>("groups");
        QTest::addColumn<QString>("marked");
        QTest::addColumn<QString>("unmarked");
        QTest::newRow("1") << qint64(1) << QStringLiteral("Помечена 1 группа дубликатов.")
                           << QStringLiteral("Снята пометка с 1 группы дубликатов.");
        QTest::newRow("2") << qint64(2) << QStringLiteral("Помечены 2 группы дубликатов.")
                           << QStringLiteral("Снята пометка с 2 групп дубликатов.");
        QTest::newRow("5") << qint64(5) << QStringLiteral("Помечено 5 групп дубликатов.")
                           << QStringLiteral("Снята пометка с 5 групп дубликатов.");
        QTest::newRow("11") << qint64(11) << QStringLiteral("Помечено 11 групп дубликатов.")
                            << QStringLiteral("Снята пометка с 11 групп дубликатов.");
        QTest::newRow("21") << qint64(21) << QStringLiteral("Помечена 21 группа дубликатов.")
                            << QStringLiteral("Снята пометка с 21 группы дубликатов.");
        QTest::newRow("22") << qint64(22) << QStringLiteral("Помечены 22 группы дубликатов.")
                            << QStringLiteral("Снята пометка с 22 групп дубликатов.");
        QTest::newRow("25") << qint64(25) << QStringLiteral("Помечено 25 групп дубликатов.")
                            << QStringLiteral("Снята пометка с 25 групп дубликатов.");
    }
    void duplicateMarksDoneWords() {
        QFETCH(qint64, groups);
        QFETCH(QString, marked);
        QFETCH(QString, unmarked);
        QCOMPARE(DuplicateGroupsDoneText(true, groups), marked);
        QCOMPARE(DuplicateGroupsDoneText(false, groups), unmarked);
    }

    // The duplicate marks (and their removal) on a full volume: the groups committed before the
    // failure stay done, each group whole, and the message counts them after the disk's words.
    void duplicateMarksOnAFullDisk_data() {
        QTest::addColumn<bool>("mark");
        QTest::addColumn<QString>("done"); // %1: the groups
        QTest::newRow("mark") << true << QStringLiteral("Помечено %1 групп дубликатов.");
        QTest::newRow("unmark") << false << QStringLiteral("Снята пометка с %1 групп дубликатов.");
    }
    void duplicateMarksOnAFullDisk() {
        QFETCH(bool, mark);
        QFETCH(QString, done);
        ShowForm(WndMain, LandForm::Parcels);
        const QString path = dm->DatabasePath();
        // 300 groups of two plots sharing a number, as yet unmarked (marked for the removal).
        {
            db::Connection project(path);
            project.exec(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 1599)"
                " INSERT INTO Parcels (ID, CadastralNo, CadastralNo2, PoselsID)"
                " SELECT i, '76:09:0000001:' || (i / 2), '76:09:0000001:' || (i / 2), 1 FROM n;"));
            if (!mark)
                project.exec(
                    QStringLiteral("UPDATE Parcels SET CadastralNo = CadastralNo || '-' WHERE ID >= 1000"));
            // The volume fills as the run goes on, as when other work shares it: each plot renamed
            // takes room in a table of the test's own.
            project.exec(QStringLiteral("CREATE TABLE Filling (x);"
                                        "CREATE TRIGGER Filling AFTER UPDATE OF CadastralNo ON Parcels"
                                        " BEGIN INSERT INTO Filling VALUES (zeroblob(2000)); END;"));
            QCOMPARE(project.scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).toInt(), 0);
        }
        const auto removePlots = qScopeGuard([&] {
            ByteBudgetVfs::Unlimit();
            db::Connection(path).exec(QStringLiteral("DROP TRIGGER Filling; DROP TABLE Filling;"
                                                     "DELETE FROM Parcels WHERE ID >= 1000"));
            frmParcels->ReloadData(true);
        });
        // Room for a few of the batches' commits (each takes some 40 000 bytes).
        ByteBudgetVfs::Limit(QFileInfo(path).absolutePath(), 200000);
        m_run.RestartBoxes();
        (mark ? frmParcels->mSetDouble : frmParcels->mClearDouble)->trigger();

        db::Connection project(path, db::OpenMode::ReadOnly);
        const auto plots = [&](const char* where) {
            return project.scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels WHERE ID >= 1000 AND ") +
                                  QLatin1String(where))
                .toLongLong();
        };
        const qint64 doneGroups = plots(mark ? "CadastralNo LIKE '%-'" : "CadastralNo NOT LIKE '%-'") / 2;
        QVERIFY2(doneGroups > 0 && doneGroups < 300, qPrintable(QString::number(doneGroups)));
        // No group split: the two plots of a number have the same mark.
        const QString splitGroups = QStringLiteral(
            "SELECT COUNT(*) FROM (SELECT rtrim(CadastralNo, '-') AS n FROM Parcels"
            " WHERE ID >= 1000 GROUP BY n HAVING COUNT(DISTINCT CadastralNo) > 1)");
        QCOMPARE(project.scalar(splitGroups).toLongLong(), 0);
        QCOMPARE(m_run.boxes->texts(),
                 QStringList{QStringLiteral("Недостаточно места на диске.\n\ndatabase or disk is full\n\n") +
                             done.arg(doneGroups)});
    }

    // The soils', land users' and maximum rates' grids, whose row on a full disk cannot be
    // written: the row stays in edit, so that the sheet is not left with it unwritten; given up, it
    // shows what the file keeps.
    void guardedRowOnAFullDisk_data() { AddGuardedTabRows(); }
    void guardedRowOnAFullDisk() {
        QFETCH(int, form);
        QFETCH(QString, field);
        QFETCH(QString, text);
        TVantDBGrid* grid = GuardedGridInEditMode(LandForm(form));
        CheckRowKeptInEditOnAFullDisk(m_run, WndMain, grid, qPrintable(field), text, WndMain->tsParcels);
    }

    // Last: the program ends, from each of those tabs and from the plots' tab, each case closing
    // the window; what was typed is not written, and the closing says so.
    void exitOnAFullDisk_data() {
        AddGuardedTabRows();
        QTest::newRow("plots") << int(LandForm::Parcels) << "Area"
                               << "5"
                               << "Parcels";
    }
    void exitOnAFullDisk() {
        QFETCH(int, form);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, table);
        ShowAgainIfClosed(WndMain);
        TVantDBGrid* grid = LandForm(form) == LandForm::Parcels
                                ? GridInEditModeAboveARow(WndMain, LandForm::Parcels)
                                : GuardedGridInEditMode(LandForm(form));
        CheckExitOnAFullDisk(m_run, WndMain, grid, field, text, table);
    }
};

QTEST_MAIN(TestLandFullDisk)
#include "tst_land_full_disk.moc"
