// The land program's duplicate marks and their removal, after its real start-up and the real
// opening of a project with 300 groups of plots sharing a number: no command closes or reopens the
// project under them and the window does not close, whoever asks; the progress window's stop ends
// them early, and the window closes once they have ended.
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

// The marks (or their removal) from the plots tab's menu, every group as yet the other way. On the
// user's stop they say nothing: the groups renamed before it stay so.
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
    write.tells = [](qint64) { return QString(); };
    return write;
}

} // namespace

class TestLandRunningWrite : public QObject {
    Q_OBJECT

    ProgramRun m_run;
    QString m_project; // the project the program made and opened
    QString m_other;   // another project, a copy of it

private Q_SLOTS:
    void initTestCase() {
        STEP(StartLandProgram(m_run, QStringLiteral("Дубликаты"), [](db::Connection& project) {
            project.exec(QString::fromUtf8(kLandTabFixtureSql) + QString::fromUtf8(kGroupsSql));
        }));
        m_project = TDatabaseModule::DatabasePath();
        m_other = m_run.tmp.filePath(QStringLiteral("Другой.mds"));
        db::Connection(m_project, db::OpenMode::ReadOnly).vacuumInto(m_other);
    }

    void cleanupTestCase() { EndLandProgram(m_run); }

    void noCommandClosesTheProjectUnderTheMarks_data() { AddClosingCommandRows(); }
    void noCommandClosesTheProjectUnderTheMarks() {
        QFETCH(int, command);
        CheckClosingInsideAWrite(m_run, WndMain, *dm, ClosingCommand(command), m_project, m_other, kAdmin,
                                 [] { return DuplicateMarks(true); });
    }

    // The window refused its close stays until the user stops the removal of the marks.
    void windowClosesOnceTheUserStopsTheRemovalOfTheMarks() {
        CheckClosingInsideAWrite(m_run, WndMain, *dm, ClosingCommand::WindowClose, m_project, m_other, kAdmin,
                                 [] { return DuplicateMarks(false); }, true);
    }
};

QTEST_MAIN(TestLandRunningWrite)
#include "tst_land_running_write.moc"
