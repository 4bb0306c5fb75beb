#include "PackageWriter.h"
#include "WorkbookReader.h"

#include "common/excel/SheetReader.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <xlsxwriter.h>

using namespace excel;

namespace {

QString KindName(CellKind kind) {
    switch (kind) {
    case CellKind::Empty: return QStringLiteral("Empty");
    case CellKind::Number: return QStringLiteral("Number");
    case CellKind::Text: return QStringLiteral("Text");
    case CellKind::Boolean: return QStringLiteral("Boolean");
    case CellKind::Error: return QStringLiteral("Error");
    case CellKind::Date: return QStringLiteral("Date");
    }
    return {};
}

// A whole sheet as "B3 Kind text" lines of its non-empty cells, the indexes of the rows given,
// the declared size, or the reader's error.
struct ReadResult {
    QStringList cells;
    QList<int> rows;
    int rowCount = -1;
    int columnCount = -1;
    QString error;
};

ReadResult ReadWorkbook(const QString& path) {
    ReadResult result;
    try {
        const auto reader = SheetReader::Open(path);
        result.rowCount = reader->RowCount();
        result.columnCount = reader->ColumnCount();
        SheetRow row;
        while (reader->NextRow(row)) {
            result.rows << row.index;
            for (std::size_t c = 0; c < row.cells.size(); ++c) {
                const SheetCell& cell = row.cells[c];
                if (cell.kind != CellKind::Empty)
                    result.cells << CellRef(row.index, int(c)) + QLatin1Char(' ') + KindName(cell.kind) + QLatin1Char(' ') + cell.text;
            }
        }
    } catch (const ReadError& e) {
        result.error = e.message();
    }
    return result;
}

// A workbook as an office user makes one: texts, rich text, numbers, booleans, formulas with
// their results, dates in several formats, and rows left out.
void WriteGeneratedWorkbook(const QString& path, bool constantMemory) {
    lxw_workbook_options options{};
    options.constant_memory = constantMemory;
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    auto format = [book](const char* code) {
        lxw_format* f = workbook_add_format(book);
        format_set_num_format(f, code);
        return f;
    };
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* builtIn14 = workbook_add_format(book);
    format_set_num_format_index(builtIn14, 14);
    lxw_format* day = format("dd.mm.yyyy");

    worksheet_write_string(sheet, 0, 0, "Кадастровый номер", nullptr);
    lxw_rich_string_tuple first{bold, const_cast<char*>("жирный")};
    lxw_rich_string_tuple second{nullptr, const_cast<char*>(" обычный")};
    lxw_rich_string_tuple* runs[] = {&first, &second, nullptr};
    worksheet_write_rich_string(sheet, 0, 1, runs, nullptr);

    const double numbers[] = {123456789012345, 1234.5, -7, 1e20, 0.1, 1e15, 999999999999999};
    for (int c = 0; c < 7; ++c)
        worksheet_write_number(sheet, 1, lxw_col_t(c), numbers[c], nullptr);

    worksheet_write_boolean(sheet, 2, 0, 1, nullptr);
    worksheet_write_boolean(sheet, 2, 1, 0, nullptr);

    worksheet_write_formula_num(sheet, 3, 0, "=1+2", nullptr, 3);
    worksheet_write_formula_str(sheet, 3, 1, "=\"A\"&\"B\"", nullptr, "AB");

    lxw_datetime march15{2023, 3, 15, 0, 0, 0};
    lxw_datetime march15noon{2023, 3, 15, 12, 30, 0};
    worksheet_write_datetime(sheet, 4, 0, &march15, day);
    worksheet_write_datetime(sheet, 4, 1, &march15noon, format("dd.mm.yyyy hh:mm"));
    worksheet_write_number(sheet, 4, 2, 45000, builtIn14);
    worksheet_write_number(sheet, 4, 3, 45000, format("#,##0.00"));
    worksheet_write_number(sheet, 4, 4, 45000, format("[Red]0.00"));
    worksheet_write_number(sheet, 4, 5, 1, day);
    worksheet_write_number(sheet, 4, 6, 0.5, format("hh:mm"));
    worksheet_write_number(sheet, 4, 7, 60, day);
    worksheet_write_number(sheet, 4, 8, 61, day);
    worksheet_write_number(sheet, 4, 9, -1, day);
    worksheet_write_number(sheet, 4, 10, 45000, format("\"день\" 0"));
    worksheet_write_number(sheet, 4, 11, 1.25, format("[h]:mm"));

    worksheet_write_string(sheet, 7, 2, "редкая", nullptr);
    worksheet_write_number(sheet, 9, 19, 5, nullptr);
    workbook_close(book);
}

} // namespace

