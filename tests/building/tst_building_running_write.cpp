// The building program's delete-alls, after its real start-up and the real opening of a project:
// no command closes or reopens the project under the delete-all of 300 objects, and the exit stops
// it, says how many objects it deleted and closes the window once it has; the exit stops the
// delete-all of settlements the same way, before the compaction that follows it.
#include "building/DataMode.h"
#include "building/WindowMain.h"
#include "building/formBuildings.h"
#include "building/formPosels.h"
#include "common/dialogs/formDeletePoselsQuestion.h"
#include "common/ui/formProgress.h"
#include "common/db/Connection.h"

#include "tests/building/BuildingProgramRun.h"
#include "tests/building/RatesFixture.h"
#include "tests/ui/ClosingUnderAWrite.h"

#include <QProgressBar>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr qint64 kObjects = 300;
const Pair kAdmin{QStringLiteral("admin"), QStringLiteral("secret")};

qint64 ObjectsLeft(const QString& path) {
    db::Connection project(path, db::OpenMode::ReadOnly);
    return project.scalar(QStringLiteral("SELECT COUNT(*) FROM Buildings")).toLongLong();
}

// The objects tab's delete-all, answered yes, over 300 objects of one settlement; it looks at the
// user's input after every 10 objects and commits every 100.
PumpedWrite DeleteAllObjects() {
    {
        db::Connection project(TDatabaseModule::DatabasePath());
        project.exec(QStringLiteral(
            "DELETE FROM Buildings;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
            " INSERT INTO Buildings (CadastralNo, KLADR, VRIsNo, Cost, SCCost, Area, NewCost, NewSCCost, Payer,"
            " Deduction, Rate, NewRate)"
            " SELECT '76:01:0000001:' || i, '7600100000100', 3, 1000, 10, 100, 1000, 10, 1, 0, 0.5, 1 FROM n;"));
    }
    frmBuildings->ReloadData(false);
    ShowForm(WndMain, BuildingForm::Buildings);
    frmBuildings->DeleteBatchSize = 100;
    frmBuildings->DeleteReportEvery = 10;
    PumpedWrite write;
    write.start = [] { frmBuildings->tbDeleteAll->click(); };
    write.done = [](const QString& path) { return kObjects - ObjectsLeft(path); };
    write.total = kObjects;
    write.tells = [](qint64 objects) { return QStringLiteral("Удалено %1 объектов.").arg(objects); };
    write.toldWhenDone = QStringList{QStringLiteral("Удалено 300 объектов.")};
    return write;
}

qint64 SettlementsLeft(const QString& path) {
    db::Connection project(path, db::OpenMode::ReadOnly);
    return project.scalar(QStringLiteral("SELECT COUNT(*) FROM Posels")).toLongLong();
}

// The settlements tab's delete-all of every settlement listed, 40 more of the first municipality
// beside the project's; it looks at the user's input twice a settlement and compacts the project
// after it has said what it did.
PumpedWrite DeleteAllSettlements() {
    {
        db::Connection project(TDatabaseModule::DatabasePath());
        project.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)"
                                    " INSERT INTO Posels (MOsID, KLADR)"
                                    " SELECT (SELECT MIN(ID) FROM MOs), printf('76001000%03d00', 100 + i) FROM n;"));
    }
    frmPosels->ReloadData(false);
    ShowForm(WndMain, BuildingForm::Posels);
    const qint64 total = SettlementsLeft(TDatabaseModule::DatabasePath());
    PumpedWrite write;
    write.start = [] {
        QTimer::singleShot(0, frmDeletePoselsQuestion, [] {
            frmDeletePoselsQuestion->rbDelAll->click();
            frmDeletePoselsQuestion->accept();
        });
        frmPosels->tbDeleteAll->click();
    };
    write.ready = [] { return frmProgress->pb->value() >= 10; };
    write.done = [total](const QString& path) { return total - SettlementsLeft(path); };
    write.total = total;
    write.tells = [](qint64 settlements) { return QStringLiteral("Удалено %1 населенных пунктов.").arg(settlements); };
    return write;
}

} // namespace

class TestBuildingRunningWrite : public QObject {
    Q_OBJECT

    ProgramRun m_run;
    QString m_other; // another project, a copy of the one open

private Q_SLOTS:
    void initTestCase() {
        STEP(StartBuildingProgram(m_run, QStringLiteral("Объекты"),
                                  [](db::Connection& project) { AddSampleRegionRates(project); }));
        m_other = m_run.tmp.filePath(QStringLiteral("Другой.oks"));
        db::Connection(dm->DatabasePath(), db::OpenMode::ReadOnly).vacuumInto(m_other);
    }

    void cleanupTestCase() { EndBuildingProgram(m_run); }

    void noCommandClosesTheProjectUnderTheDeleteAll_data() { AddClosingCommandRows(); }
    void noCommandClosesTheProjectUnderTheDeleteAll() {
        QFETCH(int, command);
        CheckClosingInsideAWrite(m_run, WndMain, *dm, ClosingCommand(command), m_other, kAdmin, DeleteAllObjects());
    }

    // The settlements' delete-all compacts the project once it has said what it did: not while
    // the exit waits.
    void exitStopsTheDeleteAllOfSettlementsBeforeItsCompaction() {
        CheckClosingInsideAWrite(m_run, WndMain, *dm, ClosingCommand::Exit, m_other, kAdmin, DeleteAllSettlements());
    }
};

QTEST_MAIN(TestBuildingRunningWrite)
#include "tst_building_running_write.moc"
