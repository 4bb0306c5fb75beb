/*
 * Tests the spreadsheet reader on .xlsx and .xls input and checks which rows, typed cells, sheet
 * sizes and error messages come back. The input is made by libxlsxwriter, by the program's own
 * .xls writer, by hand from XML parts or BIFF8 records, or taken from fixture files. Most tests
 * write a file into a temporary folder, read it through SheetReader and flatten the result into
 * lines such as "B3 Boolean FALSE", so that one string comparison covers position, kind and text.
 * Damaged input must end in a ReadError whose message holds an expected piece of text. The last
 * test mutates two real workbooks for a few seconds, where the only demand is that nothing but a
 * ReadError escapes the reader.
 */
#include "PackageWriter.h"
#include "WorkbookReader.h"

#include "common/excel/Biff8Data.h"
#include "common/excel/Biff8Records.h"
#include "common/excel/CompoundFileWriter.h"
#include "common/excel/ExcelSheet.h"
#include "common/excel/SheetReader.h"

#include <QBuffer>

#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <xlsxwriter.h>

#include <limits>
#include <map>

using namespace excel;

namespace {

// The switch has no default, so a compiler can warn when a kind is added. Until a case exists, the
// null string returned at the end leaves a gap in the "A1 Kind text" line, which then matches no
// expected one.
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

// What the generated .xlsx and the office suite's .xls both hold, cell by cell.
const char* const kCellsOfBothSamples[] = {
    "A1 Text Кадастровый номер",
    "B1 Text жирный обычный",
    "A2 Number 123456789012345",
    "B2 Number 1234,5",
    "C2 Number -7",
    "D2 Number 1E+20",
    "E2 Number 0,1",
    "A3 Boolean TRUE",
    "A4 Number 3",
    "B4 Text AB",
    "A5 Date 15.03.2023",
    "B5 Date 15.03.2023 12:30:00",
    "C5 Date 15.03.2023",
    "C8 Text редкая",
    "T10 Number 5",
    nullptr,
};

// A whole sheet as "B3 Kind text" lines of its non-empty cells, the indexes of the rows given,
// the declared size, or the reader's error.
struct ReadResult {
    QStringList cells;
    QList<int> rows;
    // Stays -1 when opening the file fails, which keeps that apart from the 0 of an empty sheet.
    int rowCount = -1;
    int columnCount = -1;
    QString error;
};

// Turns a ReadError into data, so that callers can compare a failure like any other result.
// Another type of exception is let through on purpose and fails the running test. What was
// collected before the error stays in the result.
ReadResult ReadWorkbook(const QString& path) {
    ReadResult result;
    try {
        const auto reader = SheetReader::Open(path);
        // The sizes are asked for before the first row. For a file that declares none, the reader
        // has to find them first and still deliver the rows from the top afterwards.
        result.rowCount = reader->RowCount();
        result.columnCount = reader->ColumnCount();
        SheetRow row;
        while (reader->NextRow(row)) {
            // The index is zero-based and is noted even when the row has no filled cell, so the
            // list shows exactly which rows the reader delivered.
            result.rows << row.index;
            for (std::size_t c = 0; c < row.cells.size(); ++c) {
                const SheetCell& cell = row.cells[c];
                // Cells that only pad a row are dropped here. An empty string is not padding: it
                // has the kind Text and gives a line ending in "Text ", with the trailing space.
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
    // With constant_memory libxlsxwriter flushes each row when the next one begins and writes
    // strings into the cells instead of a shared table. The cells below must therefore be written
    // in ascending row order; a late write to an earlier row would be lost in that mode.
    lxw_workbook_options options{};
    options.constant_memory = constantMemory;
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    // Each call adds a new format to the workbook, which owns it; workbook_close releases it
    // together with the sheet.
    auto format = [book](const char* code) {
        lxw_format* f = workbook_add_format(book);
        format_set_num_format(f, code);
        return f;
    };
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    // A built-in format is stored by its number alone, without a format code in the file. The
    // reader has to know by itself that 14 is a date for C5 to read as 15.03.2023.
    lxw_format* builtIn14 = workbook_add_format(book);
    format_set_num_format_index(builtIn14, 14);
    lxw_format* day = format("dd.mm.yyyy");

    worksheet_write_string(sheet, 0, 0, "Кадастровый номер", nullptr);
    lxw_rich_string_tuple first{bold, const_cast<char*>("жирный")};
    lxw_rich_string_tuple second{nullptr, const_cast<char*>(" обычный")};
    lxw_rich_string_tuple* runs[] = {&first, &second, nullptr};
    worksheet_write_rich_string(sheet, 0, 1, runs, nullptr);

    // The values sit around the limit of 15 digits: 999999999999999 is expected in full, while
    // 1e15, only one more, is expected as "1E+15". The text also has a decimal comma, so 1234.5
    // gives "1234,5".
    const double numbers[] = {123456789012345, 1234.5, -7, 1e20, 0.1, 1e15, 999999999999999};
    for (int c = 0; c < 7; ++c)
        worksheet_write_number(sheet, 1, lxw_col_t(c), numbers[c], nullptr);

    worksheet_write_boolean(sheet, 2, 0, 1, nullptr);
    worksheet_write_boolean(sheet, 2, 1, 0, nullptr);

    // libxlsxwriter calculates nothing; the last argument is stored as the formula's result. The
    // reader must return that stored result, here 3, and "AB" for the next cell.
    worksheet_write_formula_num(sheet, 3, 0, "=1+2", nullptr, 3);
    worksheet_write_formula_str(sheet, 3, 1, "=\"A\"&\"B\"", nullptr, "AB");

    // Serial day 45000 is the same day as this one, 15.03.2023, which is why A5 and C5 expect the
    // same text although one is written as a date and the other as a number.
    lxw_datetime march15{2023, 3, 15, 0, 0, 0};
    lxw_datetime march15noon{2023, 3, 15, 12, 30, 0};
    worksheet_write_datetime(sheet, 4, 0, &march15, day);
    worksheet_write_datetime(sheet, 4, 1, &march15noon, format("dd.mm.yyyy hh:mm"));
    worksheet_write_number(sheet, 4, 2, 45000, builtIn14);
    // The same 45000 under formats that must not pass for dates. In "[Red]0.00" the letter d
    // belongs to a colour name, and the quoted word in a later format is plain text. Both cells
    // are expected as Number.
    worksheet_write_number(sheet, 4, 3, 45000, format("#,##0.00"));
    worksheet_write_number(sheet, 4, 4, 45000, format("[Red]0.00"));
    // The low end of the 1900 system: 1 is 01.01.1900 and 61 is 01.03.1900. The day between
    // February 28 and March 1, serial 60, has no real date and stays a number, as does -1,
    // although both have a date format.
    worksheet_write_number(sheet, 4, 5, 1, day);
    // A value below 1 has no day part, so 0.5 is expected as the time alone, 12:00:00.
    worksheet_write_number(sheet, 4, 6, 0.5, format("hh:mm"));
    worksheet_write_number(sheet, 4, 7, 60, day);
    worksheet_write_number(sheet, 4, 8, 61, day);
    worksheet_write_number(sheet, 4, 9, -1, day);
    worksheet_write_number(sheet, 4, 10, 45000, format("\"день\" 0"));
    // Unlike a colour, the bracketed [h] does mark a time. 1.25 is day 1 plus a quarter of a day,
    // so the text is "01.01.1900 06:00:00".
    worksheet_write_number(sheet, 4, 11, 1.25, format("[h]:mm"));

    // Rows 6, 7 and 9 are left out, to show that the reader skips them. The single cell in T10
    // sets the size of the sheet: 10 rows and 20 columns.
    worksheet_write_string(sheet, 7, 2, "редкая", nullptr);
    worksheet_write_number(sheet, 9, 19, 5, nullptr);
    // Only closing writes the file to disk and frees the workbook, so nothing made from it may be
    // used afterwards.
    workbook_close(book);
}

// The cells of a sheet by reference ("B3").
std::map<QString, SheetCell> CellsByRef(const QString& path) {
    // Padding cells are kept with the kind Empty, so a lookup with at() throws only for a
    // reference the reader delivered no cell for. A ReadError is not caught here and fails the
    // calling test.
    std::map<QString, SheetCell> cells;
    const auto reader = SheetReader::Open(path);
    SheetRow row;
    while (reader->NextRow(row))
        for (std::size_t c = 0; c < row.cells.size(); ++c)
            cells[CellRef(row.index, int(c))] = row.cells[c];
    return cells;
}

QString Fixture(const char* name) {
    return QStringLiteral(TEST_SOURCE_DIR "/fixtures/") + QLatin1String(name);
}

// --- .xls streams made record by record ---------------------------------------------------------

using biff8::RecordData;

// Without data the record is a bare header of 4 bytes, as for EOF. WorkbookStream counts on that
// size.
QByteArray Rec(std::uint16_t type, const RecordData& data = RecordData()) {
    QByteArray out;
    biff8::PutRecord(out, type, data);
    return out;
}

// The kind tells the globals from a sheet or an embedded chart. The version can be changed so that
// a stream can claim to be from Excel 5.0.
QByteArray Bof(std::uint16_t kind, std::uint16_t version = biff8::kBiff8Version) {
    return Rec(biff8::rec::Bof, RecordData().u16(version).u16(kind).u32(0).u32(0));
}

// A cell record's position and style: row, column, XF.
RecordData At(int row, int column, int xf = 15) {
    // The casts keep the low 16 bits, so a row or column above 65535 would wrap round instead of
    // failing. XF 15 is the usual plain cell style of BIFF8; a test that wants a date has to give
    // another index.
    return RecordData().u16(std::uint16_t(row)).u16(std::uint16_t(column)).u16(std::uint16_t(xf));
}

// A whole workbook stream: the globals with one sheet named in BOUNDSHEET, then that sheet.
QByteArray WorkbookStream(const QByteArray& globals, const QByteArray& sheet, std::uint8_t sheetType = 0,
                          std::uint16_t version = biff8::kBiff8Version) {
    // The version given goes into the BOF of the globals only; the sheet's BOF keeps the BIFF8
    // one.
    const QByteArray head = Bof(biff8::kBofGlobals, version) + globals;
    // A trial record with offset 0, made only to learn its length. The offset field has a fixed
    // width, so the real record below is just as long.
    const QByteArray boundSheet = Rec(biff8::rec::BoundSheet, RecordData().u32(0).u8(0).u8(sheetType).text8("A"));
    // The sheet starts after the globals' BOF and records, the BOUNDSHEET record and the 4 bytes
    // of the EOF that closes the globals. A record added between them must be counted here too, or
    // the offset misses the sheet's BOF.
    const std::uint32_t sheetOffset = std::uint32_t(head.size() + boundSheet.size() + 4);
    QByteArray stream = head + Rec(biff8::rec::BoundSheet, RecordData().u32(sheetOffset).u8(0).u8(sheetType).text8("A")) +
                        Rec(biff8::rec::Eof) + Bof(biff8::kBofSheet) + sheet + Rec(biff8::rec::Eof);
    // The zeros come after the sheet's EOF and so add no record to it. A short stream becomes
    // exactly 4096 bytes, 8 sectors of 512, on which the sector numbers of the container tests
    // rely.
    stream.append(std::max<qsizetype>(0, 4096 - stream.size()), '\0'); // the writer keeps streams out of the mini stream
    return stream;
}

// The stream name can be changed because the reader tells kinds of compound files apart by it:
// "Book" or "EncryptedPackage" must give errors of their own. A failed open aborts the whole run,
// since a test without its input proves nothing.
void WriteCompoundFile(const QString& path, const QByteArray& stream, const QString& streamName = QStringLiteral("Workbook")) {
    QFile file(path);
    QBuffer buffer;
    buffer.setData(stream);
    if (!file.open(QIODevice::WriteOnly) || !buffer.open(QIODevice::ReadOnly)) qFatal("cannot write a test file");
    cfb::WriteSingleStreamFile(file, streamName, buffer, stream.size());
}

// A shared-string table of plain texts.
QByteArray Sst(const QStringList& texts) {
    RecordData d;
    // The table starts with two counts, the uses of strings in the workbook and the different
    // strings. Both get the number of texts, so a text can be told to a cell by its place in the
    // list.
    d.u32(std::uint32_t(texts.size())).u32(std::uint32_t(texts.size()));
    for (const QString& text : texts)
        d.text16(text);
    return Rec(biff8::rec::Sst, d);
}

// A few random changes of the kinds that break parsers: a byte replaced, bytes put in or taken
// out, a piece copied elsewhere, a number at its limits, a token of the format.
QByteArray Mutate(QByteArray data, QRandomGenerator& random) {
    // The tokens are aimed at what a parser trusts: tags that close or open too much, the last
    // cell of a sheet, a reference to character 0, and numbers that are too large or negative.
    static const QByteArray tokens[] = {"<", ">", "</row>", "<row>", "<c>", " r=\"XFD1048576\"", " t=\"s\"", "&#0;",
                                        "99999999999", "-1", "\xFF\xFF\xFF\xFF", "\xFE\xFF\xFF\xFF", "\x00\x00",
                                        "\x3C\x00\x20\x00", "\xFC\x00"};
    // One to four changes. The loop also ends when a removal has left no bytes, because no
    // position could be picked then.
    const int changes = 1 + random.bounded(4);
    for (int i = 0; i < changes && !data.isEmpty(); ++i) {
        const int at = random.bounded(int(data.size()));
        switch (random.bounded(5)) {
        case 0:
            data[at] = char(random.bounded(256));
            break;
        case 1:
            // Inserts one to eight copies of the same byte, which shifts whatever follows; in a
            // binary file later lengths and offsets then point to the wrong place.
            data.insert(at, QByteArray(1 + random.bounded(8), char(random.bounded(256))));
            break;
        case 2:
            // Takes out up to 16 bytes. Near the end it takes just what is left.
            data.remove(at, 1 + random.bounded(16));
            break;
        case 3: {
            // The piece is copied out first, so inserting into the array it came from cannot
            // change it. Repeating real content gives input that is well formed in part and gets
            // deeper into the parser.
            const QByteArray piece = data.mid(random.bounded(int(data.size())), 1 + random.bounded(64));
            data.insert(at, piece);
            break;
        }
        default: {
            const QByteArray& token = tokens[random.bounded(int(std::size(tokens)))];
            // The token overwrites as many bytes as it has itself, so the data keeps its length
            // and later offsets still hold. Near the end fewer bytes are replaced: with 2 bytes
            // left, a token of 4 makes the data 2 longer.
            data.replace(at, std::min<int>(int(token.size()), int(data.size()) - at), token);
            break;
        }
        }
    }
    return data;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the one
// of the same name. The temporary folder lives as long as the object, so tests share it and need
// different file names unless they mean to overwrite.
class TestSheetReader : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Removes an earlier file of the same name, as loops write their cases to one path again and
    // again. A failed write aborts the run, so that a test cannot go on to read a stale or missing
    // file.
    QString write(const QString& name, const std::vector<PackagePart>& parts) {
        const QString path = m_dir.filePath(name);
        QFile::remove(path);
        if (!WritePackage(path, parts)) qFatal("cannot write a test package");
        return path;
    }

private Q_SLOTS:
    // Each expected line is both the row's name and its value, so a failure names the cell at
    // once. The names have to stay unique over both lists for that to help.
    void generatedWorkbookReadsAsTypedCells_data() {
        QTest::addColumn<QString>("cell");
        const char* cells[] = {
            "F2 Number 1E+15",
            "G2 Number 999999999999999",
            "B3 Boolean FALSE",
            "D5 Number 45000",
            "E5 Number 45000",
            "F5 Date 01.01.1900",
            "G5 Date 12:00:00",
            "H5 Number 60", // the 29th of February 1900 that never was
            "I5 Date 01.03.1900",
            "J5 Number -1",
            "K5 Number 45000",
            "L5 Date 01.01.1900 06:00:00",
            nullptr,
        };
        // The two arrays differ in length and decay to pointers here, so each ends in nullptr to
        // stop the inner loop. An entry placed after the nullptr would not be tested.
        for (const char* const* list : std::initializer_list<const char* const*>{kCellsOfBothSamples, cells})
            for (const char* const* cell = list; *cell; ++cell)
                QTest::newRow(*cell) << QString::fromUtf8(*cell);
    }

    void generatedWorkbookReadsAsTypedCells() {
        QFETCH(QString, cell);
        // Both ways of storing strings, in a shared table and inside the cells, must read the
        // same.
        for (const bool constantMemory : {false, true}) {
            const QString path = m_dir.filePath(constantMemory ? "inline.xlsx" : "shared.xlsx");
            // The function runs once per expected cell, but each workbook is written only the
            // first time and then read again from the shared folder.
            if (!QFile::exists(path)) WriteGeneratedWorkbook(path, constantMemory);
            const ReadResult read = ReadWorkbook(path);
            QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
            QVERIFY2(read.cells.contains(cell), qPrintable(read.cells.join(QLatin1Char('\n'))));
            // 15 cells common to both samples plus 12 of this one. Each data row checks that its
            // own cell is there, so with the total fixed no unexpected cell can slip in. A cell
            // added to the generated workbook needs a line above and a new total.
            QCOMPARE(read.cells.size(), 27);
            // Zero-based, so 7 and 9 are the rows of C8 and T10; the rows never written do not
            // come as empty ones.
            QCOMPARE(read.rows, QList<int>({0, 1, 2, 3, 4, 7, 9}));
            QCOMPARE(read.rowCount, 10);
            QCOMPARE(read.columnCount, 20);
        }
    }

    // A row that has only C2 must come with three cells, so that a cell's place in the vector is
    // its column. The index comes from the row's own number: 2 in the XML gives 1.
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
        // Asked twice, because reaching the end must be repeatable: a further call returns false
        // again and does not start over or throw.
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

        // A cell's "s" is an index into cellXfs: 1 leads to the custom format 164, a date, and 2
        // to built-in format 4, a number. The text section after the semicolon in the date format
        // must not spoil its recognition.
        const QByteArray dateStyles = R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="1"><numFmt numFmtId="164" formatCode="dd/mm/yyyy;@"/></numFmts><cellStyleXfs count="2"><xf numFmtId="0"/><xf numFmtId="164"/></cellStyleXfs><cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="4"/></cellXfs></styleSheet>)";

        // Cells and rows without a reference take the next free place. The bare <c/> yields no
        // line but still uses up C1, so the text after it lands in D1.
        QTest::newRow("inline strings, errors, no references, size found by a pass")
            << SheetXml(R"(<row><c t="inlineStr"><is><t>один</t></is></c><c t="e"><v>#N/A</v></c><c/><c t="str"><v>x</v></c></row><row><c><v>2.5</v></c><c t="e"><v>#DIV/0!</v></c></row>)")
            << QByteArray() << QByteArray() << QByteArray()
            << QStringList{"A1 Text один", "B1 Error #N/A", "D1 Text x", "A2 Number 2,5", "B2 Error #DIV/0!"} << 2 << 4;
        // The cells name the strings out of table order: A1 takes entry 1, the joined runs with
        // their trailing space, and B1 entry 0. Entry 2 is empty, yet C1 is still a Text cell.
        QTest::newRow("shared strings: rich runs joined, phonetic runs left out")
            << SheetXml(R"(<row r="1"><c r="A1" t="s"><v>1</v></c><c r="B1" t="s"><v>0</v></c><c r="C1" t="s"><v>2</v></c></row>)", "A1:C1")
            << QByteArray("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>a&amp;b</t></si><si><r><t>Жир</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">ный </t></r><rPh sb=\"0\" eb=\"1\"><t>фонетика</t></rPh></si><si><t/></si></sst>")
            << QByteArray() << QByteArray() << QStringList{"A1 Text Жирный ", "B1 Text a&b", "C1 Text "} << 1 << 3;
        // A line break typed into a cell is stored by an office suite as "_x000D_" and a line feed.
        QTest::newRow("escapes undone in shared, inline and formula texts; what only resembles one kept")
            << SheetXml(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c><c r="D1" t="inlineStr"><is><t>a_x0001_z</t></is></c><c r="E1" t="str"><f>A1</f><v>x_x000d_y</v></c></row>)", "A1:E1")
            << QByteArray("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"3\" uniqueCount=\"3\">"
                          "<si><t xml:space=\"preserve\">строка_x000D_\nдругая</t></si>"
                          "<si><r><t>_x005F_x0041_</t></r><r><rPr><b/></rPr><t>_xD83D__xDE00_</t></r></si>"
                          "<si><t>_x41_ _x00G1_ _X0041_ _xD83D_ _x005F_</t></si></sst>")
            << QByteArray() << QByteArray()
            << QStringList{"A1 Text строка\r\nдругая", "B1 Text _x0041_😀", "C1 Text _x41_ _x00G1_ _X0041_ \uFFFD _",
                           "D1 Text a\x01z", "E1 Text x\ry"}
            << 1 << 5;
        // C1 points to style 9 where only three exist; it is read as an unstyled number instead of
        // failing.
        QTest::newRow("1900 date system, custom and built-in formats, cell styles not style records")
            << SheetXml(R"(<row r="1"><c r="A1" s="1"><v>45000</v></c><c r="B1" s="2"><v>45000</v></c><c r="C1" s="9"><v>45000</v></c></row>)")
            << QByteArray() << dateStyles << QByteArray()
            << QStringList{"A1 Date 15.03.2023", "B1 Number 45000", "C1 Number 45000"} << 1 << 3;
        // Day 0 is 01.01.1904 here, and .75 of a day is 18:00. The day that is 45000 in the 1900
        // system is 43538 in this one, 1462 less. C1 has no date style and keeps the bare number.
        QTest::newRow("1904 date system")
            << SheetXml(R"(<row r="1"><c r="A1" s="1"><v>0</v></c><c r="B1" s="1"><v>43538.75</v></c><c r="C1"><v>43538</v></c></row>)")
            << QByteArray() << dateStyles << QByteArray(R"(<workbookPr date1904="1"/>)")
            << QStringList{"A1 Date 01.01.1904", "B1 Date 15.03.2023 18:00:00", "C1 Number 43538"} << 1 << 3;
        // The value is a date written out, not a serial number, so it is a date without any style.
        // Midnight leaves no time in the text.
        QTest::newRow("ISO date cells")
            << SheetXml(R"(<row r="1"><c r="A1" t="d"><v>2023-03-15T00:00:00</v></c></row>)")
            << QByteArray() << QByteArray() << QByteArray() << QStringList{"A1 Date 15.03.2023"} << 1 << 1;
        // The elements must be found whatever prefix is bound to the namespace. Only B3 exists, so
        // the size found is 3 rows and 2 columns.
        QTest::newRow("prefixed elements")
            << QByteArray("<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData><x:row r=\"3\"><x:c r=\"B3\" t=\"n\"><x:v>1</x:v></x:c></x:row></x:sheetData></x:worksheet>")
            << QByteArray() << QByteArray() << QByteArray() << QStringList{"B3 Number 1"} << 3 << 2;
        // The declared A1:E20 wins over the cells found, hence 20 and 5. C1 stands before A1 in
        // the XML but the row comes out sorted by column, and a formula without a stored value is
        // Empty, so B1 gives no line.
        QTest::newRow("declared size larger than the cells, cells out of order, a formula never calculated")
            << SheetXml(R"(<row r="1"><c r="C1"><v>3</v></c><c r="A1"><v>1</v></c><c r="B1"><f>1+1</f></c></row><row r="4"/>)", "A1:E20")
            << QByteArray() << QByteArray() << QByteArray() << QStringList{"A1 Number 1", "C1 Number 3"} << 20 << 5;
        // A declared size of "A1" without any cell counts as no rows and no columns, not as one of
        // each.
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
        // Compares the whole list, so the order of the cells and the absence of others are checked
        // too.
        QCOMPARE(read.cells, cells);
        // QTEST takes the expected value from the data column of that name, which is why the two
        // sizes are not fetched above.
        QTEST(read.rowCount, "rowCount");
        QTEST(read.columnCount, "columnCount");
    }

    // Made once with an office suite from the .fods beside them (soffice --convert-to xls).
    void officeSuiteXlsReadsAsTypedCells_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("cell");
        // The lines for this file only. "E4 Text " ends in a space on purpose: the cell holds an
        // empty string, and an editor that trims the literal would break the match.
        const char* cells[] = {
            "B3 Number 0", // the suite keeps a typed-in boolean as a number
            "C4 Error #DIV/0!",
            "D4 Error #N/A",
            "E4 Text ",
            "F4 Number 246913578024690",
            "A12 Number 1",
            "C12 Number 3",
            "D12 Number 0,5",
            nullptr,
        };
        for (const char* const* list : std::initializer_list<const char* const*>{kCellsOfBothSamples, cells})
            for (const char* const* cell = list; *cell; ++cell)
                QTest::newRow(*cell) << Fixture("cells.xls") << QString::fromUtf8(*cell);
        // A1 and B1 show the same day with and without a date format: as serial 43538 of the 1904
        // system it is 15.03.2023.
        const char* dates1904[] = {"A1 Date 15.03.2023", "B1 Number 43538", "A2 Date 01.01.1904",
                                   "B2 Date 15.03.2023 18:00:00"};
        for (const char* cell : dates1904)
            QTest::newRow(cell) << Fixture("dates1904.xls") << QString::fromUtf8(cell);
    }

    void officeSuiteXlsReadsAsTypedCells() {
        QFETCH(QString, file);
        QFETCH(QString, cell);
        const ReadResult read = ReadWorkbook(file);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        // The list of cells is cut to 3000 characters for the message, because this sheet also
        // holds a text of 9000. Only the presence of one cell is tested here; rows and size have a
        // test of their own.
        QVERIFY2(read.cells.contains(cell), qPrintable(read.cells.join(QLatin1Char('\n')).left(3000)));
    }

    void officeSuiteXlsKeepsRowsSizeAndLongStrings() {
        const ReadResult read = ReadWorkbook(Fixture("cells.xls"));
        // Rows 10 and 11 are the long text and the last line of values, which the generated .xlsx
        // does not have; the other indexes are the same as there.
        QCOMPARE(read.rows, QList<int>({0, 1, 2, 3, 4, 7, 9, 10, 11}));
        QCOMPARE(read.rowCount, 12);
        QCOMPARE(read.columnCount, 20);
        // 9000 characters: the shared-string table runs over several CONTINUE records.
        const SheetCell longText = CellsByRef(Fixture("cells.xls")).at(QStringLiteral("A11"));
        // The text repeats a piece of ten letters. With the exact length, a start and an end that
        // both fit the pattern, a character lost, doubled or misread at either end of the run
        // between records would show.
        QCOMPARE(longText.text.size(), 9000);
        QVERIFY(longText.text.startsWith(QStringLiteral("абвгдеёжзиабв")));
        QVERIFY(longText.text.endsWith(QStringLiteral("абвгдеёжзи")));
    }

    // libfreexl gives no value for a formula cell although the file holds its result; what it does
    // give must agree with our reader.
    void freexlAgreesWhereItReadsAndMissesFormulas() {
        const QString path = Fixture("formulas.xls");
        const SheetContent freexl = ReadXls(path);
        QVERIFY(freexl.ok);
        // Our cells may be more than libfreexl's, so the comparison goes one way, from its values
        // to ours. A cell that ours lacks makes at() throw, which fails the test.
        const auto ours = CellsByRef(path);
        for (auto it = freexl.texts.cbegin(); it != freexl.texts.cend(); ++it)
            QCOMPARE(ours.at(it.key()).text, it.value());
        for (auto it = freexl.numbers.cbegin(); it != freexl.numbers.cend(); ++it)
            QCOMPARE(ours.at(it.key()).number, it.value());
        // Each of these must be missing in libfreexl's result and filled in ours. If a later
        // libfreexl starts to read formula results, this part fails and shows that the difference
        // is gone.
        for (const char* formula : {"A3", "A4", "B4", "C4", "D4", "F4", "C5"}) {
            const QString ref = QString::fromLatin1(formula);
            QVERIFY2(!freexl.texts.contains(ref) && !freexl.numbers.contains(ref), formula);
            QVERIFY2(ours.at(ref).kind != CellKind::Empty, formula);
        }
    }

    void ourXlsWriterReadsBack() {
        // Writes with the program's own .xls writer and reads the file back, so the two sides must
        // agree on styles, number forms and rows.
        SheetLayout layout;
        layout.RowCount = 6;
        layout.ColCount = 3;
        // A filter puts drawing records and objects of its buttons after the cells.
        layout.HasAutoFilter = true;
        layout.AutoFilter = {0, 0, 0, 2};
        // The layout hands out the index that a cell passes to use the style; -1 below means a
        // cell without one. Of the two formats only the first may turn 45000 into a date.
        const int date = layout.StyleIndex({QStringLiteral("dd.mm.yyyy")});
        const int money = layout.StyleIndex({QStringLiteral("#,##0.00")});
        const QString path = m_dir.filePath("writer.xls");
        const auto writer = OpenSheetWriter(FileFormat::Xls, path, layout);
        std::vector<Cell> cells(3);
        cells[0].SetText(QStringLiteral("Участок"), -1);
        cells[1].SetNumber(45000, date);
        cells[2].SetNumber(1234.5, money);
        writer->WriteRow(0, cells);
        // Row 5 has two cells left unset before the filled one. They must not come back as values,
        // and rows 1 to 4, which are never written, must not come back at all.
        std::vector<Cell> sparse(3);
        sparse[2].SetNumber(123456789012345, -1);
        writer->WriteRow(5, sparse);
        // The file is complete only after this call, so it has to come before the reading.
        writer->Finish();
        const ReadResult read = ReadWorkbook(path);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        QCOMPARE(read.cells, QStringList({"A1 Text Участок", "B1 Date 15.03.2023", "C1 Number 1234,5",
                                          "C6 Number 123456789012345"}));
        QCOMPARE(read.rows, QList<int>({0, 5}));
        QCOMPARE(read.rowCount, 6);
        QCOMPARE(read.columnCount, 3);
    }

    void handBuiltXlsRecordsRead() {
        using namespace biff8;
        // A string of 6 wide characters that runs into a CONTINUE record, which says its
        // remaining characters are one byte each.
        RecordData formulaString;
        // The length counts characters over both records: 2 stand here with two bytes each, 4
        // follow in the next record.
        formulaString.u16(6).u8(kStringHighByte).chars(QStringLiteral("Ва"));
        RecordData rest;
        // The leading 0 is not a character but a fresh flags byte, with which a string's
        // characters go on in a CONTINUE record. D2 must read "Ваsia!"; a reader that kept the old
        // width would take the four bytes for two characters.
        rest.u8(0).u8('s').u8('i').u8('a').u8('!');
        // A shared string with formatting runs and an extension that cross into the next record.
        RecordData sst;
        // After the counts comes a string of 3 characters, with one formatting run of 4 bytes and
        // 4 bytes of extension announced before its text. The last u16 is the first half of the
        // run; the record ends in the middle of it.
        sst.u32(2).u32(2).u16(3).u8(kStringRich | kStringExtended).u16(1).u32(4).u8('a').u8('b').u8('c').u16(0);
        RecordData sstRest;
        // The other half of the run, then the 4 bytes of extension, with no flags byte in front
        // since no characters are continued. If the reader skips one byte too many or too few, the
        // second string comes out wrong.
        sstRest.u16(1).u32(0xDEADBEEF).text16(QStringLiteral("второй"));
        // Sets the 1904 date system and gives format 164 a date code in capitals. The 16 plain XF
        // records take indexes 0 to 15, so the one after them is 16, the style the date cell
        // names.
        const QByteArray globals = Rec(rec::DateMode, RecordData().u16(1)) +
                                   Rec(rec::Format, RecordData().u16(164).text16(QStringLiteral("DD.MM.YYYY"))) +
                                   QByteArray().append(Rec(rec::Xf, RecordData().u16(0).u16(0).u32(0))).repeated(16) +
                                   Rec(rec::Xf, RecordData().u16(0).u16(164).u32(0)) + Rec(rec::Sst, sst) +
                                   Rec(rec::Continue, sstRest);
        // An RK number holds an integer shifted left by 2, with flags in the two low bits: 12 with
        // the hundredths flag reads as 0,12. MULRK fills B1 to D1 before the record of A1 comes,
        // so the row must be put in column order. The second byte of BOOLERR tells an error from a
        // boolean: 1 and 0 make TRUE, 0x2A and 1 make #N/A.
        const QByteArray sheet =
            // 7, 43538 as a date of the 1904 system, and 12 hundredths.
            Rec(rec::MulRk, At(0, 1).u32(7u << 2 | kRkInteger).u16(16).u32(43538u << 2 | kRkInteger).u16(15)
                                .u32(12u << 2 | kRkInteger | kRkTimes100).u16(3)) +
            Rec(rec::LabelSst, At(0, 0).u32(0)) + Rec(rec::BoolErr, At(1, 0).u8(1).u8(0)) +
            Rec(rec::BoolErr, At(1, 1).u8(0x2A).u8(1)) +
            Rec(rec::Formula, At(1, 2).u8(kFormulaBoolean).u8(0).u8(0).u8(0).u16(0).u16(kFormulaNotNumber).u16(0).u32(0).u16(0)) +
            Rec(rec::Formula, At(1, 3).u8(kFormulaString).u8(0).u8(0).u8(0).u16(0).u16(kFormulaNotNumber).u16(0).u32(0).u16(0)) +
            Rec(rec::String, formulaString) + Rec(rec::Continue, rest) +
            Rec(rec::MulBlank, At(1, 4).u16(15).u16(5)) +
            // An embedded chart's substream: its EOF does not end the sheet.
            Bof(0x0020) + Rec(rec::Number, At(9, 9).f64(99)) + Rec(rec::Eof) +
            Rec(rec::LabelSst, At(3, 0).u32(1)) + Rec(rec::Label, At(3, 1).text16(QStringLiteral("метка")));
        const QString path = m_dir.filePath("hand.xls");
        WriteCompoundFile(path, WorkbookStream(globals, sheet));
        const ReadResult read = ReadWorkbook(path);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        QCOMPARE(read.cells, QStringList({"A1 Text abc", "B1 Number 7", "C1 Date 15.03.2023", "D1 Number 0,12",
                                          "A2 Boolean TRUE", "B2 Error #N/A", "C2 Boolean FALSE", "D2 Text Ваsia!",
                                          "A4 Text второй", "B4 Text метка"}));
        // Row 9 of the chart's substream must not appear, and A4 and B4, which follow that
        // substream, must not be lost.
        QCOMPARE(read.rows, QList<int>({0, 1, 3}));
        QCOMPARE(read.rowCount, 4); // no DIMENSIONS: found by a pass over the cells
        // The last value is in column D, but the blank cells reach column F and count for the
        // size.
        QCOMPARE(read.columnCount, 6);
    }

    void damagedOrForeignFilesGiveOneReadError() {
        using namespace biff8;
        const QByteArray ws = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
        auto sheet = [](const QByteArray& data) { return WorkbookParts(SheetXml(data)); };
        // Works on its own copy of the parts and swaps the content of the one named. A name that
        // matches none changes nothing, so it has to be spelled exactly as in the package.
        auto withPart = [](std::vector<PackagePart> parts, const QByteArray& name, const QByteArray& content) {
            for (PackagePart& part : parts)
                if (part.name == name) part.content = content;
            return parts;
        };
        const QByteArray sst = R"(<sst><si><t>one</t></si></sst>)";
        // A well-formed part that never ends: an opening tag, then empty elements.
        auto endless = [] {
            // Makes the part piece by piece. std::exchange returns the old flag, so only the first
            // piece gets the opening "<s>". "<a/>" is 4 bytes, repeated 262144 times, so one piece
            // is 1 MiB. Each call of endless() returns a fresh source that starts with the opening
            // tag again.
            return [opened = false]() mutable {
                const QByteArray elements = QByteArray("<a/>").repeated(1 << 18);
                return std::exchange(opened, true) ? elements : "<s>" + elements;
            };
        };
        // Letters that do not repeat in a pattern, so that a part of them is not refused for how
        // well it compresses.
        auto letters = [](int size) {
            // A linear congruential generator with a fixed start, so the text is the same in each
            // run. The unsigned arithmetic wraps round by definition, and the top byte is used
            // because the low bits of such a generator repeat soon. Every byte is overwritten, so
            // the array needs no initial value.
            QByteArray text(size, Qt::Uninitialized);
            quint32 state = 1;
            for (char& c : text) {
                state = state * 1664525u + 1013904223u;
                c = char('A' + (state >> 24) % 26);
            }
            return text;
        };
        // A workbook whose styles part is `size` bytes of an endless element.
        auto stylesOfSize = [&](qint64 size) {
            // Parts are picked by their position in what WorkbookParts returns, so a change of
            // order there breaks this. The first and the third come from calls with a styles
            // argument; the styles part itself has no content but a size and a source of bytes.
            return std::vector<PackagePart>{
                WorkbookParts(SheetXml(""), QByteArray(), "<styleSheet>")[0], WorkbookParts(SheetXml(""))[1],
                {"xl/_rels/workbook.xml.rels", WorkbookParts(SheetXml(""), QByteArray(), "x")[2].content},
                WorkbookParts(SheetXml(""))[3], {"xl/styles.xml", QByteArray(), size, endless()}};
        };
        struct Case {
            const char* name;
            std::vector<PackagePart> parts;
            const char* expected;
        };
        // The limits are passed by the smallest step: XFE follows XFD, the last column, and row
        // 1048577 follows the last row. 1e400 is too large for a double. Of the two large styles
        // parts, 65 MB is above the cap of 64, while 8 MB is below it and has to be stopped by its
        // compression ratio.
        const Case xlsx[] = {
            {"shared string out of range", WorkbookParts(SheetXml(R"(<row r="1"><c r="A1" t="s"><v>5</v></c></row>)"), sst),
             "ссылка на общую строку \"5\" вне таблицы строк"},
            {"negative shared string", WorkbookParts(SheetXml(R"(<row r="1"><c r="A1" t="s"><v>-1</v></c></row>)"), sst),
             "вне таблицы строк"},
            {"column beyond the sheet", sheet(R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)"), "\"XFE1\" за пределами листа"},
            {"row beyond the sheet", sheet(R"(<row r="1048577"><c><v>1</v></c></row>)"), "\"1048577\" за пределами листа"},
            {"dimension beyond the sheet", WorkbookParts(SheetXml("", "A1:A1048577")), "за пределами листа"},
            {"cell in another row", sheet(R"(<row r="1"><c r="A2"><v>1</v></c></row>)"), "стоит в строке 1"},
            {"rows out of order", sheet(R"(<row r="5"><c><v>1</v></c></row><row r="2"><c><v>1</v></c></row>)"),
             "строка 2 стоит не по порядку"},
            {"malformed XML", sheet(R"(<row r="1"><c r="A1"><v>1</v></row>)"), "ошибка XML в строке"},
            {"document type declaration",
             WorkbookParts("<!DOCTYPE x [<!ENTITY a \"aaaaaaaa\">]>" + SheetXml(R"(<row><c t="inlineStr"><is><t>&a;</t></is></c></row>)").mid(38)),
             "DTD"},
            {"number that is no number", sheet(R"(<row r="1"><c r="A1"><v>1,5</v></c></row>)"), "число \"1,5\" неверно"},
            {"infinite number", sheet(R"(<row r="1"><c r="A1"><v>1e400</v></c></row>)"), "неверно"},
            {"unknown cell type", sheet(R"(<row r="1"><c r="A1" t="x"><v>1</v></c></row>)"), "неизвестный тип ячейки"},
            {"cell text too long", sheet("<row><c t=\"str\"><v>" + QByteArray(2 << 20, 'x') + "</v></c></row>"),
             "слишком длинное значение"},
            {"one endless token", sheet("<row><c r=\"" + letters(17 << 20) + "\"/></row>"), "слишком длинный элемент"},
            {"zip bomb in the styles", stylesOfSize(qint64(65) << 20), "распаковывается больше чем в 64 МБ"},
            {"zip bomb below the cap", stylesOfSize(qint64(8) << 20),
             "часть \"xl/styles.xml\" распаковывается более чем в 100 раз больше своего сжатого размера"},
            {"chart as the first sheet",
             withPart(sheet(""), "xl/_rels/workbook.xml.rels",
                      "<Relationships><Relationship Id=\"rId1\" Type=\"" + ws + "chartsheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"),
             "не является листом с данными"},
            {"binary workbook",
             withPart(sheet(""), "_rels/.rels",
                      "<Relationships><Relationship Id=\"rId1\" Type=\"" + ws + "officeDocument\" Target=\"xl/workbook.bin\"/></Relationships>"),
             ".xlsb"},
            {"sheet part missing",
             withPart(sheet(""), "xl/_rels/workbook.xml.rels",
                      "<Relationships><Relationship Id=\"rId1\" Type=\"" + ws + "worksheet\" Target=\"none.xml\"/></Relationships>"),
             "часть \"xl/none.xml\" отсутствует"},
            {"no sheet", withPart(sheet(""), "xl/workbook.xml", "<workbook><sheets/></workbook>"), "не найден первый лист"},
            {"another zip package", {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}},
             "не является книгой Excel"},
        };
        for (const Case& c : xlsx) {
            const ReadResult read = ReadWorkbook(write("hostile.xlsx", c.parts));
            // A file that reads without an error fails as well, since the empty message does not
            // contain the expected text. The cases share one test function, so the message names
            // the case, and the first failure ends the test.
            QVERIFY2(read.error.contains(QString::fromUtf8(c.expected)), qPrintable(QString::fromUtf8(c.name) + QStringLiteral(": ") + read.error));
        }

        // One good cell, for the cases whose fault lies in the globals, the stream name or the
        // container and not in the sheet.
        const QByteArray cellA1 = Rec(rec::Number, At(0, 0).f64(1));
        struct XlsCase {
            const char* name;
            QByteArray stream;
            const char* expected;
            // Comes last with a default, so that only the cases about other kinds of compound
            // files have to name a stream.
            QString streamName = QStringLiteral("Workbook");
        };
        // An .xls sheet has columns 0 to 255 and 65536 rows, so column 256 and 70000 rows are too
        // many. The record cut short announces 0x1F7F, that is 8063 bytes, in a stream of 4096.
        // The RK value 0x7FF00000 supplies the top bits of a double whose exponent is all ones, an
        // infinity. The cut shared string claims 100 characters and has one.
        const XlsCase xls[] = {
            {"shared string out of range", WorkbookStream(Sst({"a"}), Rec(rec::LabelSst, At(0, 0).u32(5))),
             "ссылка на общую строку 5 вне таблицы строк"},
            {"column beyond the sheet", WorkbookStream({}, Rec(rec::Number, At(0, 256).f64(1))), "за пределами листа"},
            {"size beyond the sheet", WorkbookStream({}, Rec(rec::Dimensions, RecordData().u32(0).u32(70000).u16(0).u16(3).u16(0))),
             "размер листа за пределами листа"},
            {"record cut short", WorkbookStream({}, cellA1 + QByteArray::fromHex("03027F1F")), "обрезана"},
            {"fixed fields missing", WorkbookStream({}, Rec(rec::Number, RecordData().u16(0).u16(0))), "короче положенного"},
            {"rows out of order", WorkbookStream({}, Rec(rec::Number, At(5, 0).f64(1)) + cellA1), "строка 1 стоит не по порядку"},
            {"number that is NaN",
             WorkbookStream({}, Rec(rec::Number, At(0, 0).f64(std::numeric_limits<double>::quiet_NaN()))), "число неверно"},
            {"infinite number in short form",
             WorkbookStream({}, Rec(rec::Rk, At(0, 0).u32(0x7FF00000))), "число неверно"},
            {"shared string cut", WorkbookStream(Rec(rec::Sst, RecordData().u32(1).u32(1).u16(100).u8(0).u8('a')), cellA1),
             "строка обрезана"},
            {"password", WorkbookStream(Rec(rec::FilePass, RecordData().u16(0)), cellA1), "защищена паролем"},
            {"Excel 5.0 stream", WorkbookStream({}, cellA1, 0, 0x0500), "5.0/95"},
            {"chart as the first sheet", WorkbookStream({}, cellA1, 2), "не является листом с данными"},
            {"Excel 5.0 file", WorkbookStream({}, cellA1), "5.0/95", QStringLiteral("Book")},
            {"encrypted workbook", WorkbookStream({}, cellA1), "защищена паролем", QStringLiteral("EncryptedPackage")},
            {"other compound file", WorkbookStream({}, cellA1), "не является книгой Excel", QStringLiteral("WordDocument")},
        };
        for (const XlsCase& c : xls) {
            const QString path = m_dir.filePath("hostile.xls");
            WriteCompoundFile(path, c.stream, c.streamName);
            const ReadResult read = ReadWorkbook(path);
            QVERIFY2(read.error.contains(QString::fromUtf8(c.expected)), qPrintable(QString::fromUtf8(c.name) + QStringLiteral(": ") + read.error));
        }

        // The container itself damaged: the stream fills sectors 0-7, the allocation table is sector 8.
        const QString good = m_dir.filePath("good.xls");
        WriteCompoundFile(good, WorkbookStream({}, cellA1));
        QFile goodFile(good);
        QVERIFY(goodFile.open(QIODevice::ReadOnly));
        const QByteArray file = goodFile.readAll();
        // Each case starts from a fresh copy of the good file with one 32-bit field overwritten,
        // so the damage of one case does not reach the next. The position must leave 4 bytes
        // before the end of the file.
        auto patched = [&file](qsizetype at, std::uint32_t value) {
            QByteArray copy = file;
            qToLittleEndian(value, copy.data() + at);
            return copy;
        };
        // The header takes the first 512 bytes, so sector n begins at (n + 1) * 512 and sector 8
        // at 4608.
        const qsizetype fat = 9 * 512;
        // Each entry of the allocation table names the next sector of a chain. Setting entry 3 to
        // 1 makes it run 1, 2, 3, 1 and so on, and 5000 lies far outside the file. The other
        // offsets are header fields: 0x30 the first directory sector, 0x2C the number of table
        // sectors. The write at 0x1C covers two 16-bit fields, the second of which becomes 10, a
        // sector size of 1024.
        const struct {
            const char* name;
            QByteArray bytes;
            const char* expected;
        } container[] = {
            {"chain in a loop", patched(fat + 4 * 3, 1), "зациклена"},
            {"chain out of the file", patched(fat + 4 * 3, 5000), "выходит за пределы файла"},
            {"directory out of the file", patched(0x30, 77777), "выходит за пределы файла"},
            {"allocation table larger than the file", patched(0x2C, 100000), "таблица размещения больше файла"},
            {"sector size", patched(0x1C, 0x000A0000), "размер секторов"},
            {"file cut short", file.left(700), "повреждена"},
            {"header only", file.left(512), "обрезан"},
        };
        for (const auto& c : container) {
            const QString path = m_dir.filePath("container.xls");
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(c.bytes);
            // Closing flushes the bytes to disk before the reader opens the same path.
            out.close();
            const ReadResult read = ReadWorkbook(path);
            QVERIFY2(read.error.contains(QString::fromUtf8(c.expected)), qPrintable(QString::fromUtf8(c.name) + QStringLiteral(": ") + read.error));
        }

        // Files that are no workbook at all.
        const QString lock = write("~$book.xlsx", sheet(""));
        // The package itself is an ordinary one, so only the "~$" at the start of the file name
        // can lead to this error.
        QVERIFY(ReadWorkbook(lock).error.contains(QStringLiteral("файлом блокировки")));
        QVERIFY(ReadWorkbook(m_dir.filePath("missing.xlsx")).error.contains(QStringLiteral("не удается открыть")));
        const QString text = m_dir.filePath("text.xlsx");
        // Neither plain text nor an empty file becomes a workbook by its .xlsx name; the content
        // decides, and both must give the same message.
        for (const QByteArray& content : {QByteArray("Участок;Площадь\n"), QByteArray()}) {
            QFile out(text);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(content);
            out.close();
            QVERIFY(ReadWorkbook(text).error.contains(QStringLiteral("не является книгой Excel")));
        }
    }

