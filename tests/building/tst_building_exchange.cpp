// The building program's imports after its real start-up and the real opening of a project of
// region 76 as the administrator, seen where the user sees them: the import's protocol, the
// message boxes and the rows stored.
#include "building/DataMode.h"
#include "building/WindowMain.h"
#include "building/formBuildings.h"
#include "building/formLoadXML.h"
#include "building/formPosels.h"
#include "common/db/Connection.h"
#include "common/ui/AppMessageBox.h"

#include "tests/building/BuildingProgramRun.h"
#include "tests/excel_import/WorkbookWriter.h"
#include "tests/fixtures/ByteBudgetVfs.h"
#include "tests/fixtures/ProgramImports.h"
#include "tests/ui/ProgramDrivers.h"

#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

class TestBuildingExchange : public QObject {
    Q_OBJECT

    ProgramRun m_run;

    static int Count(const char* sql) { return dm->ADOKadastrConnection.scalar(QString::fromUtf8(sql)).toInt(); }

    QStringList ImportSettlements() {
        ShowForm(WndMain, BuildingForm::Posels);
        return ImportWorkbookThroughButton(frmPosels->tbLoadExcel, SettlementsBook(m_run.tmp.path()),
                                           {{QStringLiteral("КЛАДР"), QStringLiteral("KLADR")},
                                            {QStringLiteral("МО"), QStringLiteral("Name")}});
    }

private Q_SLOTS:
    void initTestCase() {
        ByteBudgetVfs::Install();
        STEP(StartBuildingProgram(m_run, QStringLiteral("Обмен"), [](db::Connection& project) {
            project.exec(QStringLiteral("UPDATE ProjectData SET KLADR = '7600000000000';"
                                        "INSERT INTO MOs (ID, Name) VALUES (1, 'Ярославль');"
                                        "INSERT INTO Posels (MOsID, KLADR) VALUES (1, '7600000100000');"));
        }));
    }

    void cleanupTestCase() { EndBuildingProgram(m_run); }

    void init() { m_run.RestartBoxes(); }

    // The disk fills as the workbook is committed: the protocol tells that nothing of the file was
    // written, its cause and the rest as two sentences, and counts nothing; nothing is stored. With
    // room on the disk the count follows the commit.
    void excelImportCountsOnlyWhatItsCommitKept() {
        const auto settlements = [] { return Count("SELECT COUNT(*) FROM Posels"); };
        const auto import = [this] { return ImportSettlements(); };
        STEP(CheckImportKeepsNothingOnAFullDisk(dm->DatabasePath(), m_run.tmp.path(), settlements, import));
        QVERIFY2(m_run.boxes->texts().isEmpty(), qPrintable(m_run.boxes->texts().join(u'\n')));

        STEP(CheckImportStoresTheTwoSettlements(settlements, import));
    }

    // A list with a document type definition is refused in the same words as the land program
    // refuses it, nothing of it stored (not an address holding an entity's name as its text); the
    // run goes on.
    void listWithADocumentTypeDefinitionIsRefused() {
        const QString list = m_run.tmp.filePath(QStringLiteral("doctype.xml"));
        {
            QFile file(list);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(ListWithDoctype("Buildings", "<Building CadastralNumber=\"76:01:0101001:1\">"
                                                    "<Name>Дом</Name><Area>100</Area>"
                                                    "<Location><KLADR>7600000100000</KLADR>"
                                                    "<City Name=\"Ярославль\" Type=\"г\"/>"
                                                    "<Street Name=\"&lol9;\" Type=\"ул\"/></Location>"
                                                    "<CadastralCost Value=\"1.5\" Unit=\"383\"/></Building>"));
        }
        const int objects = Count("SELECT COUNT(*) FROM Buildings");
        ShowForm(WndMain, BuildingForm::Buildings);
        const QStringList protocol = LoadListThroughButton(frmBuildings->tbLoadXML, frmLoadXML, list);
        QVERIFY2(protocol.size() >= 2, qPrintable(protocol.join(u'\n')));
        QCOMPARE(protocol.mid(0, 2), QStringList({QStringLiteral("*** Загрузка файла №1: doctype.xml"),
                                                  QStringLiteral("!!! Документ содержит определение типа документа "
                                                                 "(DOCTYPE), которого в списках не бывает")}));
        QVERIFY2(m_run.boxes->texts().isEmpty(), qPrintable(m_run.boxes->texts().join(u'\n')));
        QCOMPARE(Count("SELECT COUNT(*) FROM Buildings"), objects);
    }
};

QTEST_MAIN(TestBuildingExchange)
#include "tst_building_exchange.moc"
