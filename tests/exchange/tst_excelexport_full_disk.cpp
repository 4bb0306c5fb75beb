// The Excel export on volumes without room, through the byte-budget layer: the .xls sheet stream
// and the .xlsx library's workbook take their room beside the workbook, not in the system's
// temporary folder, and a full folder of the workbook is told naming the workbook, whichever of
// the export's files ran out of room.
#include "ExportFixture.h"
#include "tests/excel/WorkbookReader.h"
#include "tests/fixtures/ByteBudgetFiles.h"

#include "common/exchange/SaveExcel.h"
#include "common/exchange/SheetSetups.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/FileChooser.h"
#include "common/ui/formProgress.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Rows enough for a sheet stream of several blocks.
constexpr int kPlots = 200;

// The system's temporary folder is `folder` while it lives.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const QString& folder) : m_had(qEnvironmentVariableIsSet("TMPDIR")), m_was(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~TemporaryFolder() {
        if (m_had) qputenv("TMPDIR", m_was);
        else qunsetenv("TMPDIR");
    }

private:
    bool m_had;
    QByteArray m_was;
};

} // namespace

class TestExcelExportFullDisk : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir; // where the workbooks go
    QString m_chosen;

    QString Path(const QString& name) const { return m_dir.filePath(name); }
    QStringList Files() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        frmProgress = new TfrmProgress();
        SetFileChooserHandler([this](const FileDialogRequest&) { return QStringList{m_chosen}; });
    }
    void cleanupTestCase() {
        SetFileChooserHandler({});
        delete frmProgress;
        frmProgress = nullptr;
    }
    void init() {
        for (const QString& f : Files())
            QFile::remove(Path(f));
    }

    // With no room left in the system's temporary folder, or none to be had there (its name is
    // taken by a file), an export into a folder with room is written whole, and nothing of it stays
    // beside it.
    void exportNeedsNoRoomInTheSystemTemporaryFolder_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("usable");
        QTest::newRow("xls, full folder") << "Участки.xls" << true;
        QTest::newRow("xls, folder not usable") << "Участки.xls" << false;
        QTest::newRow("xlsx, full folder") << "Участки.xlsx" << true;
        QTest::newRow("xlsx, folder not usable") << "Участки.xlsx" << false;
    }
    void exportNeedsNoRoomInTheSystemTemporaryFolder() {
        QFETCH(QString, name);
        QFETCH(bool, usable);
        ExportFixture f(kPlots);
        QTemporaryDir system;
        QVERIFY(system.isValid());
        QString folder = system.path();
        if (!usable) {
            folder = system.filePath(QStringLiteral("not-a-folder"));
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        m_chosen = Path(name);
        ScriptedMessageBoxes boxes;
        {
            const TemporaryFolder temporary(folder);
            const ByteBudgetFiles::Scope full(system.path(), 0);
            QVERIFY(ExportGridToExcel(QStringLiteral("Участки"), f.grid.get(), QString(), SetupParcelsSheet));
        }
        QCOMPARE(boxes.texts(), QStringList());
        QCOMPARE(Files(), QStringList{name});
        QCOMPARE(QDir(system.path()).entryList(QDir::Files | QDir::Hidden),
                 usable ? QStringList() : QStringList{QStringLiteral("not-a-folder")});
        const SheetContent s = name.endsWith(QLatin1String(".xls")) ? ReadXls(m_chosen) : ReadXlsx(m_chosen);
        QVERIFY(s.ok);
        QCOMPARE(s.texts.value(QStringLiteral("B5")), QStringLiteral("09:01:0000002:0002"));
        QCOMPARE(s.numbers.value(QStringLiteral("C203")), -1100.0);
        QCOMPARE(s.texts.value(QStringLiteral("A204")), QStringLiteral("Итого"));
    }

    // The workbook's volume, the system's temporary folder on it as well, without room for the
    // sheet stream's mark of use, or for the stream itself: the one message says the disk is full
    // and names the workbook the user chose; the old workbook stays whole and nothing is left
    // beside it.
    void fullFolderNamesTheWorkbook_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("room");
        QTest::newRow("xls, no room for the stream's mark") << "Участки.xls" << qint64(4096);
        QTest::newRow("xls, no room for the stream") << "Участки.xls" << qint64(8192);
        QTest::newRow("xlsx, no room for the library's mark") << "Участки.xlsx" << qint64(4096);
        QTest::newRow("xlsx, no room for the package") << "Участки.xlsx" << qint64(8192);
    }
    void fullFolderNamesTheWorkbook() {
        QFETCH(QString, name);
        QFETCH(qint64, room);
        ExportFixture f(kPlots);
        m_chosen = Path(name);
        {
            QFile old(m_chosen);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        ScriptedMessageBoxes boxes;
        {
            const TemporaryFolder temporary(m_dir.path());
            const ByteBudgetFiles::Scope full(m_dir.path(), room);
            QVERIFY(!ExportGridToExcel(QStringLiteral("Участки"), f.grid.get(), QString(), SetupParcelsSheet));
        }
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Недостаточно места на диске.\n\nНе удалось записать файл "
                                                           "\"%1\".")
                                                .arg(QDir::toNativeSeparators(m_chosen))});
        QCOMPARE(Files(), QStringList{name});
        QFile old(m_chosen);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
    }
};

QTEST_MAIN(TestExcelExportFullDisk)
#include "tst_excelexport_full_disk.moc"
