// The counts in the land program's result lines, after its real start-up on a project with plots:
// every count takes its noun's form as Russian does (1 участок, 2 участка, 5 участков, 11
// участков, 21 участок), and the verb beside it agrees with that form (загружен 1 участок,
// загружены 2 участка, загружено 5 участков), in the imports' protocols, the replace's report,
// the settlements' question, the delete questions and the status bar's record count, and the
// Excel import's progress label ends on the count reached.
#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/db/Field.h"
#include "common/dialogs/formFind.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/formProgress.h"
#include "land/DataMode.h"
#include "land/WndMain.h"
#include "land/formLoadXML.h"
#include "land/formMOs.h"
#include "land/formParcels.h"
#include "land/formPosels.h"

#include "tests/fixtures/ExcelImportDialog.h"
#include "tests/land_app/LandProgramRun.h"
#include "tests/land_tabs/LandTabFixture.h"
#include "tests/ui/ProgramDrivers.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Beside the tab fixture's plots: Yaroslavl, where the lists' plots lie, a settlement with one
// plot and one with 21, of the use kind the tab lists at first, and one alone in district 004.
const char* const kMoreSettlements =
    "INSERT INTO Posels (ID, MOsID, KLADR) VALUES (3, 1, '7600000100000'), (4, 1, '7600100000200'),"
    " (5, 1, '7600100000300'), (6, 1, '7600400000100');"
    "INSERT INTO Parcels (CadastralNo, CadastralNo2, VRIsID, PoselsID, Area) VALUES"
    " ('76:01:0000004:1', '76:01:0000004:1', 15, 4, 100);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 21)"
    " INSERT INTO Parcels (CadastralNo, CadastralNo2, VRIsID, PoselsID, Area)"
    " SELECT '76:01:0000005:' || i, '76:01:0000005:' || i, 15, 5, 100 FROM n;";

// A valuation list of `plots` plots of the block, settled in Yaroslavl.
bool WriteList(const QString& path, int block, int plots) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ListForRating Version=\"04\">\n"
               "<ListInfo><Region>76</Region></ListInfo><Objects><Parcels>\n");
    for (int plot = 1; plot <= plots; ++plot)
        file.write(QStringLiteral("<Parcel CadastralNumber=\"76:09:%1:%2\"><Category>003001000000</Category>"
                                  "<Area><Area>100</Area><Unit>055</Unit></Area><Location><Address>"
                                  "<KLADR>7600000100000</KLADR></Address></Location>"
                                  "<CadastralCost Value=\"5\" Unit=\"383\"/></Parcel>\n")
                       .arg(block)
                       .arg(plot)
                       .toUtf8());
    file.write("</Parcels></Objects></ListForRating>\n");
    return true;
}

// The lines of a protocol that give counts.
QStringList CountLines(const QStringList& protocol) {
    QStringList lines;
    for (const QString& line : protocol)
        if (line.startsWith(u"Загружен") || line.startsWith(u"****")) lines << line;
    return lines;
}

} // namespace

class TestLandCounts : public QObject {
    Q_OBJECT

    ProgramRun m_run;
    int m_case = 0;

private Q_SLOTS:
    void initTestCase() {
        STEP(StartLandProgram(m_run, QStringLiteral("Счет"), [](db::Connection& project) {
            project.exec(QString::fromUtf8(kLandTabFixtureSql) + QString::fromUtf8(kMoreSettlements));
        }));
    }

    void cleanupTestCase() { EndLandProgram(m_run); }

    void init() {
        ++m_case;
        m_run.RestartBoxes();
        ShowForm(WndMain, LandForm::Parcels);
    }

    // A workbook of so many plots loaded through the plots tab's Excel import: its closing line
    // and the progress label count the plots with the noun's form of the count, the label ending
    // on the last plot also when the rows load faster than it is updated.
    void excelImportCountsThePlots_data() {
        QTest::addColumn<int>("plots");
        QTest::addColumn<QString>("closing");
        QTest::addColumn<QString>("counted");
        QTest::newRow("1") << 1 << "Загружен 1 участок" << "1 участок";
        QTest::newRow("2") << 2 << "Загружены 2 участка" << "2 участка";
        QTest::newRow("5") << 5 << "Загружено 5 участков" << "5 участков";
        QTest::newRow("11") << 11 << "Загружено 11 участков" << "11 участков";
        QTest::newRow("21") << 21 << "Загружен 21 участок" << "21 участок";
        QTest::newRow("111") << 111 << "Загружено 111 участков" << "111 участков";
        QTest::newRow("1011") << 1011 << "Загружено 1011 участков" << "1011 участков";
    }
    void excelImportCountsThePlots() {
        QFETCH(int, plots);
        QFETCH(QString, closing);
        QFETCH(QString, counted);
        const QString name = QStringLiteral("plots%1.xlsx").arg(plots);
        STEP(CheckImportCount(
            frmParcels->tbLoadExcel, m_run.chosen, m_run.tmp.filePath(name), plots,
            [this](int i) { return QStringLiteral("76:05:%1:%2").arg(m_case).arg(i + 1); },
            QStringLiteral("Площадь ЗУ"), closing, counted));
        QCOMPARE(m_run.boxes->texts(), QStringList());
    }

