// The building program on a full disk, after its real start-up and the real opening of a project
// with objects: its exports say that the disk is full and which parts they wrote, a project whose
// instance ended without its own exit opens, and the program exits.
#include "building/WindowMain.h"
#include "building/formBuildings.h"
#include "common/db/Connection.h"

#include "tests/building/BuildingProgramRun.h"
#include "tests/building/BuildingTabFixture.h"
#include "tests/ui/FullDiskSteps.h"

#include <QTest>

class TestBuildingFullDisk : public QObject {
    Q_OBJECT

    ProgramRun m_run;

private Q_SLOTS:
    void initTestCase() {
        ByteBudgetVfs::Install();
        STEP(StartBuildingProgram(m_run, QStringLiteral("Диск"), [](db::Connection& project) {
            project.exec(QString::fromUtf8(kBuildingTabFixtureSql) + QString::fromUtf8(kExportProjectSql));
        }));
    }

    void cleanupTestCase() { EndBuildingProgram(m_run); }

    // The settlements' tab writes the workbook chosen; the objects' tab, numbered .xls parts.
    void excelExportToAFullDisk_data() {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("written");
        const auto row = [](const char* name, BuildingForm form, const char* file, const char* written) {
            QTest::newRow(name) << int(form) << QString::fromUtf8(file) << QString::fromUtf8(written);
        };
        row("settlements, xlsx", BuildingForm::Posels, "Поселения.xlsx", "Поселения.xlsx");
        row("settlements, xls", BuildingForm::Posels, "Поселения.xls", "Поселения.xls");
        row("objects", BuildingForm::Buildings, "Объекты.xls", "Объекты 1.xls");
    }
    void excelExportToAFullDisk() {
        QFETCH(int, form);
        QFETCH(QString, file);
        QFETCH(QString, written);
        ShowForm(WndMain, BuildingForm(form));
        auto* tool = WndMain->Form(BuildingForm(form))->findChild<QToolButton*>(QStringLiteral("tbSaveExcel"));
        QVERIFY(tool && tool->isEnabled());
        CheckExcelExportToAFullDisk(m_run, tool, file, written);
    }

    void xmlExportToAFullDisk() {
        ShowForm(WndMain, BuildingForm::Buildings);
        CheckXMLExportToAFullDisk(m_run, frmBuildings->tbSaveXML, frmSaveXML);
    }

    void projectOfACrashedInstanceOpensOnAFullDisk() {
        CheckProjectOfACrashedInstanceOpensOnAFullDisk(m_run, WndMain, QStringLiteral(".oks"),
                                                       {QStringLiteral("admin"), QStringLiteral("secret")});
    }

    // Last: the program ends.
    void exitOnAFullDisk() {
        ShowForm(WndMain, BuildingForm::Buildings);
        TVantDBGrid* grid = GridInEditModeAboveARow(WndMain, BuildingForm::Buildings);
        const QVariant id = grid->GetDataSource()->fieldByName(QStringLiteral("ID"))->value();
        const QVariant area = grid->GetDataSource()->fieldByName(QStringLiteral("Area"))->value();
        const QString path = TDatabaseModule::DatabasePath();
        CheckExitOnAFullDisk(m_run, WndMain, grid, "Area", QStringLiteral("5"), [&] {
            db::Connection project(path, db::OpenMode::ReadOnly);
            QCOMPARE(project.scalar(QStringLiteral("SELECT Area FROM Buildings WHERE ID = ?"), {id}), area);
        });
    }
};

QTEST_MAIN(TestBuildingFullDisk)
#include "tst_building_full_disk.moc"
