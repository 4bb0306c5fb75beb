// The land program's duplicate marks and their removal, after its real start-up and the real
// opening of a project with 300 groups of plots sharing a number: no command closes or reopens the
// project under them, and the exit stops them, says how many groups they did and closes the window
// once they have.
#include "common/db/Connection.h"
#include "land/DataMode.h"
#include "land/WndMain.h"
#include "land/formParcels.h"

#include "tests/land_app/LandProgramRun.h"
#include "tests/land_tabs/LandTabFixture.h"
#include "tests/ui/ClosingUnderAWrite.h"

#include <QAction>
#include <QTest>

namespace {

constexpr qint64 kGroups = 300;
const Pair kAdmin{QStringLiteral("a"), QString()};

// The plots from 1000 on, two to a number.
const char* const kGroupsSql = "WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 1599)"
                               " INSERT INTO Parcels (ID, CadastralNo, CadastralNo2, PoselsID)"
                               " SELECT i, '76:09:0000001:' || (i / 2), '76:09:0000001:' || (i / 2), 1 FROM n;";

// The groups whose plots both carry the mark (or both lack it), as the file holds them.
qint64 GroupsMarked(const QString& path, bool marked) {
    db::Connection project(path, db::OpenMode::ReadOnly);
    return project
               .scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels WHERE ID >= 1000 AND CadastralNo ") +
                       (marked ? QStringLiteral("LIKE '%-'") : QStringLiteral("NOT LIKE '%-'")))
               .toLongLong() /
           2;
}

// The marks (or their removal) from the plots tab's menu, every group as yet the other way.
PumpedWrite DuplicateMarks(bool mark) {
    {
        db::Connection project(TDatabaseModule::DatabasePath());
        project.execute(QStringLiteral("UPDATE Parcels SET CadastralNo = rtrim(CadastralNo, '-') || ? WHERE ID >= 1000"),
                        {mark ? QStringLiteral("") : QStringLiteral("-")});
    }
    frmParcels->ReloadData(true);
    ShowForm(WndMain, LandForm::Parcels);
    PumpedWrite write;
    write.start = [mark] { (mark ? frmParcels->mSetDouble : frmParcels->mClearDouble)->trigger(); };
    write.done = [mark](const QString& path) { return GroupsMarked(path, mark); };
    write.total = kGroups;
    write.tells = [mark](qint64 groups) {
        return mark ? QStringLiteral("Помечено %1 групп дубликатов.").arg(groups)
                    : QStringLiteral("Снята пометка с %1 групп дубликатов.").arg(groups);
    };
    return write;
}

} // namespace

class TestLandRunningWrite : public QObject {
    Q_OBJECT

    ProgramRun m_run;
    QString m_other; // another project, a copy of the one open

private Q_SLOTS:
    void initTestCase() {
        STEP(StartLandProgram(m_run, QStringLiteral("Дубликаты"), [](db::Connection& project) {
            project.exec(QString::fromUtf8(kLandTabFixtureSql) + QString::fromUtf8(kGroupsSql));
        }));
        m_other = m_run.tmp.filePath(QStringLiteral("Другой.mds"));
        db::Connection(dm->DatabasePath(), db::OpenMode::ReadOnly).vacuumInto(m_other);
    }

    void cleanupTestCase() { EndLandProgram(m_run); }

    void noCommandClosesTheProjectUnderTheMarks_data() { AddClosingCommandRows(); }
    void noCommandClosesTheProjectUnderTheMarks() {
        QFETCH(int, command);
        CheckClosingInsideAWrite(m_run, WndMain, *dm, ClosingCommand(command), m_other, kAdmin, DuplicateMarks(true));
    }

    void exitStopsTheRemovalOfTheMarks() {
        CheckClosingInsideAWrite(m_run, WndMain, *dm, ClosingCommand::Exit, m_other, kAdmin, DuplicateMarks(false));
    }
};

QTEST_MAIN(TestLandRunningWrite)
#include "tst_land_running_write.moc"