    // A folder of valuation lists loaded through the plots tab's list import: each file's line
    // counts its plots, the total line those of the folder.
    void listImportCountsThePlots_data() {
        QTest::addColumn<QList<int>>("files"); // the plots of each list
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("1") << QList<int>{1} << QStringList{"Загружен 1 участок из 1"};
        QTest::newRow("2 and 3") << QList<int>{2, 3}
                                 << QStringList{"Загружены 2 участка из 2", "Загружены 3 участка из 3",
                                                "**** Всего загружено 5 участков из 5 ****"};
        QTest::newRow("11 and 10") << QList<int>{11, 10}
                                   << QStringList{"Загружено 11 участков из 11", "Загружено 10 участков из 10",
                                                  "**** Всего загружен 21 участок из 21 ****"};
        QTest::newRow("21 and 90") << QList<int>{21, 90}
                                   << QStringList{"Загружен 21 участок из 21", "Загружено 90 участков из 90",
                                                  "**** Всего загружено 111 участков из 111 ****"};
    }
    void listImportCountsThePlots() {
        QFETCH(QList<int>, files);
        QFETCH(QStringList, lines);
        const QString folder = m_run.tmp.filePath(QStringLiteral("lists%1").arg(m_case));
        QVERIFY(QDir().mkpath(folder));
        for (int i = 0; i < files.size(); ++i)
            QVERIFY(WriteList(QDir(folder).filePath(QStringLiteral("list%1.xml").arg(i + 1)), m_case * 10 + i,
                              files[i]));
        QStringList protocol;
        QTimer::singleShot(0, frmLoadXML, [&] {
            const auto closer = qScopeGuard([] {
                if (frmLoadXML->isVisible()) frmLoadXML->reject();
            });
            // A list of the folder chosen, and the whole folder loaded.
            m_run.chosen = QStringList{QDir(folder).filePath(QStringLiteral("list1.xml"))};
            QTest::mouseClick(frmLoadXML->btGetPath, Qt::LeftButton);
            QTest::mouseClick(frmLoadXML->RadioButton2, Qt::LeftButton);
            QTest::mouseClick(frmLoadXML->btFormLoad, Qt::LeftButton);
            protocol = frmLoadXML->ProtocolLines();
        });
        frmParcels->tbLoadXML->click();
        QCOMPARE(CountLines(protocol), lines);
        QCOMPARE(m_run.boxes->texts(), QStringList());
    }

