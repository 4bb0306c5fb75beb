// The standard file dialogs list the folder of an open database without touching the locks its
// connection holds.
#include "common/db/Connection.h"
#include "common/ui/FileChooser.h"

#include "FileDialogProbe.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

class TestFileDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listingTheFolderKeepsTheDatabaseLocks_data();
    void listingTheFolderKeepsTheDatabaseLocks();
};

void TestFileDialogs::listingTheFolderKeepsTheDatabaseLocks_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("filter");
    QTest::newRow("open") << int(FileDialogKind::OpenFile) << QStringLiteral("Базы (*.mds)|*.mds");
    QTest::newRow("open several") << int(FileDialogKind::OpenFiles)
                                  << QStringLiteral("Файлы XML (*.xml)|*.xml");
    QTest::newRow("save") << int(FileDialogKind::SaveFile) << QStringLiteral("Базы (*.mds)|*.mds");
    QTest::newRow("folder") << int(FileDialogKind::Folder) << QString();
    QTest::newRow("every file") << int(FileDialogKind::OpenFile) << QString();
}

void TestFileDialogs::listingTheFolderKeepsTheDatabaseLocks() {
    QFETCH(int, kind);
    QFETCH(QString, filter);
    if (!ProcLocksReadable()) QSKIP("the kernel lists no locks (/proc/locks) here");
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Проект.mds"));
    // A connection in WAL mode that has read: it holds locks on the file and on its -shm.
    db::Connection connection(path, db::OpenMode::Create);
    connection.exec(QStringLiteral("CREATE TABLE t(x); INSERT INTO t VALUES (1);"));
    QCOMPARE(connection.scalar(QStringLiteral("SELECT x FROM t")).toInt(), 1);
    const QStringList before = HeldPosixLocks();
    QVERIFY2(!before.isEmpty(), "the connection holds no lock to watch");

    FileDialogRequest request;
    request.kind = FileDialogKind(kind);
    request.startPath = path;
    request.filter = filter;
    const std::unique_ptr<QFileDialog> dialog = CreateStandardFileDialog(request);
    QVERIFY(ListFolderIn(*dialog, folder.path()));
    QCOMPARE(HeldPosixLocks(), before);
}

QTEST_MAIN(TestFileDialogs)
#include "tst_file_dialogs.moc"
