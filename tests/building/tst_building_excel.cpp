// The building program's Excel imports of objects and of indicators, driven through the shared
// import dialog and worker on copies of the building template, with workbooks written here.
#include "building/BuildingRecord.h"
#include "building/ExcelImport.h"
#include "common/db/Connection.h"
#include "common/db/Municipalities.h"
#include "common/dialogs/DatabaseSession.h"
#include "common/exchange/formLoadExcel.h"
#include "common/exchange/formRelationExcel.h"
#include "common/kladr/formTreeKLADR.h"
#include "common/ui/formProgress.h"
#include "tests/building/BuildingFixture.h"
#include "tests/excel_import/WorkbookWriter.h"
#include "tests/fixtures/TableRows.h"

#include <QDir>
#include <QLocale>
#include <QProgressBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>

namespace {

// A region whose code begins with a zero, so that codes which lost it can be completed.
std::vector<KladrEntry> RegionEntries() {
    const auto entry = [](const char* name, const char* code) {
        return KladrEntry{QString::fromUtf8(name), QString::fromLatin1(code), {}, {}, QStringLiteral("0")};
    };
    return {
        entry("Кабардино-Балкарская Респ", "0700000000000"),
        entry("Баксан г", "0700000200000"),
        entry("Баксанский р-н", "0700100000000"),
        entry("Атажукино с", "0700100000100"),
        entry("Нальчик г", "0700000100000"),
    };
}

const QString kNalchik = QStringLiteral("0700000100000");
const QString kBaksan = QStringLiteral("0700000200000");
const QString kAtazhukino = QStringLiteral("0700100000100");

RelationArray Mapping(const std::vector<const char*>& fields) {
    RelationArray relations;
    for (int c = 0; c < int(fields.size()); ++c)
        if (fields[std::size_t(c)]) relations.push_back({c + 1, QString::fromLatin1(fields[std::size_t(c)])});
    return relations;
}

XCell N(double value) {
    return value;
}

} // namespace

class TestBuildingExcel : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    db::Connection project;
    int nalchikMO = 0;

    QString Book(const QString& name) const { return tmp.filePath(name); }

    QVariant Scalar(const QString& sql, const QVariantList& params = {}) { return project.scalar(sql, params); }

    // The rows of a query as texts joined by "|" (NULL as "-").
    QStringList Rows(const QString& sql) { return TableRows(project, sql); }

    // Loads the workbooks as one batch of the dialog, as after an accepted mapping; the protocol.
    // preview: the workbook the dialog shows (a damaged one would be refused with a message box).
    QStringList Load(int kind, const QStringList& paths, const RelationArray& relations, QString preview = {}) {
        frmLoadExcel->ImportKind = kind;
        if (!frmLoadExcel->OpenPreview(preview.isEmpty() ? paths.first() : preview))
            return {QStringLiteral("(no preview)")};
        frmLoadExcel->udRowHeader->setValue(1);
        frmLoadExcel->udRowLoad->setValue(2);
        frmRelationExcel->Relations = relations;
        for (int i = 0; i < paths.size(); ++i)
            frmLoadExcel->StartWorker(paths[i], &frmRelationExcel->Relations, i == 0);
        return frmLoadExcel->ProtocolLines();
    }