    // "Заменить все" of the find dialog over so many plots' notes reports the replacements.
    void replaceCountsItsReplacements_data() {
        QTest::addColumn<int>("plots");
        QTest::addColumn<QString>("report");
        QTest::newRow("1") << 1 << "Поиск закончен! Произведена 1 замена.";
        QTest::newRow("2") << 2 << "Поиск закончен! Произведены 2 замены.";
        QTest::newRow("5") << 5 << "Поиск закончен! Произведено 5 замен.";
        QTest::newRow("21") << 21 << "Поиск закончен! Произведена 21 замена.";
    }
    void replaceCountsItsReplacements() {
        QFETCH(int, plots);
        QFETCH(QString, report);
        // The notes of the first plots the tab lists.
        STEP(ReplaceOldNotesThroughFind(frmParcels, dm->adsParcels, QStringLiteral("Parcels"), plots));
        QCOMPARE(m_run.boxes->texts(), QStringList{report});
        db::Connection project(dm->DatabasePath());
        QCOMPARE(project.scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels WHERE Note = 'new'")).toInt(), plots);
    }

    // A settlement's new address asks first, counting the plots linked to it.
    void settlementsQuestionCountsThePlots_data() {
        QTest::addColumn<qint64>("settlement");
        QTest::addColumn<QString>("counted");
        QTest::newRow("1") << qint64(4) << "связан 1 участок";
        QTest::newRow("2") << qint64(2) << "связаны 2 участка";
        QTest::newRow("5") << qint64(1) << "связано 5 участков";
        QTest::newRow("21") << qint64(5) << "связан 21 участок";
    }
    void settlementsQuestionCountsThePlots() {
        QFETCH(qint64, settlement);
        QFETCH(QString, counted);
        ShowForm(WndMain, LandForm::Posels);
        QVERIFY(dm->adsPosels->locateKey(settlement));
        m_run.boxes->Answer(AppMsg::No);
        frmPosels->ChangeAddress(QStringLiteral("7600200000900"));
        QCOMPARE(m_run.boxes->texts(),
                 QStringList{"С текущей записью " + counted +
                             ".\r\n\r\nВы действительно хотите сменить адрес этих участков?"});
    }

    // Deleting a municipality or a settlement asks first, counting the settlements or the plots
    // that would go with it; answered No, nothing goes. Each case adds a municipality of its own.
    void deleteQuestionsCountWhatGoes_data() {
        QTest::addColumn<bool>("municipality"); // else one settlement of it
        QTest::addColumn<int>("count");         // its settlements, or the settlement's plots
        QTest::addColumn<QString>("counted");
        QTest::newRow("municipality, 1") << true << 1 << "будет удален 1 населенный пункт";
        QTest::newRow("municipality, 3") << true << 3 << "будут удалены 3 населенных пункта";
        QTest::newRow("municipality, 5") << true << 5 << "будет удалено 5 населенных пунктов";
        QTest::newRow("municipality, 11") << true << 11 << "будет удалено 11 населенных пунктов";
        QTest::newRow("municipality, 21") << true << 21 << "будет удален 21 населенный пункт";
        QTest::newRow("municipality, 22") << true << 22 << "будут удалены 22 населенных пункта";
        QTest::newRow("settlement, 1") << false << 1 << "будет удален 1 участок";
        QTest::newRow("settlement, 3") << false << 3 << "будут удалены 3 участка";
        QTest::newRow("settlement, 11") << false << 11 << "будет удалено 11 участков";
        QTest::newRow("settlement, 21") << false << 21 << "будет удален 21 участок";
        QTest::newRow("settlement, 25") << false << 25 << "будет удалено 25 участков";
        QTest::newRow("settlement, 124") << false << 124 << "будут удалены 124 участка";
    }
    void deleteQuestionsCountWhatGoes() {
        QFETCH(bool, municipality);
        QFETCH(int, count);
        QFETCH(QString, counted);
        const qint64 mo = 100 + m_case;
        const qint64 settlement = 1000 + 100 * m_case; // its first settlement
        const QString upTo =
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) ");
        {
            db::Connection project(dm->DatabasePath());
            project.execute(QStringLiteral("INSERT INTO MOs (ID, Name) VALUES (?, ?)"),
                            {mo, QStringLiteral("Удаляемое %1").arg(m_case)});
            project.execute(
                upTo + QStringLiteral("INSERT INTO Posels (ID, MOsID, KLADR)"
                                      " SELECT ? + i - 1, ?, printf('76005%03d%03d00', ?, i) FROM n"),
                {municipality ? count : 1, settlement, mo, m_case});
            if (!municipality)
                project.execute(
                    upTo + QStringLiteral(
                               "INSERT INTO Parcels (CadastralNo, CadastralNo2, VRIsID, PoselsID, Area)"
                               " SELECT printf('76:05:%07d:%d', ?, i), printf('76:05:%07d:%d', ?, i),"
                               " 15, ?, 100 FROM n"),
                    {count, m_case, m_case, settlement});
        }
        const LandForm form = municipality ? LandForm::MOs : LandForm::Posels;
        TTaxTab* tab = municipality ? static_cast<TTaxTab*>(frmMOs) : frmPosels;
        db::TDataSet* listed = municipality ? dm->adsMOs : dm->adsPosels;
        ShowForm(WndMain, form);
        tab->ReloadData(false);
        GridInEditModeAboveARow(WndMain, form);
        QVERIFY(listed->locateKey(municipality ? mo : settlement));
        WndMain->IdleUpdate();
        QVERIFY(tab->tbDelete->isEnabled());
        m_run.boxes->Answer(AppMsg::No);
        tab->tbDelete->click();
        const QString table =
            municipality ? QStringLiteral("Населенные пункты") : QStringLiteral("Земельные участки");
        QCOMPARE(m_run.boxes->texts(),
                 QStringList{"При удалении выделенной записи с таблицы \"" + table + "\"\r\n" + counted + ".\r\n\r\nВы действительно хотите удалить выделенную запись?"});
        db::Connection project(dm->DatabasePath());
        QCOMPARE(project.scalar(QStringLiteral("SELECT COUNT(*) FROM Posels WHERE MOsID = ?"), {mo}).toInt(),
                 municipality ? count : 1);
    }

    // The status bar counts the records of the tab in front: the plots tab narrowed to district
    // 004, whose one settlement holds so many plots.
    void statusBarCountsTheRecords_data() { AddRecordCountRows(); }
    void statusBarCountsTheRecords() {
        QFETCH(int, rows);
        QFETCH(QString, counted);
        const auto fill = [&](db::Connection& project) {
            project.execute(QStringLiteral("DELETE FROM Parcels WHERE PoselsID = 6"));
            project.execute(
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                               " INSERT INTO Parcels (CadastralNo, CadastralNo2, VRIsID, PoselsID, Area)"
                               " SELECT '76:04:0000001:' || i, '76:04:0000001:' || i, 15, 6, 100 FROM n"),
                {rows});
        };
        CheckStatusBarCount(WndMain, LandForm::Parcels, frmParcels, dm->adsParcels, fill, rows, counted);
    }
};

QTEST_MAIN(TestLandCounts)
#include "tst_land_counts.moc"
