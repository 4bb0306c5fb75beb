// What a database file allows before it is opened, the opening that never changes a file it
// refuses, copies that keep the original's permissions, and the lock that keeps a database to one
// running instance.
#include "common/db/Connection.h"
#include "common/db/DatabaseFile.h"
#include "common/db/InstanceLock.h"
#include "common/db/Platform.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "tests/fixtures/ByteBudgetFiles.h"

#include <QCryptographicHash>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <optional>
#include <thread>
#include <vector>
#if defined(__linux__)
#include <sched.h>
#endif
#include <sqlite3.h>

using namespace db;

namespace {

QByteArray Digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Runs the lock holder on a database: the second instance of the tests.
class SecondInstance {
public:
    // `how` "starting": one that has made and locked its lock file and not yet written it.
    explicit SecondInstance(const QString& databasePath, const QString& how = {}) {
        m_process.start(QStringLiteral(LOCK_HOLDER), how.isEmpty() ? QStringList{databasePath}
                                                                   : QStringList{databasePath, how});
    }
    ~SecondInstance() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) m_process.kill();
        m_process.waitForFinished();
    }
    // Its first answer: "locked" or "refused <code>".
    QString answer() {
        if (!m_process.waitForReadyRead(10000)) return QString();
        return QString::fromLatin1(m_process.readLine()).trimmed();
    }
    // Ends it as a crash would: the lock file stays behind.
    void crash() {
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

} // namespace

class TestDatabaseFiles : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_database; // a project-like database, closed
    int m_case = 0;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // What ReplaceKeepingBackup throws, which it must.
    static SqlError ReplacementFailure(const QString& database, const QString& replacement,
                                       const QString& backup) {
        try {
            ReplaceKeepingBackup(database, replacement, backup);
        } catch (const SqlError& e) {
            return e;
        }
        QTest::qFail("the replacement went through", __FILE__, __LINE__);
        return SqlError(-1, QString());
    }

