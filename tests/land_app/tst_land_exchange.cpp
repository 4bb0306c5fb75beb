// The land program's imports and exports after its real start-up and the real opening of a
// project with plots as the administrator, seen where the user sees them: the import's protocol,
// the message boxes, the rows stored, the files in the export's folder.
#include "common/db/Connection.h"
#include "common/ui/AppMessageBox.h"
#include "land/DataMode.h"
#include "land/WndMain.h"
#include "land/formLoadXML.h"
#include "land/formParcels.h"
#include "land/formPosels.h"

#include "tests/excel_import/WorkbookWriter.h"
#include "tests/fixtures/ByteBudgetVfs.h"
#include "tests/fixtures/ProgramImports.h"
#include "tests/land_app/LandProgramRun.h"
#include "tests/land_tabs/LandTabFixture.h"
#include "tests/ui/ProgramDrivers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTest>
#include <QToolButton>

class TestLandExchange : public QObject {
    Q_OBJECT

    ProgramRun m_run;

    static int Count(const char* sql) { return dm->ADOKadastrConnection.scalar(QString::fromUtf8(sql)).toInt(); }

    QStringList ImportSettlements() {
        ShowForm(WndMain, LandForm::Posels);
        return ImportWorkbookThroughButton(frmPosels->tbLoadExcel, SettlementsBook(m_run.tmp.path()),
                                           {{QStringLiteral("МО"), QStringLiteral("Name")},
                                            {QStringLiteral("КЛАДР"), QStringLiteral("KLADR")}});
    }

private Q_SLOTS:
    void initTestCase() {
        ByteBudgetVfs::Install();
        STEP(StartLandProgram(m_run, QStringLiteral("Обмен"), [](db::Connection& project) {
            project.exec(QString::fromUtf8(kLandTabFixtureSql));
        }));
    }

    void cleanupTestCase() { EndLandProgram(m_run); }

    void init() {
        m_run.RestartBoxes();
        m_run.requests.clear();
        m_run.chosen.clear();
    }

    // The disk fills as the workbook is committed: the protocol tells that nothing of the file was
    // written, its cause and the rest as two sentences, and counts nothing; nothing is stored. With
    // room on the disk the count follows the commit.
    void excelImportCountsOnlyWhatItsCommitKept() {
        const auto settlements = [] { return Count("SELECT COUNT(*) FROM Posels"); };
        const auto import = [this] { return ImportSettlements(); };
        STEP(CheckImportKeepsNothingOnAFullDisk(dm->DatabasePath(), m_run.tmp.path(), settlements, import));
        QVERIFY(m_run.boxes->shown().isEmpty());

        STEP(CheckImportStoresTheTwoSettlements(settlements, import));
    }

    // A list with a document type definition is refused in the protocol with what is wrong, before
    // its kind is looked at; nothing of it is stored and the run goes on.
    void listWithADocumentTypeDefinitionIsRefused() {
        const QString list = m_run.tmp.filePath(QStringLiteral("doctype.xml"));
        {
            QFile file(list);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(ListWithDoctype("Parcels", "<Parcel CadastralNumber=\"76:01:0000002:1\">"
                                                  "<Category>003001000000</Category>"
                                                  "<Area><Area>100</Area><Unit>055</Unit></Area>"
                                                  "<Location><Address><KLADR>7600100000100</KLADR>"
                                                  "<Note>&lol9;</Note></Address></Location>"
                                                  "<CadastralCost Value=\"1\" Unit=\"383\"/></Parcel>"));
        }
        const int plots = Count("SELECT COUNT(*) FROM Parcels");
        ShowForm(WndMain, LandForm::Parcels);
        const QStringList protocol = LoadListThroughButton(frmParcels->tbLoadXML, frmLoadXML, list);
        QCOMPARE(protocol, QStringList({QStringLiteral("*** Загрузка файла: doctype.xml"),
                                        QStringLiteral("Загрузка прервана: !!! Документ содержит определение типа "
                                                       "документа (DOCTYPE), которого в списках не бывает")}));
        QVERIFY2(m_run.boxes->texts().isEmpty(), qPrintable(m_run.boxes->texts().join(u'\n')));
        QCOMPARE(Count("SELECT COUNT(*) FROM Parcels"), plots);
    }