class TestSheetReader : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QString& name, const std::vector<PackagePart>& parts) {
        const QString path = m_dir.filePath(name);
        QFile::remove(path);
        if (!WritePackage(path, parts)) qFatal("cannot write a test package");
        return path;
    }

private Q_SLOTS:
    void generatedWorkbookReadsAsTypedCells_data() {
        QTest::addColumn<QString>("cell");
        const char* cells[] = {
            "A1 Text Кадастровый номер",
            "B1 Text жирный обычный",
            "A2 Number 123456789012345",
            "B2 Number 1234,5",
            "C2 Number -7",
            "D2 Number 1E+20",
            "E2 Number 0,1",
            "F2 Number 1E+15",
            "G2 Number 999999999999999",
            "A3 Boolean TRUE",
            "B3 Boolean FALSE",
            "A4 Number 3",
            "B4 Text AB",
            "A5 Date 15.03.2023",
            "B5 Date 15.03.2023 12:30:00",
            "C5 Date 15.03.2023",
            "D5 Number 45000",
            "E5 Number 45000",
            "F5 Date 01.01.1900",
            "G5 Date 12:00:00",
            "H5 Number 60", // the 29th of February 1900 that never was
            "I5 Date 01.03.1900",
            "J5 Number -1",
            "K5 Number 45000",
            "L5 Date 01.01.1900 06:00:00",
            "C8 Text редкая",
            "T10 Number 5",
        };
        for (const char* cell : cells)
            QTest::newRow(cell) << QString::fromUtf8(cell);
    }

    void generatedWorkbookReadsAsTypedCells() {
        QFETCH(QString, cell);
        for (const bool constantMemory : {false, true}) {
            const QString path = m_dir.filePath(constantMemory ? "inline.xlsx" : "shared.xlsx");
            if (!QFile::exists(path)) WriteGeneratedWorkbook(path, constantMemory);
            const ReadResult read = ReadWorkbook(path);
            QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
            QVERIFY2(read.cells.contains(cell), qPrintable(read.cells.join(QLatin1Char('\n'))));
            QCOMPARE(read.cells.size(), 27);
            QCOMPARE(read.rows, QList<int>({0, 1, 2, 3, 4, 7, 9}));
            QCOMPARE(read.rowCount, 10);
            QCOMPARE(read.columnCount, 20);
        }
    }

    void sparseRowsArePaddedFromColumnA() {
        const QString path = write("sparse.xlsx", WorkbookParts(SheetXml(R"(<row r="2"><c r="C2"><v>1</v></c></row>)")));
        const auto reader = SheetReader::Open(path);
        SheetRow row;
        QVERIFY(reader->NextRow(row));
        QCOMPARE(row.index, 1);
        QCOMPARE(row.cells.size(), std::size_t(3));
        QCOMPARE(row.cells[0].kind, CellKind::Empty);
        QCOMPARE(row.cells[0].text, QString());
        QCOMPARE(row.cells[2].number, 1.0);
        QVERIFY(!reader->NextRow(row));
        QVERIFY(!reader->NextRow(row));
    }

    void handWrittenSheetsRead_data() {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QByteArray>("strings");
        QTest::addColumn<QByteArray>("styles");
        QTest::addColumn<QByteArray>("workbookPr");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<int>("columnCount");

        const QByteArray dateStyles = R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="1"><numFmt numFmtId="164" formatCode="dd/mm/yyyy;@"/></numFmts><cellStyleXfs count="2"><xf numFmtId="0"/><xf numFmtId="164"/></cellStyleXfs><cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="4"/></cellXfs></styleSheet>)";

        QTest::newRow("inline strings, errors, no references, size found by a pass")
            << SheetXml(R"(<row><c t="inlineStr"><is><t>один</t></is></c><c t="e"><v>#N/A</v></c><c/><c t="str"><v>x</v></c></row><row><c><v>2.5</v></c><c t="e"><v>#DIV/0!</v></c></row>)")
            << QByteArray() << QByteArray() << QByteArray()
            << QStringList{"A1 Text один", "B1 Error #N/A", "D1 Text x", "A2 Number 2,5", "B2 Error #DIV/0!"} << 2 << 4;
        QTest::newRow("shared strings: rich runs joined, phonetic runs left out")
            << SheetXml(R"(<row r="1"><c r="A1" t="s"><v>1</v></c><c r="B1" t="s"><v>0</v></c><c r="C1" t="s"><v>2</v></c></row>)", "A1:C1")
            << QByteArray("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>a&amp;b</t></si><si><r><t>Жир</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">ный </t></r><rPh sb=\"0\" eb=\"1\"><t>фонетика</t></rPh></si><si><t/></si></sst>")
            << QByteArray() << QByteArray() << QStringList{"A1 Text Жирный ", "B1 Text a&b", "C1 Text "} << 1 << 3;
        QTest::newRow("1900 date system, custom and built-in formats, cell styles not style records")
            << SheetXml(R"(<row r="1"><c r="A1" s="1"><v>45000</v></c><c r="B1" s="2"><v>45000</v></c><c r="C1" s="9"><v>45000</v></c></row>)")
            << QByteArray() << dateStyles << QByteArray()
            << QStringList{"A1 Date 15.03.2023", "B1 Number 45000", "C1 Number 45000"} << 1 << 3;
        QTest::newRow("1904 date system")
            << SheetXml(R"(<row r="1"><c r="A1" s="1"><v>0</v></c><c r="B1" s="1"><v>43538.75</v></c><c r="C1"><v>43538</v></c></row>)")
            << QByteArray() << dateStyles << QByteArray(R"(<workbookPr date1904="1"/>)")
            << QStringList{"A1 Date 01.01.1904", "B1 Date 15.03.2023 18:00:00", "C1 Number 43538"} << 1 << 3;
        QTest::newRow("ISO date cells")
            << SheetXml(R"(<row r="1"><c r="A1" t="d"><v>2023-03-15T00:00:00</v></c></row>)")
            << QByteArray() << QByteArray() << QByteArray() << QStringList{"A1 Date 15.03.2023"} << 1 << 1;
        QTest::newRow("prefixed elements")
            << QByteArray("<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData><x:row r=\"3\"><x:c r=\"B3\" t=\"n\"><x:v>1</x:v></x:c></x:row></x:sheetData></x:worksheet>")
            << QByteArray() << QByteArray() << QByteArray() << QStringList{"B3 Number 1"} << 3 << 2;
        QTest::newRow("declared size larger than the cells, cells out of order, a formula never calculated")
            << SheetXml(R"(<row r="1"><c r="C1"><v>3</v></c><c r="A1"><v>1</v></c><c r="B1"><f>1+1</f></c></row><row r="4"/>)", "A1:E20")
            << QByteArray() << QByteArray() << QByteArray() << QStringList{"A1 Number 1", "C1 Number 3"} << 20 << 5;
        QTest::newRow("an empty sheet")
            << SheetXml(QByteArray(), "A1") << QByteArray() << QByteArray() << QByteArray() << QStringList() << 0 << 0;
    }

    void handWrittenSheetsRead() {
        QFETCH(QByteArray, sheet);
        QFETCH(QByteArray, strings);
        QFETCH(QByteArray, styles);
        QFETCH(QByteArray, workbookPr);
        QFETCH(QStringList, cells);
        const ReadResult read = ReadWorkbook(write("hand.xlsx", WorkbookParts(sheet, strings, styles, workbookPr)));
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        QCOMPARE(read.cells, cells);
        QTEST(read.rowCount, "rowCount");
        QTEST(read.columnCount, "columnCount");
    }
};

QTEST_APPLESS_MAIN(TestSheetReader)
#include "tst_sheetreader.moc"
