#include "ExportFixture.h"
#include "tests/excel/WorkbookReader.h"

#include "common/excel/SheetReader.h"
#include "common/exchange/ExportExcel.h"
#include "common/exchange/SaveExcel.h"
#include "common/exchange/SheetSetups.h"
#include "common/grid/VantGridModel.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/FileChooser.h"
#include "common/ui/formProgress.h"
#include "tests/fixtures/ThreadStarts.h"

#include "FailingRename.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

namespace {

SheetContent ReadBack(const QString& path) {
    return path.endsWith(QStringLiteral(".xls")) ? ReadXls(path) : ReadXlsx(path);
}

// A "file" column of the test's data: the name as .xlsx and as .xls.
void BothFormats(const QString& name) {
    QTest::addColumn<QString>("file");
    QTest::newRow("xlsx") << name + QStringLiteral(".xlsx");
    QTest::newRow("xls") << name + QStringLiteral(".xls");
}

QStringList Sorted(QStringList list) {
    list.sort();
    return list;
}

// Plots with the day of their last export (one of them at 14:30, one without) and their area,
// under a footer with the areas' sum, as the plots tab shows it.
struct DatedPlots {
    QTemporaryDir dir;
    db::Connection conn;
    db::TDataSet plots;
    TVantDBGrid grid;

    DatedPlots() {
        conn.open(dir.filePath(QStringLiteral("plots.mds")), db::OpenMode::Create);
        conn.exec(QStringLiteral("CREATE TABLE Parcels(ID INTEGER PRIMARY KEY, CadastralNo TEXT, DateSaveXML REAL, Area REAL);"
                                 "INSERT INTO Parcels VALUES (1, '09:01:1', 45003.604, 1200.5), (2, '09:01:2', NULL, 34),"
                                 " (3, '09:01:3', 45292, 10);"));
        plots.setConnection(&conn);
        plots.setCommandText(QStringLiteral("SELECT * FROM Parcels ORDER BY ID"));
        plots.addField(QStringLiteral("ID"), db::FieldType::AutoInc);
        plots.addField(QStringLiteral("CadastralNo"), db::FieldType::String, 40);
        plots.addField(QStringLiteral("DateSaveXML"), db::FieldType::DateTime).setDisplayLabel(QStringLiteral("Дата"));
        plots.addField(QStringLiteral("Area"), db::FieldType::Float).setDisplayFormat(QStringLiteral("#,##0.00"));
        plots.setKeyField(QStringLiteral("ID"));
        plots.open();
        grid.SetColCount(3);
        grid.SetFixedRows(1);
        const char* names[] = {"CadastralNo", "DateSaveXML", "Area"};
        for (int c = 0; c < 3; ++c)
            grid.Column(c).Field.SetField(plots.fieldByName(QString::fromLatin1(names[c])));
        grid.SetDataSource(&plots);
        for (int c = 0; c < 3; ++c)
            grid.SetColWidth(c, grid.CharWidth() * 12);
        grid.SetFooterRowCount(1);
        grid.Footer.Cell(0, 0)->Text = QStringLiteral("Итого");
        grid.Footer.Cell(2, 0)->Text = QStringLiteral("1 244,50");
    }
};

// Plots with a change of their levy under the picture "0.00;-0.00;#", as a query writes it: 1E-6
// where there is none to show, a value that rounds to 0, none at all, and two changes.
struct ChangedPlots {
    QTemporaryDir dir;
    db::Connection conn;
    db::TDataSet plots;
    TVantDBGrid grid;

    ChangedPlots() {
        conn.open(dir.filePath(QStringLiteral("plots.mds")), db::OpenMode::Create);
        conn.exec(QStringLiteral("CREATE TABLE Parcels(ID INTEGER PRIMARY KEY, CadastralNo TEXT, ChangeRub REAL);"
                                 "INSERT INTO Parcels VALUES (1, '09:01:1', 1E-6), (2, '09:01:2', 250.5),"
                                 " (3, '09:01:3', NULL), (4, '09:01:4', 0.004), (5, '09:01:5', -3);"));
        plots.setConnection(&conn);
        plots.setCommandText(QStringLiteral("SELECT * FROM Parcels ORDER BY ID"));
        plots.addField(QStringLiteral("ID"), db::FieldType::AutoInc);
        plots.addField(QStringLiteral("CadastralNo"), db::FieldType::String, 40);
        plots.addField(QStringLiteral("ChangeRub"), db::FieldType::Float).setDisplayFormat(QStringLiteral("0.00;-0.00;#"));
        plots.setKeyField(QStringLiteral("ID"));
        plots.open();
        grid.SetColCount(2);
        grid.SetFixedRows(1);
        grid.Column(0).Field.SetField(plots.fieldByName(QStringLiteral("CadastralNo")));
        grid.Column(1).Field.SetField(plots.fieldByName(QStringLiteral("ChangeRub")));
        grid.SetDataSource(&plots);
        for (int c = 0; c < 2; ++c)
            grid.SetColWidth(c, grid.CharWidth() * 12);
    }
};

// A page setup that presses the progress dialog's button before the first row.
void CancelAtStart(int, int, const TSaveExcelData&, excel::SheetLayout&) {
    frmProgress->Cancelled = true;
}

} // namespace

