// The Excel export on volumes without room, through the byte-budget layer: the .xls sheet stream
// takes its room beside the workbook, not in the system's temporary folder, and a full folder of
// the workbook is told naming the workbook, whichever of the export's files ran out of room.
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

    // With no room left in the system's temporary folder, an .xls export into a folder with room is
    // written whole, and nothing of it stays beside it.
    void xlsNeedsNoRoomInTheSystemTemporaryFolder() {
        ExportFixture f(kPlots);
        QTemporaryDir system;
        QVERIFY(system.isValid());
        m_chosen = Path(QStringLiteral("Участки.xls"));
        ScriptedMessageBoxes boxes;
        {
            const TemporaryFolder temporary(system.path());
            const ByteBudgetFiles::Scope full(system.path(), 0);
            QVERIFY(ExportGridToExcel(QStringLiteral("Участки"), f.grid.get(), QString(), SetupParcelsSheet));
        }
        QCOMPARE(boxes.texts(), QStringList());
        QCOMPARE(Files(), QStringList{QStringLiteral("Участки.xls")});
        const SheetContent s = ReadXls(m_chosen);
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
        QTest::addColumn<qint64>("room");
        QTest::newRow("no room for the stream's mark") << qint64(4096);
        QTest::newRow("no room for the stream") << qint64(8192);
    }
    void fullFolderNamesTheWorkbook() {
        QFETCH(qint64, room);
        ExportFixture f(kPlots);
        m_chosen = Path(QStringLiteral("Участки.xls"));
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
        QCOMPARE(Files(), QStringList{QStringLiteral("Участки.xls")});
        QFile old(m_chosen);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
    }
};

QTEST_MAIN(TestExcelExportFullDisk)
#include "tst_excelexport_full_disk.moc"