    // The list dialog shows centred on the main window in its short height and grows to show the
    // protocol of a load. Grown, its frame stays on the screen, the buttons under the protocol
    // included, wherever it stood; where the screen has room its centre stays where it was.
    void listDialogGrownForItsProtocolStaysOnTheScreen_data() {
        QTest::addColumn<int>("roomBelow"); // pixels between its short frame and the screen's bottom
        QTest::addColumn<bool>("keepsCentre");
        QTest::newRow("near the screen's bottom") << 10 << false;
        QTest::newRow("with room to grow") << 250 << true;
    }
    void listDialogGrownForItsProtocolStaysOnTheScreen() {
        QFETCH(int, roomBelow);
        QFETCH(bool, keepsCentre);
        const QString list = m_run.tmp.filePath(QStringLiteral("nothing.xml"));
        {
            QFile file(list);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ListForRating Version=\"04\">"
                       "<ListInfo><Region>76</Region></ListInfo><Objects><Parcels/></Objects></ListForRating>\n");
        }
        ShowForm(WndMain, LandForm::Parcels);
        QRect area, shortFrame, grownFrame;
        QStringList protocol;
        QVERIFY(InModalDialog(frmParcels->tbLoadXML, frmLoadXML, [&] {
            area = frmLoadXML->screen()->availableGeometry();
            frmLoadXML->move(area.center().x() - frmLoadXML->frameGeometry().width() / 2,
                             area.bottom() - roomBelow - frmLoadXML->frameGeometry().height());
            shortFrame = frmLoadXML->frameGeometry();
            frmLoadXML->edPath->setText(list);
            frmLoadXML->rbFile->setChecked(true);
            frmLoadXML->btFormLoadClick();
            protocol = frmLoadXML->ProtocolLines();
            grownFrame = frmLoadXML->frameGeometry();
        }));
        QCOMPARE(protocol.value(0), QStringLiteral("*** Загрузка файла: nothing.xml"));
        QCOMPARE(grownFrame.height(), shortFrame.height() + TfrmLoadXML::kProtocolHeight - TfrmLoadXML::kChoiceHeight);
        QVERIFY2(area.contains(grownFrame), qPrintable(QStringLiteral("the grown dialog %1,%2 %3x%4 is off the screen's %5x%6")
                                                            .arg(grownFrame.x())
                                                            .arg(grownFrame.y())
                                                            .arg(grownFrame.width())
                                                            .arg(grownFrame.height())
                                                            .arg(area.width())
                                                            .arg(area.height())));
        if (keepsCentre) QCOMPARE(grownFrame.center(), shortFrame.center());
    }

    // What killed exports left in the folder goes when the next export into it starts: files of the
    // export's temporary name, private, empty or a workbook begun, with no mark of use or one that
    // names a process that has ended. A file in use by a running export and the user's own files,
    // even of a like name, stay.
    void exportRemovesWhatKilledExportsLeft() {
        const QDir folder(m_run.tmp.filePath(QStringLiteral("exports")));
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        const auto file = [&](const char* name, const QByteArray& content, QFileDevice::Permissions permissions) {
            QFile f(folder.filePath(QString::fromUtf8(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
            f.close();
            QVERIFY(f.setPermissions(permissions));
        };
        const QFileDevice::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        const QFileDevice::Permissions kShared = kPrivate | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        // Left by killed runs.
        file("~export.aB3dE9.tmp", {}, kPrivate);
        file("~Участки.Qw12Er.tmp", QByteArray("PK\x03\x04", 4) + QByteArray(100, 'x'), kPrivate);
        file("~export.Zz0000.tmp", QByteArray("\xD0\xCF\x11\xE0", 4), kPrivate);
        {
            // Its mark names a process that has ended.
            QProcess ended;
            ended.start(QStringLiteral("true"));
            QVERIFY(ended.waitForStarted());
            const qint64 pid = ended.processId();
            QVERIFY(ended.waitForFinished());
            file("~export.Zz0000.tmp.lock",
                 QByteArray::number(pid) + '\n' + QCoreApplication::applicationName().toUtf8() + '\n' +
                     QSysInfo::machineHostName().toUtf8() + '\n',
                 kShared);
        }
        // In use by a running export of this process.
        file("~export.Kk1111.tmp", {}, kPrivate);
        QLockFile running(folder.filePath(QStringLiteral("~export.Kk1111.tmp.lock")));
        running.setStaleLockTime(0);
        QVERIFY(running.tryLock());
        // The user's own.
        file("~notes.aB3dE9.tmp", {}, kShared);
        file("~letter.aB3dE9.tmp", "Dear colleague", kPrivate);
        file("~report.abc.tmp", {}, kPrivate);
        file("export.aB3dE9.tmp", {}, kPrivate);
        file("~export.aB3dE9.tmp.bak", {}, kPrivate);

        ShowForm(WndMain, LandForm::Parcels);
        const QString workbook = folder.filePath(QStringLiteral("export.xlsx"));
        m_run.chosen = QStringList{workbook};
        frmParcels->tbSaveExcel->click();
        QVERIFY2(m_run.boxes->texts().isEmpty(), qPrintable(m_run.boxes->texts().join(u'\n')));
        QVERIFY(QFileInfo(workbook).size() > 0);

        QStringList expected{"export.xlsx",        "~export.Kk1111.tmp", "~export.Kk1111.tmp.lock",
                             "~notes.aB3dE9.tmp",  "~letter.aB3dE9.tmp", "~report.abc.tmp",
                             "export.aB3dE9.tmp",  "~export.aB3dE9.tmp.bak"};
        QStringList left = folder.entryList(QDir::Files | QDir::Hidden);
        expected.sort();
        left.sort();
        QCOMPARE(left, expected);
    }
};

QTEST_MAIN(TestLandExchange)
#include "tst_land_exchange.moc"