private slots:
    void initTestCase() {
        QVERIFY(tmp.isValid());
        frmTreeKLADR = new TfrmTreeKLADR();
        frmTreeKLADR->BuildTree(RegionEntries());
        frmProgress = new TfrmProgress();
        frmLoadExcel = new TfrmLoadExcel();
        frmRelationExcel = new TfrmRelationExcel();
        SetUpBuildingExcelImport(*frmLoadExcel);
    }

    void cleanupTestCase() {
        project.close();
        delete frmRelationExcel;
        delete frmLoadExcel;
        delete frmProgress;
        delete frmTreeKLADR;
        frmRelationExcel = nullptr;
        frmLoadExcel = nullptr;
        frmProgress = nullptr;
        frmTreeKLADR = nullptr;
    }

    // A fresh project of region 07: Nalchik belongs to the municipality "Нальчик"; sub-groups
    // 1205 and 101.
    void init() {
        project.close();
        const QString path = CopyBuildingTemplate(tmp);
        for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(path + suffix);
        project.open(path);
        project.execute(QStringLiteral("UPDATE ProjectData SET KLADR = '0700000000000'"));
        project.execute(QStringLiteral("INSERT INTO Podgrups (PodgrNo, PodgrName) VALUES (1205, 'a'), (101, 'b')"));
        project.execute(QStringLiteral("INSERT INTO MOs (Name) VALUES ('Нальчик')"));
        nalchikMO = int(project.lastInsertId());
        project.execute(QStringLiteral("INSERT INTO Posels (MOsID, KLADR) VALUES (?, ?)"), {nalchikMO, kNalchik});
        DBFolder = tmp.path() + u'/';
        DBFileName = QFileInfo(path).fileName();
        InsertedRecordCount = 0;
    }

    // One object of each kind and every protocol line of a row: what each row wrote is checked
    // below the protocol.
    void objectsFollowEveryColumnRule() {
        const std::vector<XRow> rows{
            {T("Кадастровый номер"), T("Дата"), T("Вид"), T("КЛАДР"), T("МО"), T("Подгруппа"), T("Площадь"),
             T("УПКС"), T("КС"), T("Плательщик"), T("Год"), T("Наименование")},
            // 2: a building of Nalchik, no municipality named: Nalchik stays with its own
            {T("07:01:0000001:1"), E, T("Здание"), T(" 0700000100000 "), E, N(1205), N(50), E, N(1000), T("нет"),
             N(1990), T("Дом ")},
            // 3: a flat; an 11-character code, a new municipality, an area with a blank and a comma
            {T("7:1:1:2"), QDate(2019, 2, 1), T("Помещение"), T("07000002000"), T("Баксан"), N(101), T("1 234,5"),
             E, E, T("да")},
            // 4: a construction; a 12-character code of a settlement new to the project
            {T("07:01:0000001:3"), E, T("Сооружение"), T("700100000100"), T("Баксан"), E, N(10), N(7), N(70)},
            // 5: an uncompleted construction; a sub-group that does not exist, no area
            {T("07:01:0000001:4"), E, T("Объект незавершенного строительства"), E, E, N(9999), E, E, E, T("ДА")},
            // 6: a parking place; a 10-character code
            {T("07:01:0000001:5"), E, T("Машино-место"), T("7000001000"), E, E, N(15), E, N(300)},
            // 7: a type in lower case, a code of 14 characters, a sub-group and an area that are no numbers
            {T("07:01:0000001:6"), E, T("здание"), T("07000001000001"), E, T("12abc"), T("12abc"), E, E, E, T("abc")},
            // 8, 9: a number with trailing text, an empty number
            {T("07:01:0000001:7/1")},
            {E, E, T("Здание")},
            // 10: a date the calendar does not have
            {T("07:01:0000001:8"), T("31.02.2019"), T("Здание")},
            // 11: a code of another region; an area too small to count
            {T("07:01:0000001:9"), E, T("Здание"), T("7600000100000"), E, E, N(0.00005)},
        };
        QVERIFY(WriteWorkbook(Book(QStringLiteral("objects.xlsx")), rows));
        const RelationArray mapping =
            Mapping({"CadastralNo2", "DateSaveXML", "ObjectTypeName", "KLADR", "MOsName", "PodgrNo", "Area", "SCCost",
                     "Cost", "Payer", "YearBuilt", "BuildingName"});
        const QLocale locale;
        const QString decimalPoint = QString::fromLatin1(std::localeconv()->decimal_point);
        const QStringList protocol = Load(1, {Book(QStringLiteral("objects.xlsx"))}, mapping);
        QCOMPARE(protocol, QStringList({
                               "*** Загрузка файла: objects.xlsx",
                               "Строка 5, cтолбец \"КЛАДР\": содержит неверный КЛАДР",
                               "Строка 5, cтолбец \"Подгруппа\": содержит неверный номер подгруппы",
                               "Строка 5: отсутствует площадь",
                               "Строка 7, cтолбец \"Вид\": содержит неверный вид объекта недвижимости",
                               "Строка 7, cтолбец \"КЛАДР\": содержит неверный КЛАДР",
                               "Строка 7, cтолбец \"Подгруппа\": содержит неверный номер подгруппы",
                               "Строка 7, cтолбец \"Площадь\": содержит неверные данные",
                               "Строка 7, cтолбец \"Год\": содержит неверные данные",
                               "Строка 8 пропущена, cтолбец \"Кадастровый номер\": содержит неверный кадастровый номер",
                               "Строка 9 пропущена, cтолбец \"Кадастровый номер\": содержит неверный кадастровый номер",
                               "Строка 10 пропущена, cтолбец \"Дата\": содержит неверные данные",
                               "Строка 11: неверный КЛАДР населенного пункта",
                               "Строка 11: отсутствует площадь",
                               "Загружено 7 объектов",
                           }));
        // No process-wide locale or decimal point was changed by the worker.
        QCOMPARE(QLocale().name(), locale.name());
        QCOMPARE(QString::fromLatin1(std::localeconv()->decimal_point), decimalPoint);

        QCOMPARE(Rows(QStringLiteral("SELECT CadastralNo, CadastralNo2, ObjectTypeID, VRIsNo, PodgrNo, Area, SCCost, "
                                     "Cost, Payer, KLADR, YearBuilt, BuildingName, DateSaveXML FROM Buildings ORDER BY ID")),
                 QStringList({
                     // Cost 1000 over the area 50 gives the specific cost 20
                     "07:01:0000001:0001|07:01:0000001:1|3|12|1205|50|20|1000|0|0700000100000|1990|Дом |-",
                     "07:01:0000001:0002|7:1:1:2|4|1|101|1234.5|0|0|1|0700000200000|0|-|43497",
                     "07:01:0000001:0003|07:01:0000001:3|5|0|-|10|7|70|1|0700100000100|0|-|-",
                     "07:01:0000001:0004|07:01:0000001:4|8|0|-|0|0|0|1|-|0|-|-",
                     "07:01:0000001:0005|07:01:0000001:5|9|0|-|15|20|300|1|0700000100000|0|-|-",
                     "07:01:0000001:0006|07:01:0000001:6|-|0|-|0|0|0|1|-|0|-|-",
                     "07:01:0000001:0009|07:01:0000001:9|3|0|-|5e-05|0|0|1|-|0|-|-",
                 }));
        QCOMPARE(InsertedRecordCount, 7);
        // Baksan was created with its rates and holds the two settlements the rows named;
        // Nalchik stays with its own municipality.
        const int baksan = Scalar(QStringLiteral("SELECT ID FROM MOs WHERE Name = 'Баксан'")).toInt();
        QVERIFY(baksan > 0);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Rates WHERE MOsID = ?"), {baksan}).toInt(),
                 Scalar(QStringLiteral("SELECT COUNT(*) FROM VRIs WHERE \"No\" <> 0")).toInt());
        QCOMPARE(Rows(QStringLiteral("SELECT KLADR, MOsID FROM Posels ORDER BY KLADR")),
                 QStringList({kNalchik + u'|' + QString::number(nalchikMO), kBaksan + u'|' + QString::number(baksan),
                              kAtazhukino + u'|' + QString::number(baksan)}));
    }

    // Which stored row a sheet row updates: dated rows the stored row of that date, else one
    // without a date; rows without a date only one without a date; otherwise a new row.
    void objectsInsertOrUpdate_data() {
        QTest::addColumn<QVariantList>("stored"); // dates of the stored rows, NULL for none, in ID order
        QTest::addColumn<QVariant>("date");       // the sheet row's date
        QTest::addColumn<int>("updated");         // index into stored, -1 for an insert

        const QVariant none;
        const QDate day(2019, 2, 1);
        const QVariant serial = double(QDate(1899, 12, 30).daysTo(day));
        const QVariant other = serial.toDouble() - 1;
        QTest::newRow("dated, same date stored") << QVariantList{none, serial} << QVariant(day) << 1;
        QTest::newRow("dated, only undated stored") << QVariantList{none} << QVariant(day) << 0;
        QTest::newRow("dated, other date and undated") << QVariantList{other, none} << QVariant(day) << 1;
        QTest::newRow("dated, other date only") << QVariantList{other} << QVariant(day) << -1;
        QTest::newRow("undated, undated stored") << QVariantList{serial, none} << QVariant() << 1;
        QTest::newRow("undated, dated only") << QVariantList{serial} << QVariant() << -1;
        QTest::newRow("nothing stored") << QVariantList{} << QVariant(day) << -1;
        QTest::newRow("dated by a text with a time of day")
            << QVariantList{none, serial} << QVariant(QStringLiteral("01.02.2019 10:00:00")) << 1;
    }

    void objectsInsertOrUpdate() {
        QFETCH(QVariantList, stored);
        QFETCH(QVariant, date);
        QFETCH(int, updated);
        for (const QVariant& storedDate : stored)
            project.execute(QStringLiteral("INSERT INTO Buildings (CadastralNo, CadastralNo2, DateSaveXML, Cost, Payer, "
                                           "VRIsNo, PodgrNo) VALUES ('07:01:0000001:0001', 'x', ?, 500, 0, 12, 1205)"),
                            {storedDate});
        // The cost cell is empty and the payer not mapped: an update keeps both.
        const XCell dateCell = date.isNull()                          ? E
                               : date.typeId() == QMetaType::QString ? XCell(date.toString())
                                                                     : XCell(date.toDate());
        QVERIFY(WriteWorkbook(Book(QStringLiteral("matrix.xlsx")),
                              {{T("Номер"), T("Дата"), T("КС"), T("Площадь")},
                               {T("07:01:0000001:1"), dateCell, E, N(10)}}));
        const QStringList protocol = Load(1, {Book(QStringLiteral("matrix.xlsx"))},
                                          Mapping({"CadastralNo2", "DateSaveXML", "Cost", "Area"}));
        QCOMPARE(protocol.last(), QStringLiteral("Загружен 1 объект"));
        const QStringList rows = Rows(QStringLiteral("SELECT Area, Cost, Payer, VRIsNo FROM Buildings ORDER BY ID"));
        QCOMPARE(rows.size(), int(stored.size()) + (updated == -1 ? 1 : 0));
        for (int i = 0; i < int(stored.size()); ++i)
            QCOMPARE(rows[i], i == updated ? QStringLiteral("10|500|0|12") : QStringLiteral("-|500|0|12"));
        if (updated == -1) QCOMPARE(rows.last(), QStringLiteral("10|0|1|0"));
    }

    // An update's specific costs are the costs per area of what the row holds after it: a cost
    // without an area is divided by the stored area, an area without a cost divides the stored
    // cost; a specific cost the sheet gives stays, one of 0 asks to be derived.
    void objectsSpecificCostFollowsCostAndArea_data() {
        // The sheet's cost, area and specific cost, -1 for an empty cell.
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("area");
        QTest::addColumn<double>("specific");
        QTest::addColumn<QString>("stored"); // Area|Cost|SCCost|NewSCCost
        QTest::newRow("cost without an area") << 2000.0 << -1.0 << -1.0 << QStringLiteral("12.5|2000|160|40");
        QTest::newRow("area without a cost") << -1.0 << 25.0 << -1.0 << QStringLiteral("25|1000|40|20");
        QTest::newRow("specific cost 0") << 2000.0 << -1.0 << 0.0 << QStringLiteral("12.5|2000|160|40");
        QTest::newRow("specific cost given") << 2000.0 << -1.0 << 99.0 << QStringLiteral("12.5|2000|99|40");
    }
    void objectsSpecificCostFollowsCostAndArea() {
        QFETCH(double, cost);
        QFETCH(double, area);
        QFETCH(double, specific);
        QFETCH(QString, stored);
        project.execute(QStringLiteral("INSERT INTO Buildings (CadastralNo, CadastralNo2, Area, Cost, SCCost, NewCost, "
                                       "NewSCCost) VALUES ('07:01:0000001:0001', 'x', 12.5, 1000, 80, 500, 40)"));
        const auto cell = [](double value) { return value < 0 ? E : N(value); };
        QVERIFY(WriteWorkbook(Book(QStringLiteral("costs.xlsx")),
                              {{T("Номер"), T("КС"), T("Площадь"), T("УПКС")},
                               {T("07:01:0000001:1"), cell(cost), cell(area), cell(specific)}}));
        Load(1, {Book(QStringLiteral("costs.xlsx"))}, Mapping({"CadastralNo2", "Cost", "Area", "SCCost"}));
        QCOMPARE(Rows(QStringLiteral("SELECT Area, Cost, SCCost, NewSCCost FROM Buildings")), QStringList{stored});
    }

    // An empty KLADR cell leaves a stored object's settlement and gives no line; a new object
    // without a code goes to the placeholder with the line about its code.
    void objectsEmptyKladrKeepsTheStoredSettlement() {
        project.execute(QStringLiteral("INSERT INTO Posels (MOsID, KLADR) VALUES (?, '0700000000011')"), {nalchikMO});
        project.execute(QStringLiteral("INSERT INTO Buildings (CadastralNo, CadastralNo2, KLADR) VALUES "
                                       "('07:01:0000001:0001', 'x', ?)"),
                        {kNalchik});
        QVERIFY(WriteWorkbook(Book(QStringLiteral("kladr.xlsx")), {{T("Номер"), T("КЛАДР"), T("КС")},
                                                                    {T("07:01:0000001:1"), E, N(100)},
                                                                    {T("07:01:0000001:2"), T(" "), N(200)}}));
        QCOMPARE(Load(1, {Book(QStringLiteral("kladr.xlsx"))}, Mapping({"CadastralNo2", "KLADR", "Cost"})),
                 QStringList({"*** Загрузка файла: kladr.xlsx", "Строка 3, cтолбец \"КЛАДР\": содержит неверный КЛАДР",
                              "Загружены 2 объекта"}));
        QCOMPARE(Rows(QStringLiteral("SELECT CadastralNo, KLADR, Cost FROM Buildings ORDER BY CadastralNo")),
                 QStringList({QStringLiteral("07:01:0000001:0001|") + kNalchik + QStringLiteral("|100"),
                              QStringLiteral("07:01:0000001:0002|0700000000011|200")}));
    }

    // Two rows of one sheet with one number and date: the second updates the row the first wrote.
    void objectsSecondRowUpdatesTheFirst() {
        QVERIFY(WriteWorkbook(Book(QStringLiteral("twice.xlsx")), {{T("Номер"), T("Дата"), T("КС")},
                                                                    {T("07:01:0000001:1"), QDate(2019, 2, 1), N(100)},
                                                                    {T("07:01:0000001:1"), QDate(2019, 2, 1), N(200)}}));
        Load(1, {Book(QStringLiteral("twice.xlsx"))}, Mapping({"CadastralNo2", "DateSaveXML", "Cost"}));
        QCOMPARE(Rows(QStringLiteral("SELECT Cost FROM Buildings")), QStringList({"200"}));
        QCOMPARE(InsertedRecordCount, 1);
    }

    // A dated row that updated an object without a date gave it that date: a later row without a
    // date updates the number's next object without one, a later row of that date the same object.
    void objectsMatchedAsTheRunWroteThem() {
        for (int i = 0; i < 2; ++i)
            project.execute(QStringLiteral("INSERT INTO Buildings (CadastralNo, CadastralNo2, Cost, Payer) "
                                           "VALUES ('07:01:0000001:0001', 'x', 1, 1)"));
        QVERIFY(WriteWorkbook(Book(QStringLiteral("dates.xlsx")), {{T("Номер"), T("Дата"), T("КС")},
                                                                    {T("07:01:0000001:1"), QDate(2019, 2, 1), N(100)},
                                                                    {T("07:01:0000001:1"), E, N(200)},
                                                                    {T("07:01:0000001:1"), QDate(2019, 2, 1), N(300)}}));
        Load(1, {Book(QStringLiteral("dates.xlsx"))}, Mapping({"CadastralNo2", "DateSaveXML", "Cost"}));
        const QString day = QString::number(QDate(1899, 12, 30).daysTo(QDate(2019, 2, 1)));
        QCOMPARE(Rows(QStringLiteral("SELECT DateSaveXML, Cost FROM Buildings ORDER BY ID")),
                 QStringList({day + QStringLiteral("|300"), QStringLiteral("-|200")}));
        QCOMPARE(InsertedRecordCount, 0);
    }

    // A settlement moves to another municipality only when a row names one.
    void settlementKeepsItsMunicipality_data() {
        QTest::addColumn<bool>("moMapped");
        QTest::addColumn<QString>("moName");
        QTest::addColumn<QString>("expected"); // the municipality of Nalchik afterwards
        QTest::newRow("no municipality column") << false << QString() << QStringLiteral("Нальчик");
        QTest::newRow("empty municipality cell") << true << QString() << QStringLiteral("Нальчик");
        QTest::newRow("same municipality") << true << QStringLiteral("Нальчик") << QStringLiteral("Нальчик");
        QTest::newRow("another municipality") << true << QStringLiteral("Город") << QStringLiteral("Город");
    }

    void settlementKeepsItsMunicipality() {
        QFETCH(bool, moMapped);
        QFETCH(QString, moName);
        QFETCH(QString, expected);
        QVERIFY(WriteWorkbook(Book(QStringLiteral("posel.xlsx")),
                              {{T("Номер"), T("КЛАДР"), T("МО")},
                               {T("07:01:0000001:1"), XCell(kNalchik), moName.isEmpty() ? E : XCell(moName)}}));
        Load(1, {Book(QStringLiteral("posel.xlsx"))},
             Mapping({"CadastralNo2", "KLADR", moMapped ? "MOsName" : nullptr}));
        QCOMPARE(Scalar(QStringLiteral("SELECT MOs.Name FROM Posels JOIN MOs ON MOs.ID = Posels.MOsID WHERE KLADR = ?"),
                        {kNalchik})
                     .toString(),
                 expected);
    }

    // Failures of the database: each gives its protocol line, and the import goes on or stops as it must.
    void objectsDatabaseRefusals_data() {
        QTest::addColumn<QString>("sabotage");
        QTest::addColumn<QStringList>("lines"); // the protocol after the heading; "*" ends a line's known start
        QTest::addColumn<int>("objects");
        QTest::newRow("municipality refused") << QStringLiteral(
            "CREATE TRIGGER t BEFORE INSERT ON MOs WHEN NEW.Name = 'Сбой' BEGIN SELECT RAISE(ABORT, 'no'); END")
                                              << QStringList({"Строка 2: *", "Загружен 1 объект"}) << 1;
        QTest::newRow("object refused") << QStringLiteral(
            "CREATE TRIGGER t BEFORE INSERT ON Buildings BEGIN SELECT RAISE(ABORT, 'no'); END")
                                        << QStringList({"Строка 2 пропущена: дублирование кадастрового номера или "
                                                        "ошибка в данных",
                                                        "Загружено 0 объектов"})
                                        << 0;
        QTest::newRow("placeholder municipality refused")
            << QStringLiteral("CREATE TRIGGER t BEFORE INSERT ON MOs BEGIN SELECT RAISE(ABORT, 'no'); END")
            << QStringList({"Ошибка при добавлении муниципального образования!!!"}) << 0;
        QTest::newRow("objects table missing") << QStringLiteral("ALTER TABLE Buildings RENAME TO Gone")
                                               << QStringList({"*"}) << -1;
    }

    void objectsDatabaseRefusals() {
        QFETCH(QString, sabotage);
        QFETCH(QStringList, lines);
        QFETCH(int, objects);
        project.exec(sabotage);
        QVERIFY(WriteWorkbook(Book(QStringLiteral("refused.xlsx")),
                              {{T("Номер"), T("МО"), T("КЛАДР")}, {T("07:01:0000001:1"), T("Сбой"), XCell(kBaksan)}}));
        const QStringList protocol =
            Load(1, {Book(QStringLiteral("refused.xlsx"))}, Mapping({"CadastralNo2", "MOsName", "KLADR"}));
        QCOMPARE(protocol.size(), lines.size() + 1);
        for (int i = 0; i < lines.size(); ++i) {
            const QString& line = lines[i];
            if (line.endsWith(u'*'))
                QVERIFY2(protocol[i + 1].startsWith(line.chopped(1)) && protocol[i + 1].size() > line.size(),
                         qPrintable(protocol[i + 1]));
            else
                QCOMPARE(protocol[i + 1], line);
        }
        if (objects >= 0) QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Buildings")).toInt(), objects);
        // A refused municipality leaves its row without one: the new settlement goes to the
        // placeholder.
        if (qstrcmp(QTest::currentDataTag(), "municipality refused") == 0)
            QCOMPARE(Scalar(QStringLiteral("SELECT MOs.Name FROM Posels JOIN MOs ON MOs.ID = MOsID WHERE KLADR = ?"),
                            {kBaksan})
                         .toString(),
                     db::UnspecifiedMOName);
    }

    // --- indicators ------------------------------------------------------------------------

    // Codes that lost their leading zero, their actuality digits or both are completed; numbers
    // are read as users write them, a text by the number it begins with; a cell that does not
    // begin with a number says so and leaves its column empty, and the row is written with the rest.
    void indicatorsReadEveryCell() {
        const std::vector<XRow> rows{
            {T("Адрес"), T("КЛАДР"), T("Квартал"), T("Номер"), T("Мин. 1"), T("Ср. 1"), T("Макс. 7")},
            {T("Нальчик"), T("700000100000"), E, E, T("1 234,56"), T("123,5"), N(7)},  // 12 characters
            {E, T("07000002000"), E, E, N(0), N(-5), T("0,0005")},                  // 11 characters
            {E, T("7001000001"), E, E, N(1.5)},                                      // 10 characters
            {E, T("07000001000001"), E, E, N(1)},                                    // 14 characters
            {E, T("7600000100000"), E, E, N(1)},                                     // another region
            {E, E, T("07:01:0000001"), E, T("12abc"), N(4), N(8)},                  // leading number
            {T("только адрес"), E, E, E, N(5)},                                       // nothing to find it by
            {E, E, T(" 7:1:1 "), T("07:01:1:2"), E, N(9)},                           // texts as they stand
            {E, E, T("7:1:1"), E, E, N(9)},                                          // no duplicates looked for
            {E, E, T("7:1:2"), E, T("abc"), N(3)},                                   // no number
        };
        QVERIFY(WriteWorkbook(Book(QStringLiteral("dictionary.xlsx")), rows));
        project.execute(QStringLiteral("INSERT INTO Dictionary (KLADR, Av1) VALUES ('old', 1)"));
        const QStringList protocol = Load(3, {Book(QStringLiteral("dictionary.xlsx"))},
                                          Mapping({"Address", "KLADR", "CadastralBlock", "CadastralNo", "Min1", "Av1", "Max7"}));
        QCOMPARE(protocol, QStringList({
                               "*** Загрузка файла: dictionary.xlsx",
                               "Строка 5 пропущена, cтолбец \"КЛАДР\": содержит неверный КЛАДР (07000001000001)",
                               "Строка 6 пропущена, cтолбец \"КЛАДР\": содержит неверный КЛАДР (7600000100000)",
                               "Строка 11, cтолбец \"Мин. 1\": содержит неверные данные",
                               "Загружено 7 объектов",
                           }));
        QCOMPARE(Rows(QStringLiteral("SELECT Address, KLADR, CadastralBlock, CadastralNo, Min1, Av1, Max7 FROM Dictionary "
                                     "ORDER BY ID")),
                 QStringList({
                     "Нальчик|0700000100000|-|-|1234.56|123.5|7",
                     "-|0700000200000|-|-|-|-|-",
                     "-|0700100000100|-|-|1.5|-|-",
                     "-|-|07:01:0000001|-|12|4|8",
                     "-|-|7:1:1|07:01:1:2|-|9|-",
                     "-|-|7:1:1|-|-|9|-",
                     "-|-|7:1:2|-|-|3|-",
                 }));
        QCOMPARE(InsertedRecordCount, 7);
    }

    // Several workbooks of one batch all stay; a refused one, a cancel or a sheet without rows
    // leaves what was there.
    void indicatorsReplaceOncePerBatch() {
        const auto book = [this](const QString& name, const char* block) {
            QVERIFY(WriteWorkbook(Book(name), {{T("Квартал"), T("Ср. 1")}, {T(block), N(1)}}));
        };
        book(QStringLiteral("a.xlsx"), "07:01:1");
        book(QStringLiteral("b.xlsx"), "07:01:2");
        QFile damaged(Book(QStringLiteral("damaged.xlsx")));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("PK\x03\x04 not a workbook");
        damaged.close();
        QVERIFY(WriteWorkbook(Book(QStringLiteral("empty.xlsx")), {{T("Квартал"), T("Ср. 1")}}));
        const RelationArray mapping = Mapping({"CadastralBlock", "Av1"});
        const QString blocks = QStringLiteral("SELECT CadastralBlock FROM Dictionary ORDER BY ID");
        project.execute(QStringLiteral("INSERT INTO Dictionary (CadastralBlock) VALUES ('old')"));

        // A batch whose first workbook is refused: the next one replaces the old rows.
        Load(3, {Book(QStringLiteral("a.xlsx")), Book(QStringLiteral("damaged.xlsx")), Book(QStringLiteral("b.xlsx"))},
             mapping);
        QCOMPARE(Rows(blocks), QStringList({"07:01:1", "07:01:2"}));
        Load(3, {Book(QStringLiteral("damaged.xlsx")), Book(QStringLiteral("a.xlsx"))}, mapping, Book(QStringLiteral("a.xlsx")));
        QCOMPARE(Rows(blocks), QStringList({"07:01:1"}));
        // A refused workbook, and one without rows, leave the first workbook's rows.
        const QStringList refused =
            Load(3, {Book(QStringLiteral("damaged.xlsx"))}, mapping, Book(QStringLiteral("a.xlsx")));
        QCOMPARE(refused.size(), 2);
        QVERIFY2(refused[1].startsWith(QStringLiteral("!!! ")), qPrintable(refused[1]));
        QCOMPARE(Load(3, {Book(QStringLiteral("empty.xlsx"))}, mapping),
                 QStringList({"*** Загрузка файла: empty.xlsx", "Загружено 0 объектов",
                              "!!! Показатели не заменены: в файле нет строк для загрузки"}));
        QCOMPARE(Rows(blocks), QStringList({"07:01:1"}));

        // A cancel while a large workbook is read.
        std::vector<XRow> large{{T("Квартал"), T("Ср. 1")}};
        for (int i = 0; i < 300000; ++i)
            large.push_back({XCell(QStringLiteral("07:01:%1").arg(i)), N(1)});
        QVERIFY(WriteWorkbook(Book(QStringLiteral("large.xlsx")), large));
        const auto cancel = connect(frmProgress->pb, &QProgressBar::valueChanged, frmProgress, [](int value) {
            if (value > 10 && !frmProgress->Cancelled) frmProgress->btClick();
        });
        const QStringList cancelled = Load(3, {Book(QStringLiteral("large.xlsx"))}, mapping);
        disconnect(cancel);
        QCOMPARE(cancelled, QStringList({"*** Загрузка файла: large.xlsx", "Загружено 0 объектов"}));
        QCOMPARE(Rows(blocks), QStringList({"07:01:1"}));
    }

    // The worker closes the workbook when it ends, not only when it is freed.
    void workbookIsClosedAfterTheRun() {
        QVERIFY(WriteWorkbook(Book(QStringLiteral("closed.xlsx")), {{T("Квартал"), T("Ср. 1")}, {T("07:01:1"), N(1)}}));
        Load(3, {Book(QStringLiteral("closed.xlsx"))}, Mapping({"CadastralBlock", "Av1"}));
        const QString target = QFileInfo(Book(QStringLiteral("closed.xlsx"))).canonicalFilePath();
        const QDir fds(QStringLiteral("/proc/self/fd"));
        if (!fds.exists()) QSKIP("no /proc here");
        for (const QString& fd : fds.entryList(QDir::Files | QDir::System))
            QVERIFY(QFileInfo(fds.filePath(fd)).symLinkTarget() != target);
    }

    // The tabs' commands do nothing without an open project.
    void commandsNeedADatabase() {
        QVERIFY(!LoadBuildingsFromExcel(QString()));
        QVERIFY(!LoadDictionaryFromExcel());
    }
};

QTEST_MAIN(TestBuildingExcel)
#include "tst_building_excel.moc"
