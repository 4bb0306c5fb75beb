// The Excel import as the user runs it: fixture workbooks written with libxlsxwriter are loaded by
// the real dialog and worker into a copy of the land template with the sample classifier (region
// 76); each run's whole protocol is compared as text and the written rows are read back.
#include "ExcelImportFixture.h"
#include "../excel/PackageWriter.h"

#include "common/core/DateFormat.h"
#include "common/db/DataSet.h"
#include "common/db/Field.h"
#include "common/db/SqlError.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/FileChooser.h"
#include "common/ui/ListItemHints.h"
#include "land/ExcelParcels.h"
#include "land/formLoadOKS.h"
#include "tests/fixtures/AdministratorSession.h"
#include "tests/fixtures/ShownFigures.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include <sqlite3.h>

namespace {

RelationArray Map(std::initializer_list<std::pair<int, const char*>> pairs) {
    RelationArray relations;
    for (const auto& [column, field] : pairs)
        relations.push_back({column, QString::fromLatin1(field)});
    return relations;
}

QStringList Lines(std::initializer_list<const char*> lines) {
    QStringList list;
    for (const char* line : lines)
        list << QString::fromUtf8(line);
    return list;
}

QString Days(int y, int m, int d) {
    return QString::number(DaysFromDate(QDate(y, m, d)));
}

// One import kind read from a workbook of each format.
struct FormatCase {
    const char* book; // the fixture's name without its extension
    int kind;
    int category;
    bool (*write)(const QString& path); // the .xlsx
    RelationArray (*mapping)();
    const char* seed;   // rows the kind needs in the project first
    const char* tables; // what the kind writes
};

const FormatCase kFormatCases[] = {
    {"plots", 1, 0, WritePlotsFixture, PlotsFixtureMapping, "", "Parcels Posels MOs Zors"},
    {"posels", 2, 0, WritePoselsFixture, [] { return Map({{1, "Name"}, {2, "KLADR"}}); }, "", "Posels MOs"},
    {"dictionary", 3, 2, WriteDictionaryFixture,
     [] { return Map({{1, "KLADR"}, {2, "Address"}, {3, "Name"}, {4, "Min1"}, {5, "Av1"}, {6, "Max1"}}); }, "",
     "Dictionary"},
    {"regpochvy", 4, 0, WriteRegPochvyFixture,
     [] {
         return Map({{1, "Code"}, {2, "Description"}, {3, "PochvaID"}, {4, "LitologyID"}, {5, "PriznakPrigodnID"},
                     {6, "PriznID1"}, {7, "ZI"}, {8, "ZO"}});
     },
     "", "RegPochvy"},
    {"zorpochvy", 5, 0, WriteZorPochvyFixture,
     [] { return Map({{1, "ZorsName"}, {2, "KLADR"}, {3, "Code"}, {4, "AgroZoneNo"}, {5, "Area"}}); },
     "INSERT INTO Zors (Name, KLADR) VALUES ('ООО Поле', '7601300000000');"
     "INSERT INTO RegPochvy (Code, PochvaID, LitologyID) VALUES ('П1', 1, 1);",
     "ZorPochvy"},
};

// One sheet of cells that are no plain numbers, a case a row, each text both in a number column
// ("Число") and in an integer column ("Целое"); row 9 holds an error value. Beside them what the
// imports need to take a row: a plot's number, a settlement code, a soil's code, type and
// lithology, a category.
bool WriteLeadingNumbersBook(const QString& path) {
    const char* cases[] = {"12abc", "1e3", "7,9", "н/д", "0 нет", "-1,5e1", "1 234,5 руб."};
    // An inline text cell of column letter and row r.
    const auto text = [](char letter, int r, const QString& value) {
        return QStringLiteral(R"(<c r="%1%2" t="inlineStr"><is><t>%3</t></is></c>)")
            .arg(QLatin1Char(letter))
            .arg(r)
            .arg(value);
    };
    const auto row = [&](int r, const QString& number, const QString& integer) {
        const QString xml =
            QStringLiteral(R"(<row r="%1">)").arg(r) + text('A', r, QStringLiteral("76:16:1:%1").arg(r)) +
            text('B', r, QStringLiteral("7601300000000")) + text('C', r, QStringLiteral("П%1").arg(r)) +
            text('D', r, QStringLiteral("1")) + text('E', r, QStringLiteral("1")) + number +
            text('G', r, integer) + text('H', r, QStringLiteral("2")) + QStringLiteral("</row>");
        return xml.toUtf8();
    };
    QByteArray sheet = R"(<row r="1">)";
    char letter = 'A';
    for (const char* title : {"Номер", "КЛАДР", "Код", "Тип", "Литология", "Число", "Целое", "Категория"})
        sheet += text(letter++, 1, QString::fromUtf8(title)).toUtf8();
    sheet += "</row>";
    int r = 2;
    for (const char* value : cases) {
        const QString v = QString::fromUtf8(value);
        sheet += row(r, text('F', r, v), v);
        ++r;
    }
    sheet += row(r, QStringLiteral(R"(<c r="F%1" t="e"><v>#N/A</v></c>)").arg(r), QStringLiteral("5"));
    return WritePackage(path, WorkbookParts(SheetXml(sheet)));
}

// What each land import makes of the sheet above.
struct LeadingNumbersCase {
    const char* name;
    int kind;
    RelationArray (*mapping)();
    std::initializer_list<const char*> lines; // after the heading
    const char* query;
    std::initializer_list<const char*> rows;
};

const LeadingNumbersCase kLeadingNumbersCases[] = {
    // A number with no number at its start is 0, with a warning, and the row goes on to the
    // plot's own rules: an area of 0 counts as none, a segment of 0 is none.
    {"plots: area and segment",
     1,
     [] {
         return Map({{1, "CadastralNo2"}, {6, "Area"}, {7, "SegmentNo"}, {8, "CategoryNo"}});
     },
     {"Строка 5, cтолбец \"Число\": содержит неверные данные",
      "Строка 5, cтолбец \"Целое\": содержит неверный номер сегмента",
      "Строка 5: отсутствует площадь участка",
      "Строка 6, cтолбец \"Целое\": содержит неверный номер сегмента",
      "Строка 6: отсутствует площадь участка",
      "Строка 7, cтолбец \"Целое\": содержит неверный номер сегмента",
      "Строка 7: отсутствует площадь участка",
      "Строка 8, cтолбец \"Целое\": содержит неверный номер сегмента",
      "Строка 9 пропущена, cтолбец \"Число\": содержит неверные данные", "Загружено 7 участков"},
     "SELECT CadastralNo2, Area, VRIs.No FROM Parcels LEFT JOIN VRIs ON VRIs.ID = VRIsID ORDER BY Parcels.ID",
     {"76:16:1:2|12|12", "76:16:1:3|1000|1", "76:16:1:4|7.9|7", "76:16:1:5|0|0", "76:16:1:6|0|0",
      "76:16:1:7|-|0", "76:16:1:8|1234.5|0"}},
    // A value of 0.001 or less, or a text without a number, leaves its column empty without a word.
    {"indicators: average",
     3,
     [] {
         return Map({{2, "KLADR"}, {3, "Name"}, {6, "Av1"}});
     },
     {"Строка 9 пропущена, cтолбец \"Число\": содержит неверные данные", "Загружено 7 объектов"},
     "SELECT Name, Av1 FROM Dictionary ORDER BY ID",
     {"П2|12", "П3|1000", "П4|7.9", "П5|-", "П6|-", "П7|-", "П8|1234.5"}},
    // An optional column keeps 0 for an error value too.
    {"regional soils: humus and height",
     4,
     [] {
         return Map({{3, "Code"}, {4, "PochvaID"}, {5, "LitologyID"}, {6, "PercentG"}, {7, "HeightG"}});
     },
     {"Строка 5, cтолбец \"Число\": содержит неверные данные",
      "Строка 5, cтолбец \"Целое\": содержит неверные данные",
      "Строка 9, cтолбец \"Число\": содержит неверные данные"},
     "SELECT Code, PercentG, HeightG FROM RegPochvy ORDER BY ID",
     {"П2|12|12", "П3|1000|1", "П4|7.9|7", "П5|0|0", "П6|0|0", "П7|-15|-1", "П8|1234.5|1234", "П9|0|5"}},
};

} // namespace

