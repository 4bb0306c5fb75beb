// The land program on a full disk, after its real start-up and the real opening of a project with
// plots: its exports say that the disk is full and which parts they wrote, a project whose
// instance ended without its own exit opens, and the program exits.
#include "common/db/Connection.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/AppMessageBox.h"
#include "land/DataMode.h"
#include "land/WndMain.h"
#include "land/formParcels.h"

#include "tests/land_app/LandProgramRun.h"
#include "tests/land_tabs/LandTabFixture.h"
#include "tests/ui/FullDiskSteps.h"

#include <QTest>

class TestLandFullDisk : public QObject {
    Q_OBJECT

    ProgramRun m_run;

private Q_SLOTS:
    void initTestCase() {
        ByteBudgetVfs::Install();
        STEP(StartLandProgram(m_run, QStringLiteral("Диск"), [](db::Connection& project) {
            project.exec(QString::fromUtf8(kLandTabFixtureSql) + QString::fromUtf8(kExportProjectSql));
        }));
    }

    void cleanupTestCase() { EndLandProgram(m_run); }

    void excelExportToAFullDisk_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("xlsx") << QStringLiteral("Участки.xlsx");
        QTest::newRow("xls") << QStringLiteral("Участки.xls");
    }
    void excelExportToAFullDisk() {
        QFETCH(QString, file);
        ShowForm(WndMain, LandForm::Parcels);
        CheckExcelExportToAFullDisk(m_run, frmParcels->tbSaveExcel, file, file);
    }

    void xmlExportToAFullDisk() {
        ShowForm(WndMain, LandForm::Parcels);
        CheckXMLExportToAFullDisk(m_run, frmParcels->tbSaveXML, frmSaveXML);
    }

    void projectOfACrashedInstanceOpensOnAFullDisk() {
        CheckProjectOfACrashedInstanceOpensOnAFullDisk(m_run, WndMain, QStringLiteral(".mds"),
                                                       {QStringLiteral("a"), QString()});
    }

    // Last: the program ends.
    void exitOnAFullDisk() {
        ShowForm(WndMain, LandForm::Parcels);
        TVantDBGrid* grid = GridInEditModeAboveARow(WndMain, LandForm::Parcels);
        const QVariant id = grid->GetDataSource()->fieldByName(QStringLiteral("ID"))->value();
        const QVariant area = grid->GetDataSource()->fieldByName(QStringLiteral("Area"))->value();
        const QString path = dm->DatabasePath();
        CheckExitOnAFullDisk(m_run, WndMain, grid, "Area", QStringLiteral("5"), [&] {
            db::Connection project(path, db::OpenMode::ReadOnly);
            QCOMPARE(project.scalar(QStringLiteral("SELECT Area FROM Parcels WHERE ID = ?"), {id}), area);
        });
    }
};

QTEST_MAIN(TestLandFullDisk)
#include "tst_land_full_disk.moc"