    void rowsBeforeDamageStayValid() {
        const QString path =
            write("partly.xlsx", WorkbookParts(SheetXml(R"(<row r="1"><c><v>1</v></c></row><row r="2"><c><v>2</v></c></row><row r="3"><c><v>x</v></c></row>)")));
        // Opening succeeds although row 3 holds a value that is no number. The error is due only
        // when that row is reached, so a caller can have used the rows before it.
        const auto reader = SheetReader::Open(path);
        SheetRow row;
        QVERIFY(reader->NextRow(row));
        QVERIFY(reader->NextRow(row));
        QCOMPARE(row.cells.at(0).text, QStringLiteral("2"));
        // The type must be ReadError, because that is the one callers such as ReadWorkbook catch.
        QVERIFY_THROWS_EXCEPTION(ReadError, reader->NextRow(row));
    }

    // Random damage to real workbooks from a fixed seed, for a few seconds: every outcome is rows
    // or one ReadError; a crash, a hang or another exception fails the test. (The same readers
    // have libFuzzer targets for longer runs: fuzz_sheetreader.cpp.)
    void randomDamageGivesRowsOrReadError() {
        // The seed fixes the order of the changes, but the loop is limited by time, so a faster
        // machine gets further in the same sequence.
        QRandomGenerator random(20261214);
        // The undamaged workbook mixes shared, inline and rich strings, a styled date, a boolean,
        // an error, a formula text and a number with an exponent, and has its own strings, styles
        // and date system, so that random changes reach many branches of the reader.
        const std::vector<PackagePart> xlsx = WorkbookParts(
            SheetXml(R"(<row r="1" spans="1:4"><c r="A1" t="s"><v>0</v></c><c r="B1" s="1"><v>45000</v></c><c r="C1" t="b"><v>1</v></c><c r="D1" t="e"><v>#N/A</v></c></row><row r="3"><c r="A3" t="inlineStr"><is><r><t>ab</t></r></is></c><c r="B3" t="str"><f>A1</f><v>x</v></c><c r="C3"><v>1.5E+3</v></c></row>)",
                     "A1:D3"),
            R"(<sst count="2" uniqueCount="2"><si><t>один</t></si><si><r><t>д</t></r><rPh><t>в</t></rPh></si></sst>)",
            R"(<styleSheet><numFmts><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/></numFmts><cellXfs><xf numFmtId="0"/><xf numFmtId="164"/></cellXfs></styleSheet>)",
            R"(<workbookPr date1904="1"/>)");
        QFile cellsFile(Fixture("cells.xls"));
        QVERIFY(cellsFile.open(QIODevice::ReadOnly));
        const QByteArray xls = cellsFile.readAll();
        QElapsedTimer timer;
        timer.start();
        int runs = 0;
        for (; timer.elapsed() < 3000; ++runs) {
            // The formats take turns. For .xlsx the change goes into one part before packing, so
            // the zip stays intact and the damage gets to the XML parser; for .xls it hits the
            // whole file, container included.
            if (runs % 2) {
                // Starts again from the intact parts, so damage does not pile up until nothing
                // readable is left.
                std::vector<PackagePart> parts = xlsx;
                PackagePart& part = parts[random.bounded(int(parts.size()))];
                part.content = Mutate(part.content, random);
                // The result is ignored, since either outcome is fine. ReadWorkbook absorbs a
                // ReadError and lets any other exception through to fail the test.
                ReadWorkbook(write("mutated.xlsx", parts));
            } else {
                const QString path = m_dir.filePath("mutated.xls");
                QFile out(path);
                QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
                out.write(Mutate(xls, random));
                out.close();
                ReadWorkbook(path);
            }
        }
        // Shows how many runs fitted into the time; a sharp drop points to a reader that has
        // become slow on damaged input.
        qInfo("%d damaged workbooks read", runs);
    }
};

// Starts the tests without an application object, so no code under test may depend on one. The
// .moc file included below is needed because the class with Q_OBJECT is defined in a .cpp file.
QTEST_APPLESS_MAIN(TestSheetReader)
#include "tst_sheetreader.moc"
