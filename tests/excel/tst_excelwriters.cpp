#include "WorkbookReader.h"

#include "common/excel/ExcelError.h"
#include "common/excel/ExcelSheet.h"

#include <QTemporaryDir>
#include <QTest>

using namespace excel;

namespace {

// A sheet of two header rows (a span over two columns, a span over both rows, a turned title),
// three data rows of a number and a text column and a footer merged over two columns.
SheetLayout SampleLayout() {
    SheetLayout layout;
    layout.RowCount = 6;
    layout.ColCount = 3;
    layout.ColumnWidths = {5, 20, 12};
    layout.RowHeights = {{0, 18}, {1, 60}};
    layout.DefaultRowHeight = 16;
    layout.Merges = {{0, 0, 1, 0}, {0, 1, 0, 2}, {5, 0, 5, 1}};
    layout.HasAutoFilter = true;
    layout.AutoFilter = {1, 0, 1, 2};
    layout.Page.FreezeRows = 2;
    layout.Page.FreezeCols = 1;
    layout.Page.Landscape = true;
    layout.Page.FitWide = 2;
    layout.Page.FitTall = 10000;
    layout.Page.TitleFirstRow = layout.Page.TitleLastRow = 1;
    layout.Page.TitleFirstCol = layout.Page.TitleLastCol = 0;
    layout.Page.Header = QStringLiteral("&L&F&RСтраница &P");
    return layout;
}

void WriteSample(FileFormat format, const QString& path) {
    SheetLayout layout = SampleLayout();
    CellStyle head{QString(), HAlign::Center, true, true, false, true, true};
    CellStyle turned = head;
    turned.Vertical = true;
    const int h = layout.StyleIndex(head);
    const int v = layout.StyleIndex(turned);
    const int cost = layout.StyleIndex({QStringLiteral("0.0;-0.0;#"), HAlign::General, true, true, false, false, true});
    const int text = layout.StyleIndex({QString(), HAlign::General, true, true, false, false, true});
    const int foot = layout.StyleIndex({QString(), HAlign::Right, true, true, false, true, false});
    auto row = [](std::initializer_list<std::pair<QString, int>> texts) {
        std::vector<Cell> cells;
        for (const auto& [t, style] : texts)
            cells.emplace_back().SetText(t, style);
        return cells;
    };
    const auto writer = OpenSheetWriter(format, path, layout);
    writer->WriteRow(0, row({{QStringLiteral("№"), h}, {QStringLiteral("Стоимость"), h}, {QString(), h}}));
    writer->WriteRow(1, row({{QString(), h}, {QStringLiteral("Удельная"), v}, {QStringLiteral("Кадастровая"), h}}));
    const double values[] = {1234.5, -0.25, 0};
    for (int i = 0; i < 3; ++i) {
        std::vector<Cell> cells(3);
        cells[0].SetNumber(i + 1, text);
        if (i == 2) cells[1].SetEmpty(cost);
        else cells[1].SetNumber(values[i], cost);
        cells[2].SetText(QStringLiteral("строка %1").arg(i + 1), text);
        writer->WriteRow(2 + i, cells);
    }
    writer->WriteRow(5, row({{QStringLiteral("Итого"), foot}, {QString(), foot}, {QStringLiteral("3"), foot}}));
    writer->Finish();
}

} // namespace

class TestExcelWriters : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Both formats read back alike: values, merged ranges, formats, panes, filter, page setup and
    // the page header.
    void sheetReadsBack_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("printTitles");
        QTest::newRow("xlsx") << int(FileFormat::Xlsx) << QStringLiteral("Лист1!$A:$A,Лист1!$2:$2");
        QTest::newRow("xls") << int(FileFormat::Xls) << QStringLiteral("A1:A65536,A2:IV2");
    }
    void sheetReadsBack() {
        QFETCH(int, format);
        QFETCH(QString, printTitles);
        QTemporaryDir dir;
        const QString path = dir.filePath(format == int(FileFormat::Xls) ? QStringLiteral("t.xls") : QStringLiteral("t.xlsx"));
        WriteSample(FileFormat(format), path);
        const SheetContent s = format == int(FileFormat::Xls) ? ReadXls(path) : ReadXlsx(path);
        QVERIFY(s.ok);
        QCOMPARE(s.texts.value(QStringLiteral("A1")), QStringLiteral("№"));
        QCOMPARE(s.texts.value(QStringLiteral("B1")), QStringLiteral("Стоимость"));
        QCOMPARE(s.texts.value(QStringLiteral("B2")), QStringLiteral("Удельная"));
        QCOMPARE(s.numbers.value(QStringLiteral("B3")), 1234.5);
        QCOMPARE(s.numbers.value(QStringLiteral("B4")), -0.25);
        QVERIFY(!s.numbers.contains(QStringLiteral("B5")) && !s.texts.contains(QStringLiteral("B5")));
        QCOMPARE(s.formats.value(QStringLiteral("B5")), QStringLiteral("0.0;-0.0;#")); // an empty cell keeps its style
        QCOMPARE(s.texts.value(QStringLiteral("C5")), QStringLiteral("строка 3"));
        QCOMPARE(s.texts.value(QStringLiteral("A6")), QStringLiteral("Итого"));
        QStringList merges = s.merges;
        merges.sort();
        QCOMPARE(merges, (QStringList{QStringLiteral("A1:A2"), QStringLiteral("A6:B6"), QStringLiteral("B1:C1")}));
        QCOMPARE(s.formats.value(QStringLiteral("B3")), QStringLiteral("0.0;-0.0;#"));
        QCOMPARE(QString(s.autoFilter).remove(u'$').section(u'!', -1), QStringLiteral("A2:C2"));
        if (format == int(FileFormat::Xls)) {
            // An .xls shows the filter's buttons only as drawing objects: one drop-down on each
            // cell of the filter row, counted by the sheet and, with their group, by the workbook.
            QCOMPARE(s.filterButtons, (QStringList{QStringLiteral("A2"), QStringLiteral("B2"), QStringLiteral("C2")}));
            QCOMPARE(s.filterButtonCount, 3);
            QCOMPARE(s.drawingGroupShapes, 4);
        }
        QCOMPARE(s.freezeRows, 2);
        QCOMPARE(s.freezeCols, 1);
        QVERIFY(s.landscape);
        QCOMPARE(s.fitWide, 2);
        QCOMPARE(s.fitTall, 10000);
        QCOMPARE(s.pageHeader, QStringLiteral("&L&F&RСтраница &P"));
        QCOMPARE(QString(s.printTitles).remove(u'\''), printTitles);
        QCOMPARE(s.rows, 6);
        // Every row has a height, so that a wrapped text stays within its cell.
        const QHash<int, double> heights{{0, 18}, {1, 60}, {2, 16}, {3, 16}, {4, 16}, {5, 16}};
        QCOMPARE(s.rowHeights, heights);
    }

    // An .xls sheet refuses what its format cannot hold instead of writing a damaged file.
    void xlsRefusesTooManyRows() {
        QTemporaryDir dir;
        SheetLayout layout;
        layout.RowCount = 70000;
        layout.ColCount = 1;
        QVERIFY_THROWS_EXCEPTION(ExcelError, OpenSheetWriter(FileFormat::Xls, dir.filePath(QStringLiteral("t.xls")), layout));
    }
};

QTEST_APPLESS_MAIN(TestExcelWriters)
#include "tst_excelwriters.moc"
