// The counts in the building program's result lines, after its real start-up on a project with
// objects: every count takes its noun's form as Russian does (1 объект, 2 объекта, 5 объектов,
// 11 объектов, 21 объект), in the Excel import's protocol, the replace's report and the status
// bar's record count, and the import's progress label ends on the count reached.
#include "building/DataMode.h"
#include "building/WindowMain.h"
#include "building/formBuildings.h"
#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/db/Field.h"
#include "common/dialogs/formFind.h"
#include "common/kladr/frameKLADR.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/formProgress.h"

#include "tests/building/BuildingProgramRun.h"
#include "tests/building/RatesFixture.h"
#include "tests/fixtures/ExcelImportDialog.h"
#include "tests/ui/ProgramDrivers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

// On the objects of AddSampleRegionRates (RatesFixture.h), 21 more in its first settlement and the
// 111 objects the workbooks name.
class TestBuildingCounts : public QObject {
    Q_OBJECT

    ProgramRun m_run;
    int m_case = 0;

private Q_SLOTS:
    void initTestCase() {
        STEP(StartBuildingProgram(m_run, QStringLiteral("Счет"), [](db::Connection& project) {
            AddSampleRegionRates(project);
            for (int i = 0; i < 21; ++i) // enough objects for each count of the replace
                AddFixtureObject(project, "7600100000100", 3, 1000, 10, 100, 1000, 10);
            // The objects the workbooks name, so that their loads update them: more than ten
            // objects added would have the tab compact the project afterwards.
            project.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 111)"
                                        " INSERT INTO Buildings (CadastralNo, CadastralNo2, KLADR, VRIsNo)"
                                        " SELECT printf('76:05:0000001:%04d', i), printf('76:05:0000001:%04d', i),"
                                        " '7600100000100', 3 FROM n"));
        }));
    }

    void cleanupTestCase() { EndBuildingProgram(m_run); }

    void init() {
        ++m_case;
        m_run.RestartBoxes();
        ShowForm(WndMain, BuildingForm::Buildings);
    }

    // A workbook of so many objects loaded through the objects tab's Excel import: its closing
    // line and the progress label count them with the noun's form of the count.
    void excelImportCountsTheObjects_data() {
        QTest::addColumn<int>("objects");
        QTest::addColumn<QString>("closing");
        QTest::addColumn<QString>("counted");
        QTest::newRow("1") << 1 << "Загружен 1 объект" << "1 объект";
        QTest::newRow("2") << 2 << "Загружены 2 объекта" << "2 объекта";
        QTest::newRow("5") << 5 << "Загружено 5 объектов" << "5 объектов";
        QTest::newRow("11") << 11 << "Загружено 11 объектов" << "11 объектов";
        QTest::newRow("21") << 21 << "Загружен 21 объект" << "21 объект";
        QTest::newRow("111") << 111 << "Загружено 111 объектов" << "111 объектов";
    }
    void excelImportCountsTheObjects() {
        QFETCH(int, objects);
        QFETCH(QString, closing);
        QFETCH(QString, counted);
        const QString name = QStringLiteral("objects%1.xlsx").arg(objects);
        STEP(CheckImportCount(
            frmBuildings->tbLoadExcel, m_run.chosen, m_run.tmp.filePath(name), objects,
            [](int i) { return QStringLiteral("76:05:0000001:%1").arg(i + 1, 4, 10, QLatin1Char('0')); },
            QStringLiteral("Площадь"), closing, counted));
        QCOMPARE(m_run.boxes->texts(), QStringList());
    }

    // "Заменить все" of the find dialog over so many objects' notes reports the replacements.
    void replaceCountsItsReplacements_data() {
        QTest::addColumn<int>("objects");
        QTest::addColumn<QString>("report");
        QTest::newRow("1") << 1 << "Поиск закончен! Произведена 1 замена.";
        QTest::newRow("2") << 2 << "Поиск закончен! Произведены 2 замены.";
        QTest::newRow("11") << 11 << "Поиск закончен! Произведено 11 замен.";
        QTest::newRow("21") << 21 << "Поиск закончен! Произведена 21 замена.";
    }
    void replaceCountsItsReplacements() {
        QFETCH(int, objects);
        QFETCH(QString, report);
        // The notes of the first objects the tab lists.
        STEP(ReplaceOldNotesThroughFind(frmBuildings, dm->adsBuildings, QStringLiteral("Buildings"), objects));
        QCOMPARE(m_run.boxes->texts(), QStringList{report});
        db::Connection project(dm->DatabasePath());
        QCOMPARE(project.scalar(QStringLiteral("SELECT COUNT(*) FROM Buildings WHERE Note = 'new'")).toInt(), objects);
    }

    // The status bar counts the records of the tab in front: the objects tab narrowed to
    // district 004, which holds so many objects.
    void statusBarCountsTheRecords_data() { AddRecordCountRows(); }
    void statusBarCountsTheRecords() {
        QFETCH(int, rows);
        QFETCH(QString, counted);
        const auto fill = [&](db::Connection& project) {
            project.execute(QStringLiteral("DELETE FROM Buildings WHERE KLADR = '7600400000100'"));
            project.execute(
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                               " INSERT INTO Buildings (CadastralNo, CadastralNo2, KLADR, VRIsNo)"
                               " SELECT '76:04:0000001:' || i, '76:04:0000001:' || i, '7600400000100', 3"
                               " FROM n"),
                {rows});
        };
        CheckStatusBarCount(WndMain, BuildingForm::Buildings, frmBuildings, dm->adsBuildings, fill, rows, counted);
    }
};

QTEST_MAIN(TestBuildingCounts)
#include "tst_building_counts.moc"
