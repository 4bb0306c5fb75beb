// The building program's delete-all of objects, after its real start-up and the real opening of a
// project: no command closes or reopens the project under the delete-all of 300 objects and the
// window does not close, whoever asks; the progress window's stop ends it early, it says how many
// objects it deleted, and the window closes once it has ended.
#include "building/DataMode.h"
#include "building/WindowMain.h"
#include "building/formBuildings.h"
#include "common/db/Connection.h"

#include "tests/building/BuildingProgramRun.h"
#include "tests/building/RatesFixture.h"
#include "tests/ui/ClosingUnderAWrite.h"

#include <QTest>
#include <QToolButton>

namespace {

constexpr qint64 kObjects = 300;
const Pair kAdmin{QStringLiteral("admin"), QStringLiteral("secret")};

qint64 ObjectsLeft(const QString& path) {
    db::Connection project(path, db::OpenMode::ReadOnly);
    return project.scalar(QStringLiteral("SELECT COUNT(*) FROM Buildings")).toLongLong();
}

// The objects tab's delete-all, answered yes, over 300 objects of one settlement; it looks at the
// user's input after every 10 objects and commits every 100. After the user's stop it says how many
// it deleted by the program's own rule of counted words.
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
    write.tells = [](qint64 objects) { return DeletedObjectsText(objects); };
    write.toldWhenDone = QStringList{QStringLiteral("Удалено 300 объектов.")};
    return write;
}

} // namespace

class TestBuildingRunningWrite : public QObject {
    Q_OBJECT

    ProgramRun m_run;
    QString m_project; // the project the program made and opened
    QString m_other;   // another project, a copy of it

private Q_SLOTS:
    void initTestCase() {
        STEP(StartBuildingProgram(m_run, QStringLiteral("Объекты"),
                                  [](db::Connection& project) { AddSampleRegionRates(project); }));
        m_project = TDatabaseModule::DatabasePath();
        m_other = m_run.tmp.filePath(QStringLiteral("Другой.oks"));
        db::Connection(m_project, db::OpenMode::ReadOnly).vacuumInto(m_other);
    }

    void cleanupTestCase() { EndBuildingProgram(m_run); }

    void noCommandClosesTheProjectUnderTheDeleteAll_data() { AddClosingCommandRows(); }
    void noCommandClosesTheProjectUnderTheDeleteAll() {
        QFETCH(int, command);
        CheckClosingInsideAWrite(m_run, WndMain, *dm, ClosingCommand(command), m_project, m_other, kAdmin,
                                 DeleteAllObjects);
    }

    // The window refused its close stays until the user stops the delete-all.
    void windowClosesOnceTheUserStopsTheDeleteAll() {
        CheckClosingInsideAWrite(m_run, WndMain, *dm, ClosingCommand::WindowClose, m_project, m_other, kAdmin,
                                 DeleteAllObjects, true);
    }
};

QTEST_MAIN(TestBuildingRunningWrite)
#include "tst_building_running_write.moc"