class TestExcelExport : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_chosen; // what the save dialog answers; "" cancels
    int m_dialogs = 0;

    QString Path(const QString& name) const { return m_dir.filePath(name); }
    QStringList Files() const {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    void Clean() {
        for (const QString& f : Files())
            QFile::remove(Path(f));
    }

private Q_SLOTS:
    void initTestCase() {
        frmProgress = new TfrmProgress();
        SetFileChooserHandler([this](const FileDialogRequest&) {
            ++m_dialogs;
            return m_chosen.isEmpty() ? QStringList() : QStringList{m_chosen};
        });
    }
    void cleanupTestCase() {
        SetFileChooserHandler({});
        delete frmProgress;
        frmProgress = nullptr;
    }
    void init() {
        Clean();
        m_dialogs = 0;
    }

    // The plots grid written and read back: visible columns only, the merged header with each
    // span once and its text in the cell a merged range shows, titles on one line, numbers in
    // Excel's number code, texts as texts, the footer, and the tab's page setup.
    void gridReadsBack_data() { BothFormats(QStringLiteral("Участки")); }
    void gridReadsBack() {
        QFETCH(QString, file);
        ExportFixture f(30);
        m_chosen = Path(file);
        ScriptedMessageBoxes boxes;
        QVERIFY(ExportGridToExcel(QStringLiteral("Участки"), f.grid.get(), QString(), SetupParcelsSheet));
        QCOMPARE(boxes.texts(), QStringList());
        QCOMPARE(Files(), QStringList{file}); // no temporary file is left
        QVERIFY(QFileInfo(m_chosen).permissions().testFlag(QFileDevice::ReadOther));
        const SheetContent s = ReadBack(m_chosen);
        QVERIFY(s.ok);
        // Columns: №, number, area, settlement code, use, use (lookup), note; floors hidden.
        QCOMPARE(s.texts.value(QStringLiteral("A1")), QStringLiteral("№"));
        QCOMPARE(s.texts.value(QStringLiteral("C1")), QStringLiteral("Характеристики"));
        QCOMPARE(s.texts.value(QStringLiteral("B3")), QStringLiteral("Кадастровый номер"));
        QCOMPARE(s.texts.value(QStringLiteral("C3")), QStringLiteral("Площадь"));
        QCOMPARE(s.texts.value(QStringLiteral("D3")), QStringLiteral("КЛАДР населенного пункта"));
        QCOMPARE(s.numbers.value(QStringLiteral("C5")), 979.0);
        QVERIFY(!s.texts.contains(QStringLiteral("H3")));
        QCOMPARE(Sorted(s.merges), (QStringList{QStringLiteral("A1:A3"), QStringLiteral("A34:B34"), QStringLiteral("C1:C2")}));
        // Row of plot 2: row number (a column without a display format stays text), its cadastral
        // number, 979 as a number, the lookup's text.
        QCOMPARE(s.texts.value(QStringLiteral("A5")), QStringLiteral("2"));
        QCOMPARE(s.texts.value(QStringLiteral("B5")), QStringLiteral("09:01:0000002:0002"));
        QCOMPARE(s.numbers.value(QStringLiteral("C5")), 979.0);
        QCOMPARE(s.formats.value(QStringLiteral("C5")), QStringLiteral("0.0;-0.0;#"));
        QCOMPARE(s.texts.value(QStringLiteral("E5")), QStringLiteral("Промышленность"));
        QCOMPARE(s.texts.value(QStringLiteral("F5")), QStringLiteral("Промышленность"));
        QCOMPARE(s.texts.value(QStringLiteral("G5")), QStringLiteral("очень длинное примечание к участку"));
        QCOMPARE(s.numbers.value(QStringLiteral("C33")), 685.0);
        // Footer after the last plot.
        QCOMPARE(s.texts.value(QStringLiteral("A34")), QStringLiteral("Итого"));
        QCOMPARE(s.numbers.value(QStringLiteral("C34")), 12345.0);
        QCOMPARE(s.formats.value(QStringLiteral("C34")), QStringLiteral("0.0;-0.0;#"));
        QCOMPARE(s.rows, 34);
        // Plot and footer rows are as high as the grid's rows: the long note wraps within its cell.
        for (int row = 3; row < 34; ++row)
            QCOMPARE(s.rowHeights.value(row), double(f.grid->DefaultRowHeight()));
        QCOMPARE(QString(s.autoFilter).remove(u'$').section(u'!', -1), QStringLiteral("A3:G3"));
        QCOMPARE(s.pageHeader, QStringLiteral("&L&F&RСтраница &P"));
        QCOMPARE(s.freezeRows, 2);
        QCOMPARE(s.freezeCols, 2);
        QVERIFY(s.landscape);
        QCOMPARE(s.fitWide, 2);
        QCOMPARE(s.fitTall, 10000);
        QVERIFY(s.printTitles.contains(file.endsWith(u"xls") ? QStringLiteral("A3:IV3") : QStringLiteral("$3:$3")));
        // The grid shows itself again.
        QVERIFY(!f.grid->Frozen());
    }

    // Dates are days in the date format and the footer's sums numbers in their column's format, in
    // both formats: an office suite sorts and filters them as dates and numbers, and the sheet
    // reads back as such through the import's own reader.
    void datesAndSumsAreValues_data() { BothFormats(QStringLiteral("Даты")); }
    void datesAndSumsAreValues() {
        QFETCH(QString, file);
        DatedPlots f;
        m_chosen = Path(file);
        ScriptedMessageBoxes boxes;
        QVERIFY(ExportGridToExcel(QStringLiteral("Даты"), &f.grid, QString(), nullptr));
        QCOMPARE(boxes.texts(), QStringList());
        const SheetContent s = ReadBack(m_chosen);
        QVERIFY(s.ok);
        // The day the grid shows, without the time of day; no date, no cell value.
        QCOMPARE(s.numbers.value(QStringLiteral("B2")), 45003.0);
        QCOMPARE(s.formats.value(QStringLiteral("B2")), QStringLiteral("dd.mm.yyyy"));
        QVERIFY(!s.numbers.contains(QStringLiteral("B3")) && !s.texts.contains(QStringLiteral("B3")));
        QCOMPARE(s.numbers.value(QStringLiteral("B4")), 45292.0);
        if (file.endsWith(u".xls")) { // libfreexl takes them as dates too
            QCOMPARE(s.dates.value(QStringLiteral("B2")), QStringLiteral("2023-03-18"));
            QCOMPARE(s.dates.value(QStringLiteral("B4")), QStringLiteral("2024-01-01"));
        }
        QCOMPARE(s.numbers.value(QStringLiteral("C2")), 1200.5);
        QCOMPARE(s.formats.value(QStringLiteral("C2")), QStringLiteral("#,##0.00"));
        QCOMPARE(s.texts.value(QStringLiteral("A5")), QStringLiteral("Итого"));
        QCOMPARE(s.numbers.value(QStringLiteral("C5")), 1244.5);
        QCOMPARE(s.formats.value(QStringLiteral("C5")), QStringLiteral("#,##0.00"));
        QVERIFY(!s.texts.contains(QStringLiteral("C5")));

        const auto reader = excel::SheetReader::Open(m_chosen);
        excel::SheetRow row;
        std::vector<std::vector<excel::SheetCell>> rows;
        while (reader->NextRow(row))
            rows.push_back(row.cells);
        QCOMPARE(rows.size(), size_t(5));
        QCOMPARE(int(rows[1][1].kind), int(excel::CellKind::Date));
        QCOMPARE(rows[1][1].text, QStringLiteral("18.03.2023"));
        QCOMPARE(int(rows[4][2].kind), int(excel::CellKind::Number));
        QCOMPARE(rows[4][2].number, 1244.5);
    }

    // A cell the grid leaves empty stays empty in the workbook rather than becoming 0,00: the
    // grid's own texts of the rows tell which.
    void cellsTheGridLeavesEmptyStayEmpty_data() { BothFormats(QStringLiteral("Изменения")); }
    void cellsTheGridLeavesEmptyStayEmpty() {
        QFETCH(QString, file);
        ChangedPlots f;
        m_chosen = Path(file);
        ScriptedMessageBoxes boxes;
        QVERIFY(ExportGridToExcel(QStringLiteral("Изменения"), &f.grid, QString(), nullptr));
        QCOMPARE(boxes.texts(), QStringList());
        const SheetContent s = ReadBack(m_chosen);
        QVERIFY(s.ok);
        QStringList shown, written;
        for (int row = 0; row < 5; ++row) {
            shown << f.grid.Model()->index(row, 1).data(Qt::DisplayRole).toString();
            const QString cell = CellRef(row + 1, 1);
            written << (s.numbers.contains(cell) ? QString::number(s.numbers.value(cell))
                                                 : s.texts.value(cell, QStringLiteral("(empty)")));
        }
        QCOMPARE(shown, (QStringList{"", "250,50", "", "", "-3,00"}));
        QCOMPARE(written, (QStringList{"(empty)", "250.5", "(empty)", "(empty)", "-3"}));
    }

    // Rows beyond one workbook go into numbered workbooks, each with the whole header and the
    // footer after its own last row.
    void partsAreNumbered_data() {
        QTest::addColumn<bool>("building");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("lastPartRows");
        QTest::newRow("xls below the limit") << false << "T.xls" << 59999 << QStringList{"T.xls"} << 59999;
        QTest::newRow("xls in parts") << false << "T.xls" << 60001 << QStringList{"T 1.xls", "T 2.xls"} << 1;
        QTest::newRow("xlsx whole") << false << "T.xlsx" << 60001 << QStringList{"T.xlsx"} << 60001;
        QTest::newRow("objects in parts") << true << "T.xlsx" << 65001 << QStringList{"T 1.xls", "T 2.xls"} << 1;
        QTest::newRow("objects in one part") << true << "T.xls" << 3 << QStringList{"T 1.xls"} << 3;
    }
    void partsAreNumbered() {
        QFETCH(bool, building);
        QFETCH(QString, chosen);
        QFETCH(int, rows);
        QFETCH(QStringList, files);
        QFETCH(int, lastPartRows);
        ExportFixture f(rows);
        m_chosen = Path(chosen);
        ScriptedMessageBoxes boxes;
        QVERIFY(building ? ExportGridPartsToExcel(QStringLiteral("T"), f.grid.get(), SetupParcelsSheet)
                         : ExportGridToExcel(QStringLiteral("T"), f.grid.get(), QString(), SetupParcelsSheet));
        QCOMPARE(Files(), files);
        QCOMPARE(m_dialogs, 1);
        const SheetContent last = ReadBack(Path(files.last()));
        QCOMPARE(last.rows, 3 + lastPartRows + 1);
        QCOMPARE(last.texts.value(QStringLiteral("B3")), QStringLiteral("Кадастровый номер"));
        QCOMPARE(last.texts.value(CellRef(3 + lastPartRows, 0)), QStringLiteral("Итого"));
        // The last part ends with the table's last plot.
        QCOMPARE(last.texts.value(CellRef(2 + lastPartRows, 0)), QString::number(rows));
        QCOMPARE(last.numbers.value(CellRef(2 + lastPartRows, 2)), 1000.0 - rows * 10.5);
    }

    // The building program's single-workbook export refuses a table beyond one .xls sheet and
    // writes a smaller one into the folder it is given.
    void buildingSingleWorkbook() {
        {
            ExportFixture big(65001);
            ScriptedMessageBoxes boxes;
            QVERIFY(!StartExcelExport(QStringLiteral("МО"), big.grid.get(), QString(), SetupMOsSheet));
            QCOMPARE(boxes.shown().size(), 1);
            QCOMPARE(boxes.shown().first().text,
                     QStringLiteral("Количество строк в таблице не должно превышать 65000.\r\nОтфильтруйте таблицу и "
                                    "повторите команду."));
            QCOMPARE(boxes.shown().first().flags, AppMsg::Information);
            QCOMPARE(m_dialogs, 0);
        }
        ExportFixture f(5);
        QVERIFY(StartExcelExport(QStringLiteral("МО"), f.grid.get(), m_dir.path() + u'/', SetupMOsSheet));
        QCOMPARE(Files(), QStringList{QStringLiteral("МО.xls")});
        const SheetContent s = ReadXls(Path(QStringLiteral("МО.xls")));
        QCOMPARE(s.freezeRows, 3);
        QCOMPARE(s.numbers.value(QStringLiteral("C8")), 947.5);
    }

    // Whatever stops a run, the file already there stays as it was and no temporary file is
    // left; a failure is told once and ends the export.
    void stoppedRunKeepsOldFile_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("file choice cancelled") << "choice";
        QTest::newRow("query fails") << "failure";
    }
    void stoppedRunKeepsOldFile() {
        QFETCH(QString, how);
        ExportFixture f(30);
        const QString target = Path(QStringLiteral("Участки.xlsx"));
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        m_chosen = how == u"choice" ? QString() : target;
        if (how == u"failure") f.conn.exec(QStringLiteral("DROP TABLE Uses"));
        ScriptedMessageBoxes boxes;
        QVERIFY(!ExportGridToExcel(QStringLiteral("Участки"), f.grid.get(), QString(),
                                   how == u"cancel" ? CancelAtStart : SetupParcelsSheet));
        QCOMPARE(Files(), QStringList{QStringLiteral("Участки.xlsx")});
        QFile old(target);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
        QCOMPARE(boxes.shown().size(), how == u"failure" ? 1 : 0);
        if (how == u"failure") QCOMPARE(boxes.shown().first().flags, AppMsg::Error);
    }

    // A reading thread the system does not start ends the export with what failed in words of
    // ours and the system's own text as the detail; the file already there stays.
    void readingThreadThatCannotStartIsToldInWords() {
        ExportFixture f(30);
        const QString target = Path(QStringLiteral("Участки.xlsx"));
        m_chosen = target;
        const ThreadStarts starts(1);
        TSaveExcelData::RowsThreadStarter = starts.Starter();
        const auto restore = qScopeGuard([] { TSaveExcelData::RowsThreadStarter = {}; });
        ScriptedMessageBoxes boxes;
        QVERIFY(!ExportGridToExcel(QStringLiteral("Участки"), f.grid.get(), QString(), SetupParcelsSheet));
        QCOMPARE(starts.Asked(), 1);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Не удалось запустить поток обработки данных.\n\n") +
                                            QString::fromStdString(std::make_error_code(
                                                std::errc::resource_unavailable_try_again).message())});
        QCOMPARE(Files(), QStringList());
    }

    // A workbook the system does not let the new one replace at the last step (open in another
    // program) stays whole: the export says it cannot overwrite it and leaves nothing beside it.
    void failedReplaceKeepsTheOldWorkbook_data() { BothFormats(QStringLiteral("Участки")); }
    void failedReplaceKeepsTheOldWorkbook() {
        QFETCH(QString, file);
        ExportFixture f(30);
        const QString target = Path(file);
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        m_chosen = target;
        ScriptedMessageBoxes boxes;
        {
            const FailingRename::Scope refused(target, EBUSY);
            QVERIFY(!ExportGridToExcel(QStringLiteral("Участки"), f.grid.get(), QString(), SetupParcelsSheet));
            QCOMPARE(FailingRename::Refused(), 1);
        }
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Ошибка при перезаписи файла \"%1\". Возможно он открыт в "
                                                           "приложении Excel.")
                                                .arg(QDir::toNativeSeparators(target))});
        QCOMPARE(Files(), QStringList{file});
        QFile old(target);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
    }

    // The sheet stream a killed .xls export left beside its workbook (private, begun with the
    // record that opens a workbook, its mark of use gone) goes when the next export into the folder
    // starts, as the export's own temporary file does.
    void sheetStreamOfAKilledExportIsRemoved() {
        ExportFixture f(3);
        const QString leftover = Path(QStringLiteral("~~Участки.Qw12Er.Ab12Cd.tmp"));
        {
            QFile stream(leftover);
            QVERIFY(stream.open(QIODevice::WriteOnly));
            stream.write(QByteArray("\x09\x08\x10\x00\x00\x06", 6) + QByteArray(100, '\0'));
            stream.close();
            QVERIFY(stream.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
        m_chosen = Path(QStringLiteral("Участки.xls"));
        ScriptedMessageBoxes boxes;
        QVERIFY(ExportGridToExcel(QStringLiteral("Участки"), f.grid.get(), QString(), SetupParcelsSheet));
        QCOMPARE(boxes.texts(), QStringList());
        QCOMPARE(Files(), QStringList{QStringLiteral("Участки.xls")});
    }

    // A target that cannot be replaced (here a folder of that name) is named in the overwrite
    // message and nothing is written.
    void unreplaceableTargetIsRefused() {
        ExportFixture f(3);
        const QString target = Path(QStringLiteral("Участки") + LastExcelExportExt());
        QVERIFY(QDir().mkpath(target));
        ScriptedMessageBoxes boxes;
        QVERIFY(!ExportGridToExcel(QStringLiteral("Участки"), f.grid.get(), m_dir.path() + u'/', nullptr));
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Ошибка при перезаписи файла \"%1\". Возможно он открыт в "
                                                           "приложении Excel.")
                                                .arg(QDir::toNativeSeparators(target))});
        QCOMPARE(Files(), QStringList());
        QDir(target).removeRecursively();
    }
};

QTEST_MAIN(TestExcelExport)
#include "tst_excelexport.moc"
