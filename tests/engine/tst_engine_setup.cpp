// The database engine is set up the same way in a program and in its benchmarks: each start-up
// path, run first in a fresh process, finds every engine setting taken, and in effect.
//   tst_engine_setup_land programStart | benchmarkStart   (one path a process: see CMakeLists.txt)
#include "common/db/Connection.h"
#include "common/db/Engine.h"
#include "common/dialogs/DatabaseSession.h"

#ifdef BUILDING_PROGRAM
#include "bench/BuildingProgram.h"
#include "building/StartUp.h"
#define TEMPLATE_DB BUILDING_TEMPLATE_DB
#else
#include "bench/LandProgram.h"
#include "land/StartUp.h"
#define TEMPLATE_DB LAND_TEMPLATE_DB
#endif

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

namespace {

bool CreateProgram(const QString& folder) {
#ifdef BUILDING_PROGRAM
    return CreateBuildingProgram(folder);
#else
    return CreateLandProgram(folder);
#endif
}

void DestroyProgram() {
#ifdef BUILDING_PROGRAM
    DestroyBuildingProgram();
#else
    DestroyLandProgram();
#endif
}

bool StartBenchmarkProgram(const QString& path, const QDir& folder) {
#ifdef BUILDING_PROGRAM
    return bench::StartBuildingProgram(path, folder, [] {});
#else
    return bench::StartLandProgram(path, folder, [] {});
#endif
}

} // namespace

class TestEngineSetUp : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString ProjectCopy() {
        const QString path = m_dir.filePath(QStringLiteral("project.db"));
        if (!QFile::exists(path)) QFile::copy(QStringLiteral(TEMPLATE_DB), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    // Every setting was taken, and the one that can be seen from outside is in effect: with no
    // count of the memory in use, the engine counts none while connections are open.
    static void VerifySetUp() {
        const std::vector<db::EngineSetting>& record = db::SetUpEngine();
        QVERIFY(!record.empty());
        for (const db::EngineSetting& setting : record)
            QVERIFY2(setting.rc == SQLITE_OK,
                     qPrintable(QStringLiteral("%1 refused: %2").arg(QLatin1String(setting.name)).arg(setting.rc)));
        QVERIFY(db::EngineSetUpTaken());
        sqlite3_int64 used = -1;
        sqlite3_int64 highest = -1;
        QCOMPARE(sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &used, &highest, 0), SQLITE_OK);
        QCOMPARE(used, 0);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        SetProgramSettingsFile(m_dir.filePath(QStringLiteral("settings.ini")));
    }

    // As the program's main starts it: the modules, the classifier, then a project opened.
    void programStart() {
        const QString folder = m_dir.filePath(QStringLiteral("program"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(QStringLiteral(TEMPLATE_DB), folder + QStringLiteral("/Base.mdb")));
        QVERIFY(QFile::copy(QStringLiteral(KLADR_SAMPLE_DB), folder + QStringLiteral("/KLADR.mdb")));
        QVERIFY(CreateProgram(folder));
        QVERIFY(db::IsOpenDatabaseFile(folder + QStringLiteral("/KLADR.mdb")));
        db::Connection project(ProjectCopy());
        VerifySetUp();
        project.close();
        DestroyProgram();
    }

    // As the benchmarks of the tabs start it (the list imports' benchmarks open a connection
    // first, which sets the engine up through the same routine).
    void benchmarkStart() {
        QVERIFY(StartBenchmarkProgram(ProjectCopy(), QDir(m_dir.path())));
        VerifySetUp();
    }
};

QTEST_MAIN(TestEngineSetUp)
#include "tst_engine_setup.moc"