class TestExcelImport : public QObject {
    Q_OBJECT

    ExcelImportFixture f;

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.SetUp()); }
    void cleanupTestCase() { f.TearDown(); }
    void init() {
        QVERIFY(f.NewProject());
        f.Category = 0;
    }

    // Every protocol line of the plots import and what the written rows hold; a second load of the
    // same workbook updates the same plots.
    void plotsFollowEveryColumnRule() {
        const QString book = f.Book(QStringLiteral("plots.xlsx"));
        QVERIFY(WritePlotsFixture(book));
        const QStringList expected = Lines({
            "*** Загрузка файла: plots.xlsx",
            "Строка 4, cтолбец \"Код\": содержит неверный код расчета",
            "Строка 5, cтолбец \"Категория\": содержит неверный номер категории земель",
            "Строка 5: неверный КЛАДР населенного пункта",
            "Строка 5 пропущена: неверно указана категория земель",
            "Строка 6 пропущена, cтолбец \"Кадастровый номер\": содержит неверный кадастровый номер",
            "Строка 7 пропущена, cтолбец \"Кадастровый номер\": содержит неверный кадастровый номер",
            "Строка 8 пропущена, cтолбец \"Дата\": содержит неверные данные",
            "Строка 9, cтолбец \"КЛАДР\": содержит неверный КЛАДР",
            "Строка 9, cтолбец \"Примечание\": содержит текст размером более 255 знаков",
            "Строка 9: отсутствует КЛАДР населенного пункта",
            "Строка 9: отсутствует площадь участка",
            "Загружены 4 участка",
        });
        QCOMPARE(f.Load(1, book, PlotsFixtureMapping()), expected);

        const QString sql = QStringLiteral(
            "SELECT CadastralNo, CadastralNo2, Posels.KLADR, Area, round(SCCost, 6), Cost, CodeCalc, NameCodeCalc,"
            " VRIsID, Payer, DateSaveXML, length(Note), Zors.Name FROM Parcels"
            " LEFT JOIN Posels ON Posels.ID = PoselsID LEFT JOIN Zors ON Zors.ID = ZorID ORDER BY CadastralNo");
        const QStringList rows{
            QStringLiteral("76:16:0010101:0123|76:16:10101:123|7600000100000|1234.5|0.810045|1000|01:031|"
                           "Овощеводство в открытом грунте|35|0|") + Days(2013, 2, 1) + QStringLiteral("|7|ООО Поле"),
            // "12abc" is the 12 it begins with
            QStringLiteral("76:16:0010101:0124|76:16:10101:124|7600000100000|50|12|-|-|-|-|1|-|-|-"),
            QStringLiteral("76:16:0010101:0125|76:16:10101:125|7601600100000|10|100|1000|02:071|-|2|1|-|-|-"),
            QStringLiteral("76:16:0010101:0128|76:16:10101:128|7600000000011|5e-05|0|1000|-|-|-|1|-|255|-"),
        };
        QCOMPARE(f.Rows(sql), rows);
        // The new settlement went to the placeholder municipality, created with its rates.
        QCOMPARE(f.Scalar(QStringLiteral("SELECT MOs.Name FROM Posels JOIN MOs ON MOs.ID = MOsID WHERE KLADR = "
                                         "'7601600100000'"))
                     .toString(),
                 QStringLiteral("<Не указано>"));
        QVERIFY(f.Scalar(QStringLiteral("SELECT COUNT(*) FROM Rates JOIN MOs ON MOs.ID = MOsID WHERE Name = "
                                        "'<Не указано>'"))
                    .toInt() > 0);

        // The same workbook again: the same four plots are updated, nothing is added.
        QCOMPARE(f.Load(1, book, PlotsFixtureMapping()), expected);
        QCOMPARE(f.Rows(sql), rows);
        QCOMPARE(f.Scalar(QStringLiteral("SELECT COUNT(*) FROM Zors")).toInt(), 1);
        QCOMPARE(f.Scalar(QStringLiteral("SELECT COUNT(*) FROM Posels")).toInt(), 3);
    }

    // A plot is matched on its number and the day of its date: the same day updates it (and an
    // empty cell leaves a stored value), another day adds a plot; two rows of one new plot make it
    // once.
    void plotsAreMatchedOnNumberAndDay() {
        const RelationArray mapping = Map({{1, "CadastralNo2"}, {2, "DateSaveXML"}, {3, "Area"}, {4, "Note"}});
        const QString first = f.Book(QStringLiteral("first.xlsx"));
        QVERIFY(WriteWorkbook(first, {{T("Номер"), T("Дата"), T("Площадь"), T("Примечание")},
                                      {T("76:01:0101001:1"), QDate(2013, 2, 1), 100.0, T("a")},
                                      {T("76:01:0101001:2"), E, 5.0, T("x")},
                                      {T("76:01:0101001:2"), E, 6.0, E}}));
        f.Load(1, first, mapping);
        const QString second = f.Book(QStringLiteral("second.xlsx"));
        QVERIFY(WriteWorkbook(second, {{T("Номер"), T("Дата"), T("Площадь"), T("Примечание")},
                                       {T("76:1:101001:01"), T("01.02.2013"), E, T("b")},
                                       {T("76:01:0101001:1"), QDate(2013, 2, 2), 7.0, T("c")}}));
        QCOMPARE(f.Load(1, second, mapping),
                 Lines({"*** Загрузка файла: second.xlsx", "Загружены 2 участка"}));
        QCOMPARE(f.Rows(QStringLiteral("SELECT CadastralNo, CadastralNo2, DateSaveXML, Area, Note FROM Parcels "
                                       "ORDER BY ID")),
                 QStringList({QStringLiteral("76:01:0101001:0001|76:01:0101001:1|") + Days(2013, 2, 1) +
                                  QStringLiteral("|100|b"),
                              QStringLiteral("76:01:0101001:0002|76:01:0101001:2|-|6|x"),
                              QStringLiteral("76:01:0101001:0001|76:01:0101001:1|") + Days(2013, 2, 2) +
                                  QStringLiteral("|7|c")}));
    }

    // An empty KLADR cell says nothing of the settlement, as an empty cell of any column says
    // nothing of its value: a stored plot keeps its settlement without a line; a new plot goes to
    // the region's placeholder settlement, with the line that its code is missing.
    void emptyKladrCellKeepsTheStoredSettlement() {
        const RelationArray mapping = Map({{1, "CadastralNo2"}, {2, "KLADR"}, {3, "Area"}});
        const QString first = f.Book(QStringLiteral("with_kladr.xlsx"));
        QVERIFY(WriteWorkbook(first, {{T("Номер"), T("КЛАДР"), T("Площадь")},
                                      {T("76:16:1:1"), T("7600000100000"), 1.0},
                                      {T("76:16:1:3"), T("7600000100000"), 1.0}}));
        f.Load(1, first, mapping);
        const QString second = f.Book(QStringLiteral("without_kladr.xlsx"));
        QVERIFY(WriteWorkbook(second, {{T("Номер"), T("КЛАДР"), T("Площадь")},
                                       {T("76:16:1:1"), E, 5.0},
                                       {T("76:16:1:2"), T(" "), 6.0},
                                       {T("76:16:1:3"), T("123"), 7.0}}));
        QCOMPARE(f.Load(1, second, mapping), Lines({
                                                 "*** Загрузка файла: without_kladr.xlsx",
                                                 "Строка 3: отсутствует КЛАДР населенного пункта",
                                                 "Строка 4, cтолбец \"КЛАДР\": содержит неверный КЛАДР",
                                                 "Строка 4: отсутствует КЛАДР населенного пункта",
                                                 "Загружены 3 участка",
                                             }));
        QCOMPARE(f.Rows(QStringLiteral("SELECT CadastralNo, Posels.KLADR, Area FROM Parcels LEFT JOIN Posels ON "
                                       "Posels.ID = PoselsID ORDER BY CadastralNo")),
                 QStringList({QStringLiteral("76:16:0000001:0001|7600000100000|5"),
                              QStringLiteral("76:16:0000001:0002|7600000000011|6"),
                              QStringLiteral("76:16:0000001:0003|7600000000011|7")}));
    }

    // A date cell with a time of day gives its day, in the key and in every date column: a row of
    // the same day at another hour updates the plot.
    void dateCellsWithATimeOfDayStoreTheDay() {
        const RelationArray mapping =
            Map({{1, "CadastralNo2"}, {2, "DateSaveXML"}, {3, "DocDateXML"}, {4, "Area"}});
        const QString book = f.Book(QStringLiteral("times.xlsx"));
        QVERIFY(WriteWorkbook(book, {{T("Номер"), T("Дата"), T("Дата документа"), T("Площадь")},
                                     {T("76:16:1:1"), QDateTime(QDate(2023, 3, 18), QTime(14, 30)),
                                      QDateTime(QDate(2023, 3, 20), QTime(9, 15)), 5.0},
                                     {T("76:16:1:1"), QDateTime(QDate(2023, 3, 18), QTime(8, 0)), E, 7.0}}));
        QCOMPARE(f.Load(1, book, mapping), Lines({"*** Загрузка файла: times.xlsx", "Загружены 2 участка"}));
        QCOMPARE(f.Rows(QStringLiteral("SELECT DateSaveXML, DocDateXML, Area FROM Parcels")),
                 QStringList{Days(2023, 3, 18) + u'|' + Days(2023, 3, 20) + QStringLiteral("|7")});
    }

    // The key's date is the day, month and year its text begins with: "15.03.2023x" finds the plot
    // of 15.03.2023; a text that begins with no date of the calendar refuses its row.
    void plotKeyDateIsReadFromTheStartOfItsText() {
        const RelationArray mapping = Map({{1, "CadastralNo2"}, {2, "DateSaveXML"}, {3, "Area"}});
        const QString book = f.Book(QStringLiteral("dates.xlsx"));
        QVERIFY(WriteWorkbook(book, {{T("Номер"), T("Дата"), T("Площадь")},
                                     {T("76:16:1:1"), QDate(2023, 3, 15), 5.0},
                                     {T("76:16:1:1"), T("15.03.2023x"), 7.0},
                                     {T("76:16:1:2"), T("31.02.2023x"), 8.0},
                                     {T("76:16:1:3"), T("x15.03.2023"), 9.0}}));
        QCOMPARE(f.Load(1, book, mapping), Lines({
                                               "*** Загрузка файла: dates.xlsx",
                                               "Строка 4 пропущена, cтолбец \"Дата\": содержит неверные данные",
                                               "Строка 5 пропущена, cтолбец \"Дата\": содержит неверные данные",
                                               "Загружены 2 участка",
                                           }));
        QCOMPARE(f.Rows(QStringLiteral("SELECT CadastralNo, DateSaveXML, Area FROM Parcels")),
                 QStringList{QStringLiteral("76:16:0000001:0001|") + Days(2023, 3, 15) + QStringLiteral("|7")});
    }

    // A segment or category text without a number is answered by its own rule alone: one line
    // each, no line for unreadable data besides.
    void segmentAndCategoryTextsGetTheirOwnLineOnly() {
        const QString book = f.Book(QStringLiteral("segments.xlsx"));
        QVERIFY(WriteWorkbook(book, {{T("Номер"), T("КЛАДР"), T("Площадь"), T("Сегмент"), T("Категория")},
                                     {T("76:16:1:1"), T("7600000100000"), 5.0, T("abc"), T("1")},
                                     {T("76:16:1:2"), T("7600000100000"), 5.0, T("1"), T("abc")}}));
        QCOMPARE(f.Load(1, book,
                        Map({{1, "CadastralNo2"}, {2, "KLADR"}, {3, "Area"}, {4, "SegmentNo"}, {5, "CategoryNo"}})),
                 Lines({
                     "*** Загрузка файла: segments.xlsx",
                     "Строка 2, cтолбец \"Сегмент\": содержит неверный номер сегмента",
                     "Строка 3, cтолбец \"Категория\": содержит неверный номер категории земель",
                     "Строка 3 пропущена: неверно указана категория земель",
                     "Загружен 1 участок",
                 }));
    }

    // A row the database refuses says why and leaves nothing of itself, not even the settlement it
    // made; the rows before and after it are written.
    void refusedRowSaysWhyAndLeavesNothing() {
        f.project.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Parcels WHEN NEW.CadastralNo2 = "
                                      "'76:16:1:2' BEGIN SELECT RAISE(ABORT, 'участок запрещен'); END"));
        const QString book = f.Book(QStringLiteral("refused.xlsx"));
        QVERIFY(WriteWorkbook(book, {{T("Номер"), T("КЛАДР")},
                                     {T("76:16:1:1"), T("7600000100000")},
                                     {T("76:16:1:2"), T("7601600100000")},
                                     {T("76:16:1:3"), T("7600000100000")}}));
        const QStringList lines = f.Load(1, book, Map({{1, "CadastralNo2"}, {2, "KLADR"}}));
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[1].startsWith(QStringLiteral("Строка 3 пропущена: ")) &&
                     lines[1].contains(QStringLiteral("участок запрещен")) &&
                     !lines[1].contains(QStringLiteral("дублирование")),
                 qPrintable(lines[1]));
        QCOMPARE(lines.last(), QStringLiteral("Загружены 2 участка"));
        QCOMPARE(f.Scalar(QStringLiteral("SELECT COUNT(*) FROM Posels WHERE KLADR = '7601600100000'")).toInt(), 0);
        QCOMPARE(f.Scalar(QStringLiteral("SELECT COUNT(*) FROM MOs WHERE Name = '<Не указано>'")).toInt(), 0);
    }

    // A long run keeps what it wrote in batches: a workbook whose content turns out damaged
    // part-way keeps the rows committed before the damage, every row before it written, and says
    // which; the rows after the last commit go.
    void batchesCommittedBeforeDamageStay() {
        QByteArray sheet = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Номер</t></is></c></row>)";
        // Behind the rows the preview shows, so that only the load meets the damage.
        constexpr int kGoodRows = 150;
        for (int row = 2; row <= kGoodRows + 1; ++row)
            sheet += QStringLiteral(R"(<row r="%1"><c r="A%1" t="inlineStr"><is><t>76:16:1:%1</t></is></c></row>)")
                         .arg(row)
                         .toUtf8();
        sheet += R"(<row r="152"><c r="A152" t="s"><v>7</v></c></row>)";
        const QString book = f.Book(QStringLiteral("damaged.xlsx"));
        QVERIFY(WritePackage(book, WorkbookParts(SheetXml(sheet), "<sst><si><t>x</t></si></sst>")));

        const auto prepare = frmLoadExcel->PrepareWorker;
        frmLoadExcel->PrepareWorker = [prepare](TLoadExcelData& worker) {
            prepare(worker);
            worker.CommitIntervalMs = 0; // a batch a row
        };
        const QStringList lines = f.Load(1, book, Map({{1, "CadastralNo2"}}));
        frmLoadExcel->PrepareWorker = prepare;
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[1].startsWith(QStringLiteral("!!! Загрузка прервана: ")) &&
                     lines[1].endsWith(QStringLiteral(" Записаны строки по 151-ю, остальные данные файла не записаны.")),
                 qPrintable(lines[1]));
        QCOMPARE(f.Scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels")).toInt(), kGoodRows);
    }

    // A zip bomb (a sheet that inflates to a thousand times its size) is refused before anything
    // is inflated: by the preview with a message, by the load with one line naming the file; the
    // batch goes on with the next workbook.
    void zipBombIsRefusedWithOneLine() {
        const QString good = f.Book(QStringLiteral("good.xlsx"));
        QVERIFY(WriteWorkbook(good, {{T("Номер")}, {T("76:16:1:1")}}));
        const QString bomb = f.Book(QStringLiteral("bomb.xlsx"));
        std::vector<PackagePart> parts = WorkbookParts(SheetXml(""));
        // The sheet's head, then the same row over and over.
        const QByteArray head = SheetXml("").chopped(int(qstrlen("</sheetData></worksheet>")));
        const QByteArray rows = QByteArray(R"(<row><c t="inlineStr"><is><t>x</t></is></c></row>)").repeated(1 << 14);
        parts.back() = {"xl/worksheets/sheet1.xml", {}, qint64(16) << 20,
                        [&, started = false]() mutable { return std::exchange(started, true) ? rows : head + rows; }};
        QVERIFY(WritePackage(bomb, parts));
        const QString refusal =
            QStringLiteral("Книга Excel отвергнута: часть \"xl/worksheets/sheet1.xml\" распаковывается более чем в 100 "
                           "раз больше своего сжатого размера");
        {
            ScriptedMessageBoxes boxes;
            QVERIFY(!frmLoadExcel->OpenPreview(bomb));
            QCOMPARE(boxes.texts().size(), 1);
            QVERIFY2(boxes.texts()[0].contains(refusal), qPrintable(boxes.texts()[0]));
        }
        QVERIFY(frmLoadExcel->OpenPreview(good));
        frmLoadExcel->ImportKind = 1;
        frmRelationExcel->Relations = Map({{1, "CadastralNo2"}});
        frmLoadExcel->StartWorker(bomb, &frmRelationExcel->Relations, true);
        frmLoadExcel->StartWorker(good, &frmRelationExcel->Relations, false);
        const QStringList lines = frmLoadExcel->ProtocolLines();
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QStringLiteral("*** Загрузка файла: bomb.xlsx"));
        QVERIFY2(lines[1].startsWith(QStringLiteral("!!! Ошибка при открытии файла \"") + bomb + QStringLiteral("\": ") +
                                     refusal),
                 qPrintable(lines[1]));
        QCOMPARE(lines.mid(2), Lines({"*** Загрузка файла: good.xlsx", "Загружен 1 участок"}));
        QCOMPARE(f.Scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels")).toInt(), 1);
    }

    // The preview reads the first rows of the sheet under the progress dialog, in a thread of its
    // own, and no further: a sheet that declares no size is not read to its end first, so damage
    // far below the rows shown is met only by the load.
    void previewReadsOnlyTheFirstRowsOffTheWindowsThread() {
        QByteArray sheet;
        for (int row = 1; row <= 150; ++row)
            sheet += QStringLiteral(R"(<row r="%1"><c r="A%1" t="inlineStr"><is><t>76:16:1:%1</t></is></c></row>)")
                         .arg(row)
                         .toUtf8();
        sheet += R"(<row r="151"><c r="A151"><v>1</v></row>)"; // malformed
        const QString book = f.Book(QStringLiteral("long.xlsx"));
        QVERIFY(WritePackage(book, WorkbookParts(SheetXml(sheet))));
        struct ShownTitles : QObject {
            QStringList titles;
            bool eventFilter(QObject* watched, QEvent* event) override {
                if (event->type() == QEvent::Show) titles << static_cast<QWidget*>(watched)->windowTitle();
                return false;
            }
        } shown;
        frmProgress->installEventFilter(&shown);
        ScriptedMessageBoxes boxes;
        const bool opened = frmLoadExcel->OpenPreview(book);
        frmProgress->removeEventFilter(&shown);
        QVERIFY2(opened, qPrintable(boxes.texts().join(u'\n')));
        QCOMPARE(shown.titles, QStringList{QStringLiteral("Чтение файла: long.xlsx")});
        QCOMPARE(frmLoadExcel->Grid->GetRowCount(), TfrmLoadExcel::kPreviewRows + 1);
        QCOMPARE(frmLoadExcel->Grid->Cells(1, 100), QStringLiteral("76:16:1:100"));
    }

    // The preview shows each cell as the workbook holds it: codes kept as text, however many
    // digits, are cut at the column's edge like any text; only a number too wide shows the no-room
    // mark. A cell that does not show whole gives its whole text as its hint; a number, whose
    // text keeps 15 digits as a spreadsheet's does, gives every digit it holds, never an exponent,
    // also where its text fits.
    void previewShowsCellsByTheirKind_data() {
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("hint");
        QTest::newRow("code as text") << 1 << 2 << "7600000100000" << "7600000100000";
        QTest::newRow("short code as text") << 1 << 3 << "76" << "";
        QTest::newRow("wide number") << 2 << 2 << "###" << "123456789012345";
        QTest::newRow("narrow number") << 2 << 3 << "5" << "";
        QTest::newRow("digits and text") << 3 << 2 << "76:16:10101:123" << "76:16:10101:123";
        QTest::newRow("16-digit number") << 4 << 2 << "###" << "1234567890123456";
        QTest::newRow("decimals beyond 15 digits") << 5 << 2 << "###" << "1234567,123456789";
        QTest::newRow("16 decimals") << 4 << 3 << "###" << "0,1234567890123456";
        QTest::newRow("small fraction") << 5 << 3 << "-2,5E-07" << "-0,00000025";
        QTest::newRow("wide number of 15 digits and a tenth") << 6 << 2 << "###" << "12345678901234,5";
    }
    void previewShowsCellsByTheirKind() {
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(QString, shown);
        QFETCH(QString, hint);
        const QString book = f.Book(QStringLiteral("codes.xlsx"));
        QVERIFY(WriteWorkbook(book, {{T("КЛАДР"), T("Площадь"), T("Номер"), T("Целое"), T("Дробь"), T("Сумма")},
                                     {T("7600000100000"), 123456789012345.0, T("76:16:10101:123"), 1234567890123456.0,
                                      1234567.123456789, 12345678901234.5},
                                     {T("76"), 5.0, E, 0.1234567890123456, -2.5e-7}}));
        const auto previous = SetFileChooserHandler([&book](const FileDialogRequest&) { return QStringList{book}; });
        const auto restore = qScopeGuard([&] {
            SetFileChooserHandler(previous);
            frmLoadExcel->hide();
        });
        frmLoadExcel->show();
        QVERIFY(QTest::qWaitForWindowExposed(frmLoadExcel));
        QTest::mouseClick(frmLoadExcel->btGetPath, Qt::LeftButton);
        TVantDBGrid* grid = frmLoadExcel->Grid;
        QCOMPARE(grid->Cells(col, row).isEmpty(), false);
        const QModelIndex index = grid->Model()->index(row - grid->GetFixedRows(), col);
        const QPoint at = grid->View()->visualRect(index).center();
        ShownFigure figure{grid->ShownCellText(index), grid->HintAt(at), QString()};
        if (!figure.hint.isEmpty()) figure.toolTip = ToolTipAt(grid->View()->viewport(), at);
        CheckShownFigure(figure, shown, hint);
    }

    // A file that is no workbook gives one line and writes nothing.
    void unreadableWorkbookGivesOneLine() {
        const QString path = f.Book(QStringLiteral("broken.xlsx"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PK\x03\x04 not really a workbook");
        file.close();
        frmLoadExcel->ImportKind = 1;
        frmRelationExcel->Relations = Map({{1, "CadastralNo2"}});
        frmLoadExcel->StartWorker(path, &frmRelationExcel->Relations, true);
        const QStringList lines = frmLoadExcel->ProtocolLines();
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[1].startsWith(QStringLiteral("!!! Ошибка при открытии файла \"") + path + u'"'),
                 qPrintable(lines[1]));
        QCOMPARE(f.Scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels")).toInt(), 0);
    }

    // A database failure as the batch starts ends it with one line that names the cause in Russian,
    // with the engine's own text beside it.
    void batchFailureNamesTheCause() {
        const auto confirm = frmLoadExcel->ConfirmBatch;
        frmLoadExcel->ConfirmBatch = [](int) -> bool {
            throw db::SqlError(SQLITE_FULL, QStringLiteral("database or disk is full"));
        };
        frmLoadExcel->ImportKind = 1;
        frmLoadExcel->edPath->setText(f.Book(QStringLiteral("any.xlsx")));
        QTimer::singleShot(0, frmRelationExcel, [] { frmRelationExcel->accept(); });
        frmLoadExcel->btFormLoadClick();
        frmLoadExcel->ConfirmBatch = confirm;
        const QStringList lines = frmLoadExcel->ProtocolLines();
        QVERIFY(!lines.isEmpty());
        QCOMPARE(
            lines.last(),
            QStringLiteral("!!! Загрузка прервана: Недостаточно места на диске (database or disk is full)"));
    }

    // Every kind reads a 97-2003 workbook as it reads the same sheet saved as .xlsx: the same
    // protocol and the same rows written. The .xls fixtures are these tests' .xlsx workbooks saved
    // by an office suite.
    void everyKindReadsXlsAsXlsx_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(kFormatCases)); ++i)
            QTest::newRow(kFormatCases[i].book) << i;
    }
    void everyKindReadsXlsAsXlsx() {
        QFETCH(int, index);
        const FormatCase& c = kFormatCases[index];
        const QString xlsx = f.Book(QString::fromLatin1(c.book) + QStringLiteral(".xlsx"));
        QVERIFY(c.write(xlsx));
        const QString xls = QStringLiteral(TEST_SOURCE_DIR "/fixtures/") + QString::fromLatin1(c.book) +
                            QStringLiteral(".xls");
        const auto loaded = [&](const QString& book) {
            if (!f.NewProject()) return QStringList{QStringLiteral("(no project)")};
            f.project.exec(QString::fromUtf8(c.seed));
            f.Category = c.category;
            QStringList result = f.Load(c.kind, book, c.mapping()).mid(1); // the heading names the file
            for (const QString& table : QString::fromLatin1(c.tables).split(u' '))
                result << QStringLiteral("== ") + table
                       << f.Rows(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY ID"));
            return result;
        };
        QVERIFY2(QFile::exists(xls), qPrintable(xls));
        const QStringList fromXlsx = loaded(xlsx);
        QVERIFY2(fromXlsx.size() > 4, qPrintable(fromXlsx.join(u'\n')));
        QCOMPARE(loaded(xls), fromXlsx);
    }

    // Settlements: codes completed, replaced codes followed to the current one, refused codes with
    // the completed text, the municipality made once with its rates; a second load changes nothing.
    void settlementsLoadWithTheirMunicipalities() {
        const QString book = f.Book(QStringLiteral("posels.xlsx"));
        QVERIFY(WritePoselsFixture(book));
        const RelationArray mapping = Map({{1, "Name"}, {2, "KLADR"}});
        const QStringList expected = Lines({
            "*** Загрузка файла: posels.xlsx",
            "Строка 4 пропущена, cтолбец \"КЛАДР\": содержит неверный КЛАДР (0760130020000)",
            "Строка 5 -> Не содержит наименование муниципального образования",
            "Строка 6 пропущена, cтолбец \"КЛАДР\": содержит неверный КЛАДР (123456789)",
            "Загружены 3 населенных пункта",
        });
        const QString sql = QStringLiteral(
            "SELECT Posels.KLADR, MOs.Name FROM Posels JOIN MOs ON MOs.ID = MOsID ORDER BY Posels.KLADR");
        const QStringList rows{QStringLiteral("7600000100000|Ярославль"),
                               QStringLiteral("7601300100000|Ростовский район"),
                               QStringLiteral("7601300200300|<Не указано>")};
        QCOMPARE(f.Load(2, book, mapping), expected);
        QCOMPARE(f.Rows(sql), rows);
        const int rates = f.Scalar(QStringLiteral("SELECT COUNT(*) FROM Rates")).toInt();
        QCOMPARE(rates, 2 * f.Scalar(QStringLiteral("SELECT COUNT(*) FROM VRIs")).toInt());
        QCOMPARE(f.Load(2, book, mapping), expected);
        QCOMPARE(f.Rows(sql), rows);
        QCOMPARE(f.Scalar(QStringLiteral("SELECT COUNT(*) FROM Rates")).toInt(), rates);
    }

    // A cell is read by the number it begins with ("12abc" is 12, "1e3" is 1000), an integer
    // column's by its whole number ("7,9" is 7, "1e3" is 1); a text without one gives 0 with a
    // warning (an indicator's column stays empty, without one), and the row goes on. An error value
    // refuses the row of a plot or an indicator.
    void cellsGiveTheNumberTheyBeginWith_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(kLeadingNumbersCases)); ++i)
            QTest::newRow(kLeadingNumbersCases[i].name) << i;
    }
    void cellsGiveTheNumberTheyBeginWith() {
        QFETCH(int, index);
        const LeadingNumbersCase& c = kLeadingNumbersCases[index];
        const QString book = f.Book(QStringLiteral("numbers.xlsx"));
        QVERIFY(WriteLeadingNumbersBook(book));
        f.Category = 2;
        QCOMPARE(f.Load(c.kind, book, c.mapping()),
                 QStringList{QStringLiteral("*** Загрузка файла: numbers.xlsx")} + Lines(c.lines));
        QCOMPARE(f.Rows(QString::fromUtf8(c.query)), Lines(c.rows));
    }

    // Indicators: codes padded with zeros, addresses from the classifier, values above 0.001 only;
    // a text without a number in a value column (row 6's "abc") leaves it empty without a line in
    // the protocol; a second load updates instead of doubling.
    void indicatorsLoadOncePerCode_data() {
        QTest::addColumn<int>("category");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("category 2") << 2
                                    << QStringList{QStringLiteral("7601300000000|Ростовский р-н|-|1|2|3"),
                                                   QStringLiteral("7601300100000|Ростов город|СОД-1|-|1234.5|-"),
                                                   QStringLiteral("7601300100000|Ростов г|-|-|-|-")};
        QTest::newRow("category 3: averages only")
            << 3
            << QStringList{QStringLiteral("7601300000000|Ростовский р-н|-|-|2|-"),
                           QStringLiteral("7601300100000|Ростов город|СОД-1|-|1234.5|-"),
                           QStringLiteral("7601300100000|Ростов г|-|-|-|-")};
    }
    void indicatorsLoadOncePerCode() {
        QFETCH(int, category);
        QFETCH(QStringList, rows);
        f.Category = category;
        const QString book = f.Book(QStringLiteral("dictionary.xlsx"));
        QVERIFY(WriteDictionaryFixture(book));
        const RelationArray mapping =
            Map({{1, "KLADR"}, {2, "Address"}, {3, "Name"}, {4, "Min1"}, {5, "Av1"}, {6, "Max1"}});
        const QStringList expected = Lines({
            "*** Загрузка файла: dictionary.xlsx",
            "Строка 4 пропущена, cтолбец \"КЛАДР\": содержит неверный КЛАДР (9)",
            "Строка 5 пропущена, cтолбец \"КЛАДР\": содержит неверный КЛАДР ()",
            "Загружены 3 объекта",
        });
        const QString sql = QStringLiteral(
            "SELECT KLADR, Address, Name, Min1, Av1, Max1 FROM Dictionary WHERE CategoryID = %1 ORDER BY KLADR")
                                .arg(category);
        const QStringList protocol = f.Load(3, book, mapping);
        QCOMPARE(protocol, expected);
        QCOMPARE(protocol.filter(QStringLiteral("Строка 6")), QStringList());
        QCOMPARE(f.Rows(sql), rows);
        QCOMPARE(f.Load(3, book, mapping), expected);
        QCOMPARE(f.Rows(sql), rows);
    }

    // A second load makes the indicators row what the sheet says: a value given as 0 or left
    // empty in a mapped column empties the stored one; a column the mapping leaves out keeps its.
    void indicatorsReloadTakesTheSheetsValues() {
        f.Category = 2;
        const QString first = f.Book(QStringLiteral("first.xlsx"));
        QVERIFY(WriteWorkbook(first, {{T("КЛАДР"), T("Мин"), T("Ср"), T("Макс"), T("Ср 2")},
                                      {T("7601300000000"), 1.0, 2.0, 3.0, 4.0}}));
        f.Load(3, first, Map({{1, "KLADR"}, {2, "Min1"}, {3, "Av1"}, {4, "Max1"}, {5, "Av2"}}));
        const QString second = f.Book(QStringLiteral("second.xlsx"));
        QVERIFY(WriteWorkbook(second, {{T("КЛАДР"), T("Мин"), T("Ср"), T("Макс")},
                                       {T("7601300000000"), 0.0, E, 5.0}}));
        QCOMPARE(f.Load(3, second, Map({{1, "KLADR"}, {2, "Min1"}, {3, "Av1"}, {4, "Max1"}})),
                 Lines({"*** Загрузка файла: second.xlsx", "Загружен 1 объект"}));
        QCOMPARE(f.Rows(QStringLiteral("SELECT KLADR, Min1, Av1, Max1, Av2 FROM Dictionary")),
                 QStringList{QStringLiteral("7601300000000|-|-|5|4")});
    }

    // The regional soils replace the table once, after the user agreed, with the land users' soils
    // of the old ones; every check of a row has its line; ZI and ZO are stored.
    void regionalSoilsReplaceTheTable() {
        f.project.execute(QStringLiteral("INSERT INTO RegPochvy (Code, PochvaID, LitologyID) VALUES ('old', 1, 1)"));
        const qint64 oldSoil = f.project.lastInsertId();
        f.project.execute(QStringLiteral("INSERT INTO Zors (Name, KLADR) VALUES ('ООО Поле', '7601300000000')"));
        f.project.execute(QStringLiteral("INSERT INTO ZorPochvy (ZorID, RegPochvaID, AgroZoneNo, Area) VALUES (?, ?, "
                                         "1, 5)"),
                          {f.project.lastInsertId(), oldSoil});
        {
            // The question names what goes; "no" loads nothing.
            dm = new Tdm();
            SettleAdministratorAtEachOpening(*dm);
            QVERIFY(dm->OpenDatabase(f.ProjectPath(), true));
            ScriptedMessageBoxes boxes;
            boxes.Answer(AppMsg::No);
            QVERIFY(!frmLoadExcel->ConfirmBatch(4));
            QVERIFY(frmLoadExcel->ConfirmBatch(1));
            QCOMPARE(boxes.shown().size(), 1);
            QCOMPARE(boxes.shown()[0].flags, AppMsg::Question);
            QVERIFY2(boxes.shown()[0].text.contains(QStringLiteral("(1)")), qPrintable(boxes.shown()[0].text));
            delete dm; // closing forgets the open database's name
            dm = nullptr;
            DBFolder = f.tmp.path() + u'/';
            DBFileName = QStringLiteral("Project.mds");
        }
        const QString book = f.Book(QStringLiteral("regpochvy.xlsx"));
        QVERIFY(WriteRegPochvyFixture(book));
        const RelationArray mapping = Map({{1, "Code"}, {2, "Description"}, {3, "PochvaID"}, {4, "LitologyID"},
                                           {5, "PriznakPrigodnID"}, {6, "PriznID1"}, {7, "ZI"}, {8, "ZO"}});
        QCOMPARE(f.Load(4, book, mapping),
                 Lines({
                     "*** Загрузка файла: regpochvy.xlsx",
                     "Строка 2 содержит код не используемого дополнительного признака с номером 999",
                     "Строка 3 пропущена, cтолбец \"Тип\": нет данных",
                     "Строка 4 пропущена: ошибка в коде типа почвенной разновидности",
                     "Строка 4 пропущена: ошибка в коде типа литологического строения почвы",
                     "Строка 5, cтолбец \"Код\": содержит текст размером более 14 знаков",
                     "Строка 6 пропущена: ошибка в коде признака пригодности почвы",
                 }));
        // Row 5's lithology "2abc" is the 2 it begins with.
        QCOMPARE(f.Rows(QStringLiteral("SELECT Code, Description, PochvaID, LitologyID, PriznakPrigodnID, PriznID1, "
                                       "PercentG, ZI, ZO FROM RegPochvy")),
                 (QStringList{QStringLiteral("П1|описание|1|1|1|0|0|12.5|1000.5"),
                              QStringLiteral("П4567890123456|-|2|2|1|0|0|0|0")}));
        // No land user's soil is left pointing at a soil that is gone.
        QCOMPARE(f.Scalar(QStringLiteral("SELECT COUNT(*) FROM ZorPochvy WHERE RegPochvaID NOT IN (SELECT ID FROM "
                                         "RegPochvy)"))
                     .toInt(),
                 0);
    }

    // A number cell is read by the number it begins with. A value a required column cannot take
    // refuses the row; in any other column it stores 0 with a warning, and the row is written.
    void regionalSoilsKeepARowWithABadOptionalValue() {
        const QString book = f.Book(QStringLiteral("soils.xlsx"));
        QVERIFY(WriteWorkbook(book, {{T("Код"), T("Тип"), T("Литология"), T("Признак 1"), T("Гумус"), T("Высота"),
                                      T("ЗИ")},
                                     {T("А1"), T("2 тип"), T("1abc"), T("нет"), T("12abc"), T("x"), T("12,5 руб.")},
                                     {T("А2"), T("abc"), 1.0},
                                     {T("А3"), 1.0, 1.0, T("0 нет"), T("-1,5e1"), T("7,9"), E},
                                     {T("А4"), 1.0, 1.0, E, E, 40000.0}}));
        const RelationArray mapping = Map({{1, "Code"}, {2, "PochvaID"}, {3, "LitologyID"}, {4, "PriznID1"},
                                           {5, "PercentG"}, {6, "HeightG"}, {7, "ZI"}});
        QCOMPARE(f.Load(4, book, mapping), Lines({
                                               "*** Загрузка файла: soils.xlsx",
                                               "Строка 2, cтолбец \"Признак 1\": содержит неверные данные",
                                               "Строка 2, cтолбец \"Высота\": содержит неверные данные",
                                               "Строка 3 пропущена, cтолбец \"Тип\": содержит неверные данные",
                                               "Строка 5 пропущена: ошибка при добавлении",
                                           }));
        QCOMPARE(f.Rows(QStringLiteral("SELECT Code, PochvaID, LitologyID, PriznID1, PercentG, HeightG, ZI "
                                       "FROM RegPochvy ORDER BY ID")),
                 (QStringList{QStringLiteral("А1|2|1|0|12|0|12.5"), QStringLiteral("А3|1|1|0|-15|7|0")}));
    }

    // Land users' soils: found by land user and soil, an existing row takes the new area and keeps
    // its other columns; every refusal has its line.
    void landUserSoilsAddOrUpdate() {
        f.project.execute(QStringLiteral("INSERT INTO Zors (Name, KLADR) VALUES ('ООО Поле', '7601300000000')"));
        const qint64 zor = f.project.lastInsertId();
        f.project.execute(QStringLiteral("INSERT INTO RegPochvy (Code, PochvaID, LitologyID) VALUES ('П1', 1, 1)"));
        const qint64 soil = f.project.lastInsertId();
        f.project.execute(QStringLiteral("INSERT INTO ZorPochvy (ZorID, RegPochvaID, AgroZoneNo, Area, CalcPrigodn) "
                                         "VALUES (?, ?, 1, 5, 3)"),
                          {zor, soil});
        const QString book = f.Book(QStringLiteral("zorpochvy.xlsx"));
        QVERIFY(WriteZorPochvyFixture(book));
        const RelationArray mapping =
            Map({{1, "ZorsName"}, {2, "KLADR"}, {3, "Code"}, {4, "AgroZoneNo"}, {5, "Area"}});
        QCOMPARE(f.Load(5, book, mapping),
                 Lines({
                     "*** Загрузка файла: zorpochvy.xlsx",
                     "Строка 4 пропущена: проверьте наименование землепользования или его КЛАДР",
                     "Строка 5 пропущена: ошибка в коде почвы",
                     "Строка 6 пропущена, cтолбец \"Агроподзона\": не содержит номер агроподзоны",
                     "Строка 7 пропущена, cтолбец \"Площадь\": содержит неверные данные",
                 }));
        QCOMPARE(f.Rows(QStringLiteral("SELECT AgroZoneNo, Area, CalcPrigodn FROM ZorPochvy ORDER BY ID")),
                 QStringList({QStringLiteral("1|7.5|3"), QStringLiteral("2|3|-")}));
    }

    // The names and purposes of the buildings on each plot come from the building file named in
    // the path field, in the order of the plot's list; a building the file lacks leaves an empty
    // place, a plot none of whose buildings is found keeps its texts.
    void buildingNamesFillThePlots() {
        const QString oks = f.Book(QStringLiteral("objects.oks"));
        QVERIFY(QFile::copy(QStringLiteral(BUILDING_TEMPLATE_DB), oks));
        QFile::setPermissions(oks, QFile::ReadOwner | QFile::WriteOwner);
        {
            db::Connection building(oks);
            const QString longName(200, u'д');
            for (const auto& [number, name, purpose] :
                 std::initializer_list<std::tuple<const char*, QString, const char*>>{
                     {"76:16:0010101:0001", QStringLiteral("Дом"), "Жилое"},
                     {"76:16:0010101:0002", QStringLiteral("Гараж"), "Нежилое"},
                     {"76:16:0010101:0003", longName, "Склад"}})
                building.execute(QStringLiteral("INSERT INTO Buildings (CadastralNo, BuildingName, Assignation) VALUES "
                                                "(?, ?, ?)"),
                                 {QString::fromLatin1(number), name, QString::fromUtf8(purpose)});
        }
        const char* inner[] = {"76:16:10101:1; 76:16:10101:2", "76:16:10101:1;76:16:10101:9;76:16:10101:2",
                               "76:16:10101:9", "76:16:10101:3;76:16:10101:3", "abc;76:16:10101:2"};
        for (const char* numbers : inner)
            f.project.execute(QStringLiteral("INSERT INTO Parcels (CadastralNo, InnerCadastralNos, InnerNames) VALUES "
                                             "('76:16:0010101:0100', ?, 'прежнее')"),
                              {QString::fromLatin1(numbers)});
        TfrmLoadOKS dialog;
        dialog.edPath->setText(oks);
        dialog.btFormLoadClick();
        QCOMPARE(dialog.ProtocolLines(), Lines({
                                             "Загрузка данных из файла: objects.oks",
                                             "76:16:10101:2: + названия + назначения",
                                             "76:16:10101:2: + названия + назначения",
                                             "76:16:10101:3: + названия + назначения",
                                             "76:16:10101:2: + названия + назначения",
                                             "Изменены 4 участка",
                                         }));
        QCOMPARE(f.Rows(QStringLiteral("SELECT length(InnerNames), InnerNames, InnerDests FROM Parcels ORDER BY ID")),
                 QStringList({QStringLiteral("10|Дом; Гараж|Жилое; Нежилое"),
                              QStringLiteral("12|Дом; ; Гараж|Жилое; ; Нежилое"),
                              QStringLiteral("7|прежнее|-"),
                              QStringLiteral("255|") + (QString(200, u'д') + QStringLiteral("; ") + QString(200, u'д')).left(255) +
                                  QStringLiteral("|Склад; Склад"),
                              QStringLiteral("7|; Гараж|; Нежилое")}));
    }

    // The mapping dialog: mandatory columns in red with the OK button held until they are paired,
    // type notes, a sheet column kept for a second pair, undoing a pair, and the pairs in order.
    void mappingDialogPairsColumns() {
        db::TDataSet dataSet;
        dataSet.addField(QStringLiteral("CadastralNo2"), db::FieldType::String, 40)
            .setDisplayLabel(QStringLiteral("Кадастровый||номер"))
            .setTag(10);
        dataSet.addField(QStringLiteral("Hidden"), db::FieldType::String, 10).setTag(0);
        dataSet.addField(QStringLiteral("Area"), db::FieldType::Float).setDisplayLabel(QStringLiteral("Площадь")).setTag(1);
        dataSet.addField(QStringLiteral("Payer"), db::FieldType::Boolean).setDisplayLabel(QStringLiteral("Плательщик")).setTag(1);
        dataSet.addField(QStringLiteral("DateSaveXML"), db::FieldType::DateTime).setDisplayLabel(QStringLiteral("Дата")).setTag(1);
        dataSet.addField(QStringLiteral("ZI"), db::FieldType::Currency).setDisplayLabel(QStringLiteral("ЗИ")).setTag(1);
        dataSet.addField(QStringLiteral("HeightG"), db::FieldType::SmallInt).setDisplayLabel(QStringLiteral("Мощность")).setTag(1);

        TfrmRelationExcel& d = *frmRelationExcel;
        d.ClearPairs();
        d.DataSet = &dataSet;
        d.ExcelColumns = {QStringLiteral("Номер"), QStringLiteral("Площадь"), QStringLiteral("Номер")};
        d.show();
        const auto texts = [](QListWidget* list) {
            QStringList items;
            for (int i = 0; i < list->count(); ++i)
                items << list->item(i)->text();
            return items;
        };
        QCOMPARE(texts(d.lbExcel), (QStringList{QStringLiteral("Номер"), QStringLiteral("Площадь"), QStringLiteral("Номер")}));
        QCOMPARE(texts(d.lbBase), (QStringList{QStringLiteral("Кадастровый номер (текст)"),
                                               QStringLiteral("Площадь (дробное число)"),
                                               QStringLiteral("Плательщик (логика (да/нет))"),
                                               QStringLiteral("Дата (дата время)"), QStringLiteral("ЗИ (деньги)"),
                                               QStringLiteral("Мощность (целое число)")}));
        QCOMPARE(d.lbBase->item(0)->foreground().color(), QColor(Qt::red));
        QCOMPARE(d.MandatoryLeft, 1);
        QVERIFY(!d.bbOk->isEnabled());
        {
            ScriptedMessageBoxes boxes;
            d.done(QDialog::Accepted); // refused: the number has no column yet
            QVERIFY(d.isVisible());
            QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Задайте соответствие для всех объязательных полей")});
        }
        const auto pair = [&](int excelRow, int baseRow, bool keep) {
            d.lbExcel->setCurrentRow(excelRow);
            d.lbBase->setCurrentRow(baseRow);
            d.cbNotDelExcel->setChecked(keep);
            QVERIFY(d.btAdd->isEnabled());
            d.btAddClick();
        };
        pair(2, 0, false); // the second "Номер" column, the third of the sheet
        QCOMPARE(d.MandatoryLeft, 0);
        QVERIFY(d.bbOk->isEnabled());
        pair(1, 0, true); // "Площадь" stays for a second pair
        QVERIFY(!d.cbNotDelExcel->isChecked());
        QCOMPARE(texts(d.lbExcel), (QStringList{QStringLiteral("Номер"), QStringLiteral("Площадь")}));
        pair(1, 0, false);
        QCOMPARE(texts(d.lbExcelBase), (QStringList{QStringLiteral("Номер -> Кадастровый номер (текст)"),
                                                    QStringLiteral("Площадь -> Площадь (дробное число)"),
                                                    QStringLiteral("Площадь -> Плательщик (логика (да/нет))")}));
        // Undoing the mandatory pair gives both columns back and holds the button again.
        d.lbExcelBase->setCurrentRow(0);
        d.btDelClick();
        QCOMPARE(d.MandatoryLeft, 1);
        QVERIFY(!d.bbOk->isEnabled());
        QCOMPARE(d.lbExcelBase->currentRow(), 0);
        QVERIFY(texts(d.lbBase).contains(QStringLiteral("Кадастровый номер (текст)")));
        d.lbExcel->setCurrentRow(d.lbExcel->count() - 1);
        d.lbBase->setCurrentRow(texts(d.lbBase).indexOf(QStringLiteral("Кадастровый номер (текст)")));
        d.btAddClick();
        // Shown again, the dialog keeps its pairs.
        d.hide();
        d.show();
        QCOMPARE(d.lbExcelBase->count(), 3);
        d.bbOkClick();
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.Relations.size(), std::size_t(3));
        const std::vector<std::pair<int, QString>> got{{d.Relations[0].ExcelColumn, d.Relations[0].FieldName},
                                                      {d.Relations[1].ExcelColumn, d.Relations[1].FieldName},
                                                      {d.Relations[2].ExcelColumn, d.Relations[2].FieldName}};
        QCOMPARE(got, (std::vector<std::pair<int, QString>>{
                          {2, QStringLiteral("Area")}, {2, QStringLiteral("Payer")}, {3, QStringLiteral("CadastralNo2")}}));
        d.ClearPairs();
        d.DataSet = nullptr;
    }

    // Long names: the dialog grows to show them side by side, never beyond the screen, and a name
    // a list still cuts shows whole as the row's hint; a short one gives none.
    void mappingDialogShowsLongNames_data() {
        QTest::addColumn<int>("length"); // of the long sheet column's and field's names
        QTest::addColumn<bool>("cut");   // still wider than its list
        QTest::newRow("fits when wider") << 20 << false;
        QTest::newRow("wider than the screen") << 400 << true;
    }
    void mappingDialogShowsLongNames() {
        QFETCH(int, length);
        QFETCH(bool, cut);
        const QString name = QStringLiteral("Сведения ") + QString(length, u'ж');
        db::TDataSet dataSet;
        dataSet.addField(QStringLiteral("Note"), db::FieldType::String, 255).setDisplayLabel(name).setTag(1);
        dataSet.addField(QStringLiteral("Area"), db::FieldType::Float).setDisplayLabel(QStringLiteral("Площадь")).setTag(1);
        TfrmRelationExcel& d = *frmRelationExcel;
        d.ClearPairs();
        d.DataSet = &dataSet;
        d.ExcelColumns = {name, QStringLiteral("Площадь")};
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const QRect screen = d.screen()->availableGeometry();
        QVERIFY2(d.width() > 560 && d.frameGeometry().right() <= screen.right() && d.frameGeometry().left() >= screen.left(),
                 qPrintable(QStringLiteral("%1 .. %2").arg(d.frameGeometry().left()).arg(d.frameGeometry().right())));
        for (QListWidget* list : {d.lbExcel, d.lbBase}) {
            const QPoint longRow = list->visualItemRect(list->item(0)).center();
            const QPoint shortRow = list->visualItemRect(list->item(1)).center();
            QCOMPARE(CutListItemText(*list, longRow).isEmpty(), !cut);
            if (cut) QCOMPARE(CutListItemText(*list, longRow), list->item(0)->text());
            QCOMPARE(CutListItemText(*list, shortRow), QString());
        }
        d.hide();
        d.ClearPairs();
        d.DataSet = nullptr;
    }

    // The dialog serves every import of a session: its lists, filled anew for the next workbook,
    // start at their first rows in sight, whatever the user scrolled to the last time.
    void mappingDialogListsStartAtTheirFirstRows() {
        db::TDataSet dataSet;
        dataSet.addField(QStringLiteral("CadastralNo2"), db::FieldType::String, 40)
            .setDisplayLabel(QStringLiteral("Кадастровый номер"))
            .setTag(10);
        for (int i = 1; i <= 40; ++i)
            dataSet.addField(QStringLiteral("Note%1").arg(i), db::FieldType::String, 255)
                .setDisplayLabel(QStringLiteral("Примечание %1").arg(i))
                .setTag(1);
        QStringList columns;
        for (int i = 1; i <= 40; ++i)
            columns << QStringLiteral("Столбец %1").arg(i);
        TfrmRelationExcel& d = *frmRelationExcel;
        d.ClearPairs();
        d.DataSet = &dataSet;
        d.ExcelColumns = columns;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        for (QListWidget* list : {d.lbExcel, d.lbBase}) {
            list->scrollToBottom();
            QVERIFY(list->verticalScrollBar()->value() > 0);
        }
        d.reject();
        // The next import: another workbook, the same table.
        d.ClearPairs();
        d.ExcelColumns = columns.mid(1);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        for (QListWidget* list : {d.lbExcel, d.lbBase}) {
            QCOMPARE(list->verticalScrollBar()->value(), 0);
            QVERIFY(list->viewport()->rect().contains(list->visualItemRect(list->item(0))));
        }
        QCOMPARE(d.lbBase->item(0)->text(), QStringLiteral("Кадастровый номер (текст)"));
        QCOMPARE(d.lbExcel->item(0)->text(), QStringLiteral("Столбец 2"));
        d.hide();
        d.ClearPairs();
        d.DataSet = nullptr;
    }
};

QTEST_MAIN(TestExcelImport)
#include "tst_excelimport.moc"
