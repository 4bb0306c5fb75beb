// The standard file dialogs list the folder of an open database without touching the locks its
// connection holds, and show their sizes and dates whole.
#include "common/db/Connection.h"
#include "common/ui/ApplicationSetUp.h"
#include "common/ui/FileChooser.h"

#include "FileDialogProbe.h"

#include <QApplication>
#include <QHeaderView>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

class TestFileDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        SetUpApplication(*qApp, QStringLiteral("test_ui_file_dialogs"), QStringLiteral("1"));
        // The dialogs bring back the column widths Qt saved from an earlier dialog: none here.
        QStandardPaths::setTestModeEnabled(true);
        QSettings(QSettings::UserScope, QStringLiteral("QtProject")).remove(QStringLiteral("FileDialog"));
    }
    void listingTheFolderKeepsTheDatabaseLocks_data();
    void listingTheFolderKeepsTheDatabaseLocks();
    void detailViewShowsSizesAndDatesWhole();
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

void TestFileDialogs::detailViewShowsSizesAndDatesWhole() {
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("Выгрузка.xml")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(QByteArray(786944, 'x')) == 786944);
    QVERIFY(file.setFileTime(QDateTime(QDate(2026, 12, 15), QTime(8, 0)), QFileDevice::FileModificationTime));
    file.close();

    FileDialogRequest request;
    request.startPath = folder.path();
    const std::unique_ptr<QFileDialog> dialog = CreateStandardFileDialog(request);
    dialog->setViewMode(QFileDialog::Detail);
    // Narrow enough that the columns do not fill the view: the last one is not stretched.
    dialog->resize(480, 400);
    dialog->show();
    auto* view = dialog->findChild<QTreeView*>();
    QVERIFY(view);
    QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 1);
    const QModelIndex row = view->model()->index(0, 0, view->rootIndex());
    QTRY_COMPARE(row.siblingAtColumn(1).data().toString(), QStringLiteral("768,50 KiB"));
    QCOMPARE(row.siblingAtColumn(3).data().toString(), QStringLiteral("15.12.2026 08:00"));
    // Each column holds its text with the margins the view draws it with.
    const QAbstractItemView* items = view;
    for (int column : {1, 3}) {
        const int size = view->header()->sectionSize(column);
        const int needed = items->sizeHintForColumn(column);
        QVERIFY2(size >= needed, qPrintable(QStringLiteral("column %1: %2 < %3").arg(column).arg(size).arg(needed)));
    }
    dialog->reject();
}

QTEST_MAIN(TestFileDialogs)
#include "tst_file_dialogs.moc"
