#include "common/db/Connection.h"
#include "common/dialogs/ThreadCompact.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The compaction worker writes a copy that takes the database's place only when it is a sound
// project database: a copy that is not one is reported as a failure.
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
};

QTEST_MAIN(TestThreadCompact)
#include "tst_thread_compact.moc"