private Q_SLOTS:
    void init() {
        m_database = path(QStringLiteral("case%1.mds").arg(++m_case));
        Connection connection(m_database, OpenMode::Create);
        connection.exec(QStringLiteral("CREATE TABLE ProjectData(ID INTEGER PRIMARY KEY, sAdmPass TEXT);"
                                       "INSERT INTO ProjectData(sAdmPass) VALUES ('hash');"));
    }
    void cleanup() { SetWritableTest({}); }

    void checkTellsHowAFileOpens_data() {
        QTest::addColumn<QString>("name");        // "": the test's database
        QTest::addColumn<QString>("notWritable"); // "", "file" or "folder"
        QTest::addColumn<int>("error");           // 0: it opens
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("writable") << ""
                                  << "" << 0 << false;
        QTest::newRow("file the user may not write") << ""
                                                     << "file" << 0 << true;
        QTest::newRow("folder that cannot keep -wal and -shm")
            << ""
            << "folder" << SQLITE_READONLY_DIRECTORY << false;
        QTest::newRow("missing") << "none.mds"
                                 << "" << SQLITE_CANTOPEN << false;
        QTest::newRow("a folder") << "folder.mds"
                                  << "" << SQLITE_CANTOPEN << false;
        QTest::newRow("empty") << "empty.mds"
                               << "" << SQLITE_NOTADB << false;
    }
    void checkTellsHowAFileOpens() {
        QFETCH(QString, name);
        QFETCH(QString, notWritable);
        QFETCH(int, error);
        QFETCH(bool, readOnly);
        QDir(m_dir.path()).mkpath(QStringLiteral("folder.mds"));
        WriteFile(path(QStringLiteral("empty.mds")), {});
        const QFileInfo file(name.isEmpty() ? m_database : path(name));
        // The message names the folder when the folder is the cause, else the file.
        const QString named =
            notWritable == QLatin1String("folder") ? file.absolutePath() : file.absoluteFilePath();
        const QString refused = notWritable.isEmpty() ? QString() : named;
        SetWritableTest([refused](const QString& p) { return QFileInfo(p).absoluteFilePath() != refused; });
        try {
            const FileAccess access = CheckDatabaseFile(file.filePath());
            QCOMPARE(error, 0);
            QCOMPARE(access == FileAccess::ReadOnly, readOnly);
        } catch (const SqlError& e) {
            QCOMPARE(e.code(), error);
            QVERIFY2(e.message().contains(QDir::toNativeSeparators(named)), qPrintable(e.message()));
        }
    }

    void refusedFileIsLeftAsItWas_data() {
        QTest::addColumn<QByteArray>("content"); // empty: a database without the table
        QTest::newRow("empty file") << QByteArray("");
        QTest::newRow("text") << QByteArray("not a database, only text long enough to be read as one");
        QTest::newRow("database of another kind") << QByteArray();
    }
    void refusedFileIsLeftAsItWas() {
        QFETCH(QByteArray, content);
        const QString file = path(QStringLiteral("other.db"));
        QFile::remove(file);
        if (content.isNull()) {
            // A rollback-journal database: switching it to WAL would rewrite its header.
            sqlite3* handle = nullptr;
            QCOMPARE(sqlite3_open(file.toUtf8().constData(), &handle), SQLITE_OK);
            QCOMPARE(sqlite3_exec(handle, "CREATE TABLE Other(x)", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(handle);
        } else {
            WriteFile(file, content);
        }
        const QByteArray before = Digest(file);
        Connection connection;
        try {
            connection.open(file, OpenMode::ReadWrite, QStringLiteral("ProjectData"));
            QFAIL("a file without the project table was opened");
        } catch (const SqlError& e) {
            QCOMPARE(e.code() & 0xff, SQLITE_NOTADB);
        }
        QVERIFY(!connection.isOpen());
        QCOMPARE(Digest(file), before);
        QVERIFY(!QFileInfo::exists(file + QStringLiteral("-wal")));
    }

    void copyKeepsTheOriginalsPermissions_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("owner only") << 0600;
        QTest::newRow("group reads") << 0640;
        QTest::newRow("everyone reads") << 0644;
    }
    void copyKeepsTheOriginalsPermissions() {
        QFETCH(int, mode);
        const auto permissions = [](int bits) {
            QFileDevice::Permissions p;
            if (bits & 0400) p |= QFileDevice::ReadOwner;
            if (bits & 0200) p |= QFileDevice::WriteOwner;
            if (bits & 0040) p |= QFileDevice::ReadGroup;
            if (bits & 0004) p |= QFileDevice::ReadOther;
            return p;
        };
        QVERIFY(QFile::setPermissions(m_database, permissions(mode)));
        const QString copy = path(QStringLiteral("copy%1.mds").arg(mode, 0, 8));
        Connection connection(m_database);
        connection.vacuumInto(copy);
        const QFileDevice::Permissions modeBits =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(QFile::permissions(copy) & modeBits, permissions(mode));
        Connection reopened(copy, OpenMode::ReadOnly);
        QCOMPARE(reopened.scalar(QStringLiteral("SELECT sAdmPass FROM ProjectData")).toString(),
                 QStringLiteral("hash"));
    }

    void secondInstanceIsRefusedAndACrashedOneTakenOver() {
        InstanceLock lock;
        lock.acquire(m_database);
        QVERIFY(QFileInfo::exists(InstanceLock::LockFilePath(m_database)));
        {
            SecondInstance second(m_database);
            QCOMPARE(second.answer(), QStringLiteral("refused %1").arg(SQLITE_BUSY));
        }
        lock.release();
        QVERIFY(!QFileInfo::exists(InstanceLock::LockFilePath(m_database)));

        SecondInstance holder(m_database);
        QCOMPARE(holder.answer(), QStringLiteral("locked"));
        // An instance may keep its database for days: the age of its lock never frees it.
        {
            QFile lockFile(InstanceLock::LockFilePath(m_database));
            QVERIFY(lockFile.open(QIODevice::ReadWrite));
            QVERIFY(lockFile.setFileTime(QDateTime::currentDateTime().addDays(-2),
                                         QFileDevice::FileModificationTime));
        }
        try {
            lock.acquire(m_database);
            QFAIL("the file of a running instance was taken");
        } catch (const SqlError& e) {
            QCOMPARE(e.code(), SQLITE_BUSY);
            QVERIFY2(e.message().contains(QStringLiteral("другой копии программы")), qPrintable(e.message()));
        }
        QVERIFY(!lock.isHeld());

        holder.crash();
        QVERIFY(QFileInfo::exists(InstanceLock::LockFilePath(m_database)));
        lock.acquire(m_database);
        QVERIFY(lock.holds(m_database));
    }

    // On a full disk the lock of an instance that ended without its own exit (a crash, a power
    // cut) is cleared without writing first, and the file taken: the block it gave back holds the
    // new lock. A running instance is still named; with no room at all the refusal says the disk
    // is full, never naming a process.
    void lockOnAFullDisk() {
        InstanceLock lock;
        {
            SecondInstance crashed(m_database);
            QCOMPARE(crashed.answer(), QStringLiteral("locked"));
            crashed.crash();
        }
        QVERIFY(QFileInfo::exists(InstanceLock::LockFilePath(m_database)));
        {
            const ByteBudgetFiles::Scope full(m_dir.path(), 0);
            lock.acquire(m_database);
            QVERIFY(lock.holds(m_database));
            qint64 pid = 0;
            QVERIFY(QLockFile(InstanceLock::LockFilePath(m_database)).getLockInfo(&pid, nullptr, nullptr));
            QCOMPARE(pid, QCoreApplication::applicationPid());
        }
        lock.release();

        SecondInstance running(m_database);
        QCOMPARE(running.answer(), QStringLiteral("locked"));
        {
            const ByteBudgetFiles::Scope full(m_dir.path(), 0);
            try {
                lock.acquire(m_database);
                QFAIL("the file of a running instance was taken");
            } catch (const SqlError& e) {
                QCOMPARE(e.code(), SQLITE_BUSY);
            }
        }
        running.crash();
        QVERIFY(QFile::remove(InstanceLock::LockFilePath(m_database)));
        const ByteBudgetFiles::Scope full(m_dir.path(), 0);
        try {
            lock.acquire(m_database);
            QFAIL("a lock was made on a full disk");
        } catch (const SqlError& e) {
            QCOMPARE(e.code(), SQLITE_FULL);
            QCOMPARE(e.message(), QStringLiteral("Не удалось создать файл блокировки %1.")
                                      .arg(QDir::toNativeSeparators(InstanceLock::LockFilePath(m_database))));
        }
        QVERIFY(!QFileInfo::exists(InstanceLock::LockFilePath(m_database)));
    }

    // A lock file that nobody holds locked is cleared when the holder it names is known to be gone
    // (a process of this computer that no longer runs, or runs another program, or one from before
    // the system last started), or when it names none (empty or half written) and has not changed
    // for longer than a start takes. A file whose holder runs (though the file is not locked as a
    // holder keeps it), one of another computer, a new one naming none, and one a starting holder
    // has locked stay, and the instance is refused as busy; when the file names no holder the
    // refusal says which file to remove. The same on a disk with room, where QLockFile's own stale
    // test could clear first, and on a full one, where it cannot. Clearing an empty file on a full
    // disk gives back no room for the new lock: the refusal says the disk is full.
    void lockIsClearedOnlyWhenItsHolderIsGone_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("ageSeconds");   // how long ago the file last changed
        QTest::addColumn<bool>("startLocked"); // a starting holder has locked it
        QTest::addColumn<bool>("fullDisk");
        QTest::addColumn<QString>("outcome"); // "taken", "kept" or "cleared" (no room left for the lock)
        QProcess ended;
        ended.start(QStringLiteral(LOCK_HOLDER), {});
        QVERIFY(ended.waitForStarted());
        const QString endedPid = QString::number(ended.processId());
        QVERIFY(ended.waitForFinished());
        const QString host = QSysInfo::machineHostName();
        const QString ids = QString::fromUtf8(QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId());
        const QString self = QString::number(QCoreApplication::applicationPid()) + u'\n' +
                             QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        const auto lines = [&](const QString& process, const QString& rest) {
            return process + u'\n' + rest + u'\n';
        };
        struct Named {
            const char* name;
            QString content;
            bool gone;
        };
        std::vector<Named> named{
            {"a holder that crashed", lines(endedPid + "\nlock_holder", host + u'\n' + ids), true},
            {"its id now runs another program",
             lines(QString::number(QCoreApplication::applicationPid()) + "\nlock_holder", host + u'\n' + ids), true},
            {"a holder that runs", lines(self, host + u'\n' + ids), false},
            {"a holder of another computer", lines(endedPid + "\nlock_holder", "another-computer\n\n"), false},
        };
        if (!QSysInfo::bootUniqueId().isEmpty()) // the system tells its start apart
            named.push_back({"a holder from before the system started",
                             lines(self, host + u'\n' + QString::fromUtf8(QSysInfo::machineUniqueId()) +
                                             "\nanother start"),
                             true});
        // What a start that died left, each time with a process that no longer runs.
        const std::vector<std::pair<const char*, QString>> unnamed{
            {"nothing written", QString()},
            {"its first line cut", endedPid},
            {"its first line only", endedPid + u'\n'},
            {"its program cut", endedPid + "\nlock_hol"},
            {"its computer cut", endedPid + "\nlock_holder\n" + host.left(host.size() / 2)},
        };
        constexpr int kOld = 60, kDays = 2 * 24 * 3600;
        for (const bool full : {false, true}) {
            const QString disk = full ? QStringLiteral(", full disk") : QString();
            const auto row = [&](const QString& name) -> QTestData& { return QTest::newRow(qPrintable(name + disk)); };
            // An instance may keep its database for days: the age of a named holder's file never counts.
            for (const Named& holder : named)
                row(QString::fromLatin1(holder.name)) << holder.content << kDays << false << full
                                                      << (holder.gone ? "taken" : "kept");
            for (const auto& [name, content] : unnamed) {
                const QString kind = QString::fromLatin1(name);
                row(kind + ", new") << content << 0 << false << full << "kept";
                // An empty file gives back no room on a full disk.
                row(kind + ", old") << content << kOld << false << full
                                    << (full && content.isEmpty() ? "cleared" : "taken");
            }
            row(QStringLiteral("nothing written, old, locked by its starting holder"))
                << QString() << kOld << true << full << "kept";
            row(QStringLiteral("its program cut, old, locked by its starting holder"))
                << endedPid + "\nlock_hol" << kOld << true << full << "kept";
        }
    }
    void lockIsClearedOnlyWhenItsHolderIsGone() {
        QFETCH(QString, content);
        QFETCH(int, ageSeconds);
        QFETCH(bool, startLocked);
        QFETCH(bool, fullDisk);
        QFETCH(QString, outcome);
        const QString lockPath = InstanceLock::LockFilePath(m_database);
        WriteFile(lockPath, content.toUtf8());
        if (ageSeconds > 0) {
            QFile lockFile(lockPath);
            QVERIFY(lockFile.open(QIODevice::ReadWrite));
            QVERIFY(lockFile.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                                         QFileDevice::FileModificationTime));
        }
        std::optional<SecondInstance> starting;
        if (startLocked) {
            starting.emplace(m_database, QStringLiteral("starting"));
            QCOMPARE(starting->answer(), QStringLiteral("locked"));
        }
        InstanceLock lock;
        std::optional<ByteBudgetFiles::Scope> full;
        if (fullDisk) full.emplace(m_dir.path(), 0);
        try {
            lock.acquire(m_database);
            full.reset();
            QVERIFY2(outcome == QLatin1String("taken"), "the lock file was taken");
            qint64 pid = 0;
            QVERIFY(QLockFile(lockPath).getLockInfo(&pid, nullptr, nullptr));
            QCOMPARE(pid, QCoreApplication::applicationPid());
        } catch (const SqlError& e) {
            full.reset();
            if (outcome == QLatin1String("cleared")) {
                QCOMPARE(e.code(), SQLITE_FULL);
                QVERIFY(!QFileInfo::exists(lockPath));
                return;
            }
            QVERIFY2(outcome == QLatin1String("kept"), qPrintable(e.message()));
            QCOMPARE(e.code(), SQLITE_BUSY);
            QFile file(lockPath);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), content.toUtf8());
            const QString database = QDir::toNativeSeparators(m_database);
            if (content.count(u'\n') >= 3) {
                QVERIFY2(e.message().startsWith(QStringLiteral("Файл %1 открыт в другой копии программы (").arg(database)),
                         qPrintable(e.message()));
            } else {
                QCOMPARE(e.message(),
                         QStringLiteral("Файл %1 открывается другой копией программы, или ее запуск был прерван: файл "
                                        "блокировки %2 не называет копию программы. Если файл не открыт ни в одной "
                                        "копии программы ни на одном компьютере, повторите попытку через 10 с или "
                                        "удалите файл блокировки.")
                             .arg(database, QDir::toNativeSeparators(lockPath)));
            }
        }
    }

    // Instances started at once, each taking and releasing the lock over and over, never hold the
    // file together: a lock another is still taking is never cleared under it, and the lock a
    // crashed holder left at the start is cleared by the one that takes the file, not under it.
    void racingInstancesNeverHoldTheFileTogether() {
        {
            SecondInstance crashed(m_database);
            QCOMPARE(crashed.answer(), QStringLiteral("locked"));
            crashed.crash();
        }
        const QString log = path(QStringLiteral("holds%1.log").arg(m_case));
        std::vector<std::unique_ptr<QProcess>> racers;
        for (int racer = 0; racer < 4; ++racer) {
            racers.push_back(std::make_unique<QProcess>());
            racers.back()->start(QStringLiteral(LOCK_RACER), {m_database, log, QStringLiteral("2000")});
        }
        for (const auto& racer : racers) {
            QVERIFY(racer->waitForFinished(60000));
            QCOMPARE(racer->exitCode(), 0);
        }
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray holder; // the racer whose "+" came last, until its "-"
        int holds = 0, together = 0;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.startsWith('+')) {
                ++holds;
                if (!holder.isEmpty()) ++together;
                holder = line.mid(1);
            } else if (line.startsWith('-') && line.mid(1) == holder) {
                holder.clear();
            }
        }
        QVERIFY(holds > 0);
        QVERIFY2(together == 0, qPrintable(QStringLiteral("%1 of %2 holds taken while another held the file")
                                               .arg(together)
                                               .arg(holds)));
    }

    // A link to the file, or a linked folder on the way to it, names the same database: a second
    // instance that opens it under that name is refused too.
    void secondInstanceIsRefusedUnderEveryNameOfTheFile() {
        const QString linkedFile = path(QStringLiteral("link%1.mds").arg(m_case));
        const QString linkedFolder = path(QStringLiteral("folder%1").arg(m_case));
        QVERIFY(QFile::link(m_database, linkedFile));
        QVERIFY(QFile::link(m_dir.path(), linkedFolder));
        const QString throughFolder = linkedFolder + u'/' + QFileInfo(m_database).fileName();
        InstanceLock lock;
        lock.acquire(m_database);
        for (const QString& name : {linkedFile, throughFolder}) {
            SecondInstance second(name);
            QCOMPARE(second.answer(), QStringLiteral("refused %1").arg(SQLITE_BUSY));
        }
        lock.release();
        SecondInstance holder(linkedFile);
        QCOMPARE(holder.answer(), QStringLiteral("locked"));
        QVERIFY_THROWS_EXCEPTION(SqlError, lock.acquire(m_database));
    }

    // An open database is known under every name of its file, its engine's files too; a copy is
    // another file.
    void openDatabaseIsKnownUnderEveryName() {
        const QString hardLink = path(QStringLiteral("hard%1.mds").arg(m_case));
        const QString symbolicLink = path(QStringLiteral("symbolic%1.mds").arg(m_case));
        const QString copy = path(QStringLiteral("copy%1.mds").arg(m_case));
        QVERIFY(CreateHardLink(m_database, hardLink));
        QVERIFY(QFile::link(m_database, symbolicLink));
        QVERIFY(QFile::copy(m_database, copy));
        QVERIFY(!IsOpenDatabaseFile(hardLink));
        Connection connection(m_database);
        const QString walLink = path(QStringLiteral("wal%1.xml").arg(m_case));
        QVERIFY(CreateHardLink(m_database + QStringLiteral("-wal"), walLink));
        for (const QString& name : {m_database, hardLink, symbolicLink, hardLink + QStringLiteral("-wal"), walLink})
            QVERIFY2(IsOpenDatabaseFile(name), qPrintable(name));
        QVERIFY(!IsOpenDatabaseFile(copy));
        QCOMPARE(IdentityOfFile(hardLink)->links, quint64(2));
        QVERIFY_THROWS_EXCEPTION(SqlError, CheckSingleName(hardLink));
        CheckSingleName(copy);
    }

    // A connection closed while a statement prepared on it is alive keeps its file open in the
    // engine until the statement goes; the file counts as open until then, and the swap of a
    // compaction refuses it meanwhile.
    void statementOutlivingItsConnectionKeepsTheFileOpen() {
        const QString replacement = m_database + kTemporaryFileSuffix;
        QVERIFY(QFile::copy(m_database, replacement));
        const QString backup = path(QStringLiteral("case%1.~mds").arg(m_case));
        std::optional<Statement> pending;
        {
            Connection connection(m_database);
            pending.emplace(connection, QStringLiteral("SELECT 1"));
            Statement moved(std::move(*pending));
            *pending = std::move(moved);
        }
        QVERIFY(IsOpenDatabaseFile(m_database));
        const QString failure = ReplacementFailure(m_database, replacement, backup).message();
        QVERIFY2(failure.contains(QStringLiteral("еще открыт в программе")), qPrintable(failure));
        QVERIFY(!QFileInfo::exists(backup));
        pending.reset();
        QVERIFY(!IsOpenDatabaseFile(m_database));
        ReplaceKeepingBackup(m_database, replacement, backup);
    }

    // The database is replaced by its compacted copy: at every step a file stands under its name;
    // the former file becomes the backup (an older backup goes), each file with one name, with the
    // database's permissions also where the volume makes no links and the backup is a copy.
    void replacementKeepsAFileUnderTheNameAtEveryStep_data() {
        QTest::addColumn<bool>("links");
        QTest::newRow("links") << true;
        QTest::newRow("no links") << false;
    }
    void replacementKeepsAFileUnderTheNameAtEveryStep() {
        QFETCH(bool, links);
        QVERIFY(QFile::setPermissions(m_database, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        const QFile::Permissions permissions = QFileInfo(m_database).permissions();
        const ByteBudgetFiles::Scope volume(m_dir.path(), qint64(1) << 30,
                                            links ? ByteBudgetFiles::Links::Made
                                                  : ByteBudgetFiles::Links::Refused);
        const QString replacement = m_database + kTemporaryFileSuffix;
        const QString backup = path(QStringLiteral("case%1.~mds").arg(m_case));
        QVERIFY(QFile::copy(m_database, replacement));
        {
            Connection copy(replacement);
            copy.exec(QStringLiteral("UPDATE ProjectData SET sAdmPass = 'compacted'"));
        }
        WriteFile(backup, "older backup");
        const QByteArray former = Digest(m_database);
        const QByteArray compacted = Digest(replacement);
        QStringList steps;
        ReplaceKeepingBackup(m_database, replacement, backup, [&] {
            const QByteArray now = Digest(m_database);
            steps << (now == former ? QStringLiteral("former") : now == compacted ? QStringLiteral("compacted")
                                                                                  : QStringLiteral("none"));
        });
        QCOMPARE(steps, QStringList({"former", "former", "compacted"}));
        QCOMPARE(Digest(m_database), compacted);
        QCOMPARE(Digest(backup), former);
        QCOMPARE(QFileInfo(backup).permissions(), permissions);
        QVERIFY(!QFileInfo::exists(replacement));
        QCOMPARE(IdentityOfFile(m_database)->links, quint64(1));
        QCOMPARE(IdentityOfFile(backup)->links, quint64(1));
    }

    // A replacement that fails says why and leaves the database as it was under its name, with no
    // second name. A backup copied on a volume without links that fills up is told as a full disk
    // and leaves nothing of itself; another failure of the copy gives the system's reason.
    void failedReplacementKeepsTheDatabase_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message"); // %1: the backup, %2: the replacement, %3: the database
        QTest::newRow("backup cannot be removed") << "backup" << 0 << "Не удалось удалить файл %1";
        QTest::newRow("no replacement") << "replacement" << 0 << "Не удалось переименовать файл %2 в %3";
        QTest::newRow("no room for the copy") << "full" << SQLITE_FULL << "Не удалось создать файл %1";
        QTest::newRow("no folder for the copy")
            << "folder" << 0 << "Не удалось создать файл %1: No such file or directory";
    }
    void failedReplacementKeepsTheDatabase() {
        QFETCH(QString, fault);
        QFETCH(int, code);
        QFETCH(QString, message);
        const QString replacement = m_database + kTemporaryFileSuffix;
        const QString backup = fault == QLatin1String("folder")
                                   ? path(QStringLiteral("missing/case%1.~mds").arg(m_case))
                                   : path(QStringLiteral("case%1.~mds").arg(m_case));
        if (fault != QLatin1String("replacement")) QVERIFY(QFile::copy(m_database, replacement));
        if (fault == QLatin1String("backup")) QVERIFY(QDir().mkpath(backup + QStringLiteral("/inside")));
        const QByteArray former = Digest(m_database);
        QVERIFY(QFileInfo(m_database).size() > 4096);
        // Room for a block of the copy on a volume that makes no links; the link into a missing
        // folder fails by itself.
        const bool full = fault == QLatin1String("full");
        const ByteBudgetFiles::Scope volume(m_dir.path(), full ? 4096 : qint64(1) << 30,
                                            full ? ByteBudgetFiles::Links::Refused
                                                 : ByteBudgetFiles::Links::Made);
        const qint64 room = ByteBudgetFiles::Room();
        const SqlError failure = ReplacementFailure(m_database, replacement, backup);
        QCOMPARE(failure.code(), code);
        message.replace(QStringLiteral("%1"), QDir::toNativeSeparators(backup))
            .replace(QStringLiteral("%2"), QDir::toNativeSeparators(replacement))
            .replace(QStringLiteral("%3"), QDir::toNativeSeparators(m_database));
        QCOMPARE(failure.message(), message);
        if (fault != QLatin1String("backup")) QVERIFY(!QFileInfo::exists(backup));
        QCOMPARE(ByteBudgetFiles::Room(), room); // nothing of a copy stays
        QCOMPARE(Digest(m_database), former);
        QCOMPARE(IdentityOfFile(m_database)->links, quint64(1));
        CheckSingleName(m_database);
    }

    // The processors a process may use under the control groups of a service or a container, read
    // from fake files (a folder standing for the root): the smallest quota on the way from the
    // process's group to the root, rounded up to whole processors; where the group's path is the
    // host's, which the container's own view does not hold, the quota at the mount's root.
    void processorsTheControlGroupsAllow_data() {
        QTest::addColumn<QStringList>("files"); // "path under the root=content"
        QTest::addColumn<int>("quota");         // processors; 0 for none
        const QString v2 = QStringLiteral("proc/self/cgroup=0::/a/b\n");
        const QString v1 = QStringLiteral("proc/self/cgroup=5:memory:/a/b\n4:cpu,cpuacct:/a/b\n0::/a/b\n");
        QTest::newRow("a quota on the group") << QStringList{v2, "sys/fs/cgroup/a/b/cpu.max=100000 100000"} << 1;
        QTest::newRow("below one processor") << QStringList{v2, "sys/fs/cgroup/a/b/cpu.max=50000 100000"} << 1;
        QTest::newRow("rounded up") << QStringList{v2, "sys/fs/cgroup/a/b/cpu.max=150000 100000"} << 2;
        QTest::newRow("no quota") << QStringList{v2, "sys/fs/cgroup/a/b/cpu.max=max 100000",
                                                 "sys/fs/cgroup/a/cpu.max=max 100000"}
                                  << 0;
        QTest::newRow("a quota on a parent")
            << QStringList{v2, "sys/fs/cgroup/a/b/cpu.max=max 100000", "sys/fs/cgroup/a/cpu.max=100000 100000"} << 1;
        QTest::newRow("the leaf's smaller than the parent's")
            << QStringList{v2, "sys/fs/cgroup/a/b/cpu.max=100000 100000", "sys/fs/cgroup/a/cpu.max=300000 100000"}
            << 1;
        QTest::newRow("the host's path, the group at the mount's root")
            << QStringList{"proc/self/cgroup=0::/system.slice/docker-1.scope\n", "sys/fs/cgroup/cpu.max=100000 100000"}
            << 1;
        QTest::newRow("older controller: a quota on the group")
            << QStringList{v1, "sys/fs/cgroup/cpu/a/b/cpu.cfs_quota_us=100000",
                           "sys/fs/cgroup/cpu/a/b/cpu.cfs_period_us=100000"}
            << 1;
        QTest::newRow("older controller: none") << QStringList{v1, "sys/fs/cgroup/cpu/a/b/cpu.cfs_quota_us=-1",
                                                               "sys/fs/cgroup/cpu/a/b/cpu.cfs_period_us=100000"}
                                                << 0;
        QTest::newRow("older controller: the host's path, the group at the mount's root")
            << QStringList{"proc/self/cgroup=4:cpu,cpuacct:/docker/1\n", "sys/fs/cgroup/cpu/cpu.cfs_quota_us=100000",
                           "sys/fs/cgroup/cpu/cpu.cfs_period_us=100000"}
            << 1;
        QTest::newRow("no control group") << QStringList{} << 0;
    }
    void processorsTheControlGroupsAllow() {
        QFETCH(QStringList, files);
        QFETCH(int, quota);
        QTemporaryDir root;
        for (const QString& file : files) {
            const QString path = root.filePath(file.section(u'=', 0, 0));
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(file.section(u'=', 1).toUtf8());
        }
        // The processors the process is bound to, counted here on their own.
        int bound = int(std::thread::hardware_concurrency());
#if defined(__linux__)
        cpu_set_t set;
        if (sched_getaffinity(0, sizeof set, &set) == 0) bound = CPU_COUNT(&set);
#endif
        QCOMPARE(db::UsableProcessors(root.path()), quota > 0 ? std::min(bound, quota) : bound);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseFiles)
#include "tst_database_files.moc"
