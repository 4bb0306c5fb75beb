#include "common/db/Connection.h"
#include "common/dialogs/ThreadCompact.h"
#include "common/ui/formProgress.h"

#include "tests/fixtures/ByteBudgetVfs.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The compaction worker writes a copy that takes the database's place only when it is a sound
// project database: a copy that is not one is reported as a failure, and a failure is never taken
// for the user's stop.
class TestThreadCompact : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;

    // Runs the worker from source to target and returns its error text (empty: success).
    QString Compact(const QString& source, const QString& target) {
        const std::unique_ptr<TThreadCompact> worker(NewWorker<TThreadCompact>());
        worker->SetDatabasePath(source);
        worker->Target = target;
        worker->start();
        worker->wait();
        return worker->ErrorText();
    }

    QString MakeDatabase(const QString& name, const QString& table) {
        const QString path = m_folder.filePath(name);
        db::Connection connection(path, db::OpenMode::Create);
        connection.exec(QStringLiteral("CREATE TABLE ") + table + QStringLiteral("(x); INSERT INTO ") +
                        table + QStringLiteral(" VALUES (7);"));
        return path;
    }

private Q_SLOTS:
    // Without a limit the volume layer changes nothing.
    void initTestCase() { ByteBudgetVfs::Install(); }

    void projectDatabaseIsCopiedWhole() {
        const QString source = MakeDatabase(QStringLiteral("project.oks"), QStringLiteral("ProjectData"));
        const QString target = m_folder.filePath(QStringLiteral("project.oks.~tmp"));
        QCOMPARE(Compact(source, target), QString());
        db::Connection copy(target, db::OpenMode::ReadOnly);
        QCOMPARE(copy.scalar(QStringLiteral("SELECT x FROM ProjectData")).toInt(), 7);
    }

    void copyThatIsNoProjectDatabaseFails() {
        const QString source = MakeDatabase(QStringLiteral("other.oks"), QStringLiteral("Other"));
        const QString target = m_folder.filePath(QStringLiteral("other.oks.~tmp"));
        const QString error = Compact(source, target);
        // The source opens and copies; the check of the copy refuses it.
        QVERIFY2(error.contains(QStringLiteral("ProjectData")) && error.contains(QStringLiteral(".~tmp")),
                 qPrintable(error));
    }

    // A copy that fails (here on a full volume) is a failure to report, also when the stop was
    // asked for while it ran: only the stop's own interruption of the copy is a stop.
    void failureWhileStoppingIsNoStop() {
        const QString source = MakeDatabase(QStringLiteral("full.oks"), QStringLiteral("ProjectData"));
        const QString target = m_folder.filePath(QStringLiteral("full.oks.~tmp"));
        TfrmProgress dialog;
        const std::unique_ptr<TThreadCompact> worker(NewWorker<TThreadCompact>());
        worker->SetDatabasePath(source);
        worker->Target = target;
        worker->SetProgressDialog(&dialog);
        dialog.Cancelled = true; // the stop button, pressed before the copy could notice
        ByteBudgetVfs::Limit(m_folder.path(), 0);
        const auto unlimit = qScopeGuard([] { ByteBudgetVfs::Unlimit(); });
        worker->start();
        worker->wait();
        QVERIFY(!worker->WasCancelled());
        QVERIFY2(worker->ErrorText().startsWith(QStringLiteral("Недостаточно места на диске")),
                 qPrintable(worker->ErrorText()));
    }
};

QTEST_MAIN(TestThreadCompact)
#include "tst_thread_compact.moc"
