#include "WorkbookReader.h"

#include "common/excel/ExcelError.h"
#include "common/excel/ExcelSheet.h"
#include "common/excel/ParallelDeflate.h"
#include "tests/fixtures/ThreadStarts.h"
#include "common/excel/SheetReader.h"

#include <zlib.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <system_error>
#include <thread>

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

    // Blocks deflated on several threads join into one raw deflate stream that inflates to the
    // blocks in their order, with the checksum and size of the whole; an empty block and blocks
    // of very different sizes included. Every thread is tried: one the system refuses to start
    // leaves the work to those started, or to the caller's thread when none was.
    void deflatedBlocksJoinIntoOneStream_data() {
        QTest::addColumn<QList<int>>("failing"); // the starts that fail, from 1
        QTest::newRow("three threads") << QList<int>{};
        QTest::newRow("the first thread fails to start") << QList<int>{1};
        QTest::newRow("the second thread fails to start") << QList<int>{2};
        QTest::newRow("only the last thread starts") << QList<int>{1, 2};
        QTest::newRow("no thread starts") << QList<int>{1, 2, 3};
    }
    void deflatedBlocksJoinIntoOneStream() {
        QFETCH(QList<int>, failing);
        const ThreadStarts starts(std::vector<int>(failing.begin(), failing.end()));
        std::string whole;
        std::string compressed;
        ParallelDeflate deflate([&](const char* data, std::size_t size) { compressed.append(data, size); }, 6, 3,
                                starts.Starter());
        QCOMPARE(starts.Asked(), 3);
        const std::size_t sizes[] = {1, 70000, 0, 1 << 20, 3 << 20, 5, 200000};
        unsigned seed = 7;
        for (const std::size_t size : sizes) {
            std::string block;
            for (std::size_t i = 0; i < size; ++i) {
                seed = seed * 1103515245u + 12345u;
                block += char('a' + (seed >> 16) % 7); // compressible, never the same run twice
            }
            whole += block;
            deflate.Write(block);
            QVERIFY(block.empty());
        }
        deflate.Finish();
        QCOMPARE(deflate.Size(), std::uint64_t(whole.size()));
        QCOMPARE(deflate.Crc(), std::uint32_t(crc32_z(0, reinterpret_cast<const Bytef*>(whole.data()), whole.size())));
        QVERIFY(compressed.size() < whole.size() / 2);

        z_stream z{};
        QCOMPARE(inflateInit2(&z, -15), Z_OK);
        std::string inflated(whole.size() + 1, '\0');
        z.next_in = reinterpret_cast<Bytef*>(compressed.data());
        z.avail_in = uInt(compressed.size());
        z.next_out = reinterpret_cast<Bytef*>(inflated.data());
        z.avail_out = uInt(inflated.size());
        QCOMPARE(inflate(&z, Z_FINISH), Z_STREAM_END); // the last block ends the stream
        QCOMPARE(z.avail_in, 0u);
        inflated.resize(inflated.size() - z.avail_out);
        inflateEnd(&z);
        QVERIFY(inflated == whole);
    }

    // An .xlsx keeps every number exactly (the shortest digits that read back as the same value)
    // and every text as it was: the XML's special characters, characters XML cannot hold, texts
    // that read like the format's escape, blanks at either end and characters beyond U+FFFF. A
    // sheet that spans many compressed blocks reads back whole, its checksum checked.
    void xlsxKeepsValuesExactly() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.xlsx"));
        const double numbers[] = {0.1 + 0.2, 1e20, -1.2345e-5, 123456789012345678.0, std::numeric_limits<double>::denorm_min(),
                                  -0.0, 45003};
        const QString texts[] = {QStringLiteral("a & <b> \x01 c"), QStringLiteral(" ведущий пробел"),
                                 QStringLiteral("_x0041_"),         QStringLiteral("строка\r\nдругая"),
                                 QStringLiteral("знак 😀"),          QStringLiteral("_x005f_ \uFFFE _x12_ _x005F_")};
        constexpr int kTexts = int(std::size(texts));
        constexpr int kRows = 40000;
        SheetLayout layout;
        layout.RowCount = kRows;
        layout.ColCount = 7;
        const int text = layout.StyleIndex({QStringLiteral("@"), HAlign::General, false, false, false, false, false});
        {
            const auto writer = OpenSheetWriter(FileFormat::Xlsx, path, layout);
            std::vector<Cell> cells(7);
            for (int c = 0; c < 7; ++c)
                cells[size_t(c)].SetNumber(numbers[c], -1);
            writer->WriteRow(0, cells);
            cells.assign(7, Cell());
            for (int c = 0; c < kTexts; ++c)
                cells[size_t(c)].SetText(texts[c], text);
            writer->WriteRow(1, cells);
            for (int r = 2; r < kRows; ++r) {
                for (int c = 0; c < 7; ++c)
                    cells[size_t(c)].SetNumber(r * 7 + c + 0.5, -1);
                writer->WriteRow(r, cells);
            }
            writer->Finish();
        }
        const SheetContent s = ReadXlsx(path);
        QVERIFY(s.ok);
        for (int c = 0; c < 7; ++c) {
            const double got = s.numbers.value(CellRef(0, c));
            QVERIFY2(got == numbers[c] && std::signbit(got) == std::signbit(numbers[c]), qPrintable(CellRef(0, c)));
        }
        // As the sheet's XML holds them: a reader that knows the format's escapes undoes them.
        QCOMPARE(s.texts.value(QStringLiteral("A2")), QStringLiteral("a & <b> _x0001_ c"));
        QCOMPARE(s.texts.value(QStringLiteral("B2")), QStringLiteral(" ведущий пробел"));
        QCOMPARE(s.texts.value(QStringLiteral("C2")), QStringLiteral("_x005F_x0041_"));
        QCOMPARE(s.texts.value(QStringLiteral("D2")), QStringLiteral("строка_x000D_\nдругая"));
        QCOMPARE(s.texts.value(QStringLiteral("E2")), QStringLiteral("знак 😀"));
        QCOMPARE(s.texts.value(QStringLiteral("F2")), QStringLiteral("_x005F_x005f_ _xFFFE_ _x12_ _x005F_x005F_"));
        QCOMPARE(s.formats.value(QStringLiteral("A2")), QStringLiteral("@"));

        const auto reader = SheetReader::Open(path);
        QCOMPARE(reader->RowCount(), kRows);
        QCOMPARE(reader->ColumnCount(), 7);
        SheetRow row;
        int rows = 0;
        while (reader->NextRow(row)) {
            // Our own reader undoes the escapes: every text comes back as it was written.
            if (row.index == 1)
                for (int c = 0; c < kTexts; ++c) {
                    QCOMPARE(row.cells[size_t(c)].kind, CellKind::Text);
                    QCOMPARE(row.cells[size_t(c)].text, texts[c]);
                }
            ++rows;
        }
        QCOMPARE(rows, kRows);
        QCOMPARE(row.cells[6].number, (kRows - 1) * 7 + 6 + 0.5);
    }

    // A cell that names a style the layout lacks is refused, in both formats, rather than written
    // with whatever lies past the styles.
    void unknownStyleIsRefused_data() {
        QTest::addColumn<int>("format");
        QTest::newRow("xlsx") << int(FileFormat::Xlsx);
        QTest::newRow("xls") << int(FileFormat::Xls);
    }
    void unknownStyleIsRefused() {
        QFETCH(int, format);
        QTemporaryDir dir;
        SheetLayout layout;
        layout.RowCount = 1;
        layout.ColCount = 2;
        const int bold = layout.StyleIndex({QString(), HAlign::General, false, false, false, true, false});
        const auto writer = OpenSheetWriter(FileFormat(format), dir.filePath(QStringLiteral("t")), layout);
        std::vector<Cell> cells(2);
        cells[0].SetNumber(1, bold);
        cells[1].SetText(QStringLiteral("x"), bold + 1);
        QVERIFY_THROWS_EXCEPTION(ExcelError, writer->WriteRow(0, cells));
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
