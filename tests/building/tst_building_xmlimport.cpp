// The valuation-list import of the building program as the user runs it: the dialog loads lists
// written by hand with the real worker into a copy of the building template, with the sample
// address classifier; each run's whole protocol is compared as text and the written rows are read
// back.
#include "building/BuildingRecord.h"
#include "building/ObjectReading.h"
#include "building/ThreadLoadXML.h"
#include "building/formLoadXML.h"
#include "common/core/Plural.h"
#include "common/db/Connection.h"
#include "common/db/Platform.h"
#include "common/db/Statement.h"
#include "common/dialogs/DatabaseModule.h"
#include "common/kladr/DataModeKLADR.h"
#include "common/kladr/formTreeKLADR.h"
#include "common/xml/XMLBinding.h"
#include "common/xml/XMLDocument.h"
#include "common/ui/formProgress.h"
#include "tests/fixtures/ByteBudgetVfs.h"
#include "tests/fixtures/ImportRunFixture.h"
#include "tests/fixtures/TableRows.h"
#include "tests/fixtures/ThreadStarts.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <system_error>

#if defined(__linux__)
#include <sched.h>
#endif

namespace {

QString Fixture(const QString& name) {
    return QStringLiteral(TEST_SOURCE_DIR "/fixtures/") + name;
}

// A file's closing line: k of its n objects loaded.
QString FileLoaded(qint64 k, qint64 n) {
    return QStringLiteral("*** Всего ") + ObjectsNoun().agreeing(Participle(QStringLiteral("загружен")), k) +
           QStringLiteral(" из файла ") + ObjectsNoun().counted(k) + QStringLiteral(" из %1 ***").arg(n);
}

const QString kPlaceholder = QStringLiteral("7600000000011");

// A list of region `region` whose "Objects" holds `objects`.
QByteArray ListText(const QByteArray& objects, const QByteArray& region = "76") {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ListForRating Version=\"04\">\n<ListInfo><Region>" +
           region + "</Region></ListInfo>\n<Objects>" + objects + "</Objects></ListForRating>\n";
}

bool WriteFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// One building of a list.
QByteArray Building(const QByteArray& number, const QByteArray& inner) {
    return "<Buildings><Building CadastralNumber=\"" + number + "\">" + inner + "</Building></Buildings>";
}

// Buildings of Yaroslavl in the order given, building i numbered 76:02:(i / 1000 + 1):(i % 1000 + 1).
// The area of each is 1, or `areaScale` times its place plus one when that is given.
QByteArray NumberedBuildings(const QList<int>& numbers, int areaScale = 0) {
    QByteArray objects = "<Buildings>";
    for (const int i : numbers)
        objects += "<Building CadastralNumber=\"76:02:" + QByteArray::number(i / 1000 + 1) + ':' +
                   QByteArray::number(i % 1000 + 1) + "\"><Area>" +
                   QByteArray::number(areaScale ? areaScale * (i + 1) : 1) +
                   "</Area><Location><KLADR>7600000100000</KLADR></Location></Building>";
    return objects + "</Buildings>";
}

// The normal form of building i's number.
QString BuildingNumber(int i) {
    return QStringLiteral("76:02:%1:%2").arg(i / 1000 + 1, 7, 10, QLatin1Char('0')).arg(i % 1000 + 1, 4, 10, QLatin1Char('0'));
}

// Buildings first to first + count - 1, in the order of their numbers (76:02:0000001:1 on from 0).
QList<int> BuildingNumbers(int count, int first = 0) {
    QList<int> numbers(count);
    std::iota(numbers.begin(), numbers.end(), first);
    return numbers;
}

QByteArray GeneratedBuildings(int count) {
    return NumberedBuildings(BuildingNumbers(count));
}

} // namespace

class TestBuildingXmlImport : public QObject, public ImportRunFixture {
    Q_OBJECT

public:
    TestBuildingXmlImport() : ImportRunFixture(QStringLiteral("project.oks")) {}

private:
    QStringList Run(const QString& path, bool folder = false) { return ImportRunFixture::Run(frmLoadXML, path, folder); }

    QStringList RunList(const QByteArray& text, const QString& name = QStringLiteral("list.xml")) {
        const QString path = tmp_.filePath(name);
        if (!WriteFile(path, text)) qFatal("cannot write the list");
        return Run(path);
    }

    QVariantMap Object(const QString& cadastralNo) { return Row("Buildings", cadastralNo); }

    int Count(const QString& table) { return Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }

private Q_SLOTS:
    void initTestCase() {
        ByteBudgetVfs::Install();
        // The sample classifier with a replaced code that leads into the region's tree.
        OpenClassifier(this, {{QStringLiteral("7601300000400"), QStringLiteral("7601300200300")}});
        QVERIFY(frmTreeKLADR->Codes().contains(QStringLiteral("7601300200300")));
        frmLoadXML = new TfrmLoadXML();
    }

    void cleanupTestCase() {
        delete frmLoadXML;
        frmLoadXML = nullptr;
        CloseClassifier();
    }

    // A fresh project of region 76 whose one settlement, Yaroslavl, belongs to its municipality.
    void init() {
        FreshProject(QStringLiteral(BUILDING_TEMPLATE_DB));
        InsertedRecordCount = 0;
    }

    // One object of each kind: every value read, every line of the steps in their order.
    void everyKindEveryLine() {
        const QStringList protocol = Run(Fixture(QStringLiteral("objects.xml")));
        QCOMPARE(protocol, QStringList({
                               "*** Загрузка файла №1: objects.xml",
                               "Объект 76:01:0101001:0001: неизвестный код материала стен (061001777000)",
                               "!!! Объект 76:01:0101001:0003 пропущен: ошибка при добавлении",
                               "Объект 76:01:0101001:0004 -> неверный KLADR населенного пункта (7600000)",
                               "Объект 76:01:0101001:0004: неопределена единица измерения стоимости участка",
                               "Объект 76:01:0101001:0005: неопределена единица измерения стоимости участка",
                               "Объект 76:01:0101001:0006: не указана площадь",
                               "Объект 76:01:0101001:0006 ошибка -> отсутствует адрес",
                               "!!! Объект 76:01:0101001:7/1 пропущен: неверный кадастровый номер",
                               "!!! Объект  пропущен: неверный кадастровый номер",
                               "*** Всего загружено из файла 5 объектов из 8 ***",
                               "",
                           }));
        QVERIFY(frmLoadXML->Loaded);
        QCOMPARE(frmLoadXML->lbAllFiles->text(), QStringLiteral("Всего файлов: 1"));
        QCOMPARE(Count(QStringLiteral("Buildings")), 5);
        QCOMPARE(InsertedRecordCount, 5);

        const QString building = QStringLiteral("76:01:0101001:0001"), construction = QStringLiteral("76:01:0101001:0002"),
                      uncompleted = QStringLiteral("76:01:0101001:0004"), flat = QStringLiteral("76:01:0101001:0005"),
                      parking = QStringLiteral("76:01:0101001:0006");
        CompareColumns("Buildings", {
            {building, "CadastralNo2", QStringLiteral("76:1:101001:1")},
            {building, "CadastralBlock", QStringLiteral("76:01:0101001")},
            {building, "ParentCadastralNo",
             QStringLiteral("76:1:1:10, 76:1:1:11, 76:1:1:12, 76:1:1:13")},
            {building, "BuildingName", QStringLiteral("Дом")},
            {building, "ObjectTypeID", 3},
            {building, "VRIsNo", 0},
            {building, "PodgrNo", {}},
            {building, "Payer", 1},
            {building, "Assignation", QStringLiteral("Жилой дом")},
            {building, "Wall", QStringLiteral("Кирпичные, Рубленые, 061001777000")},
            {building, "YearBuilt", 1975},
            {building, "YearUsed", 1976},
            {building, "Floors", QStringLiteral("5")},
            {building, "UndergroundFloors", QStringLiteral("1")},
            {building, "Area", 100.0},
            {building, "KLADR", kYaroslavl},
            {building, "OKATO", QStringLiteral("78401000000")},
            {building, "PostalCode", QStringLiteral("150000")},
            {building, "District", QStringLiteral("р-н Ярославский")},
            {building, "City", QStringLiteral("г. Ярославль")},
            {building, "Street", QStringLiteral("ул. Свободы")},
            {building, "Dom", QStringLiteral("д. 5, кв. 7")},
            {building, "AddressNote", QStringLiteral("у реки")},
            {building, "Cost", 1500.0}, // 1.5 thousand roubles
            {building, "SCCost", 15.0}, // over 100 square metres
            {building, "DateSaveXML", {}},
            {construction, "ObjectTypeID", 5},
            {construction, "CadastralBlock", {}},
            {construction, "BuildingName", QStringLiteral("Мост")},
            {construction, "Assignation", QStringLiteral("Мост пешеходный")},
            {construction, "KeyParameters", QStringLiteral("Высота = 12.5 м, 99 = 3")},
            {construction, "YearBuilt", 2001},
            {construction, "YearUsed", 0},
            {construction, "Area", 0.0},
            {construction, "KLADR", QStringLiteral("7601600100000")},
            {construction, "Cost", 1000.0},
            {construction, "SCCost", 0.0},
            {uncompleted, "ObjectTypeID", 8},
            {uncompleted, "Assignation", QStringLiteral("Жилой дом")},
            {uncompleted, "KLADR", kPlaceholder},
            {uncompleted, "Cost", 5.0}, // an unknown unit: as read
            {uncompleted, "DegreeReadiness", 0},
            {flat, "ObjectTypeID", 4},
            {flat, "CadastralNoOKS", QStringLiteral("76:01:0101001:1")},
            {flat, "Wall", QStringLiteral("Металлические")},
            {flat, "YearUsed", 1980},
            {flat, "Floors", QStringLiteral("9")},
            {flat, "Area", 50.5},
            {flat, "FlatFloors", QStringLiteral("3, 4")},
            {flat, "KLADR", kYaroslavl},
            {flat, "Cost", 0.0}, // no unit: no cost
            {parking, "ObjectTypeID", 9},
            {parking, "CadastralNoOKS", {}},
            {parking, "Area", 0.0},
            {parking, "KLADR", kPlaceholder},
            {parking, "Dom", {}},
            {parking, "Cost", 300.0},
        });
        // The code of the region not yet among the settlements, and the placeholder, under the
        // placeholder municipality.
        QCOMPARE(Scalar(QStringLiteral("SELECT MOs.Name FROM Posels JOIN MOs ON MOs.ID = Posels.MOsID "
                                       "WHERE KLADR = '7601600100000'"))
                     .toString(),
                 QStringLiteral("<Не указано>"));
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Posels WHERE KLADR = ?"), {kPlaceholder}).toInt(), 1);
        QVERIFY(Scalar(QStringLiteral("SELECT COUNT(*) FROM Rates JOIN MOs ON MOs.ID = Rates.MOsID "
                                      "WHERE MOs.Name = '<Не указано>'"))
                    .toInt() > 0);
    }

    // A second run updates the rows of the first: what the user set stays, and a cost without its
    // unit or a missing area never overwrites the stored one.
    void reimportKeepsTheUsersValues() {
        Run(Fixture(QStringLiteral("objects.xml")));
        const QString building = QStringLiteral("76:01:0101001:0001");
        project_.execute(QStringLiteral("INSERT INTO Podgrups (PodgrNo, PodgrName) VALUES (501, 'склады')"));
        project_.execute(QStringLiteral("UPDATE Buildings SET VRIsNo = 5, PodgrNo = 501, Payer = 0, Rate = 0.3, "
                                        "NewRate = 0.5, Note = 'пометка' WHERE CadastralNo = ?"),
                         {building});
        InsertedRecordCount = 0;
        const QStringList protocol = RunList(ListText(Building(
            "76:01:0101001:1", "<Name>Дом новый</Name><Location><KLADR>7600000100000</KLADR></Location>"
                               "<CadastralCost Value=\"2\"/>")));
        QCOMPARE(protocol, QStringList({
                               "*** Загрузка файла №1: list.xml",
                               "Объект 76:01:0101001:0001: не указана площадь",
                               "Объект 76:01:0101001:0001: неопределена единица измерения стоимости участка",
                               "*** Всего загружен из файла 1 объект из 1 ***",
                               "",
                           }));
        QCOMPARE(frmProgress->Label->text(), QStringLiteral("Всего загружено: 1 объект"));
        QCOMPARE(InsertedRecordCount, 0);
        QCOMPARE(Count(QStringLiteral("Buildings")), 5);
        CompareColumns("Buildings", {
            {building, "BuildingName", QStringLiteral("Дом новый")},
            {building, "VRIsNo", 5},
            {building, "PodgrNo", 501},
            {building, "Payer", 0},
            {building, "Rate", 0.3},
            {building, "NewRate", 0.5},
            {building, "Note", QStringLiteral("пометка")},
            {building, "Area", 100.0},
            {building, "Cost", 1500.0},
            {building, "SCCost", 15.0},
            {building, "Wall", QStringLiteral("Кирпичные, Рубленые, 061001777000")},
            {building, "CadastralNo2", QStringLiteral("76:1:101001:1")},
        });
        // A row with an export date is not the list's: the object is inserted beside it.
        project_.execute(QStringLiteral("UPDATE Buildings SET DateSaveXML = 45000 WHERE CadastralNo = ?"), {building});
        RunList(ListText(Building("76:01:0101001:1", "<Area>50</Area><CadastralCost Value=\"1000\" Unit=\"383\"/>")));
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Buildings WHERE CadastralNo = ?"), {building}).toInt(), 2);
        QCOMPARE(Scalar(QStringLiteral("SELECT SCCost FROM Buildings WHERE CadastralNo = ? AND DateSaveXML IS NULL"),
                        {building})
                     .toDouble(),
                 20.0); // 1000 roubles over 50 square metres
    }

    // A re-imported cost or area moves the specific cost, which is the cost per area of what the
    // row holds after the update: the stored area divides a new cost, a new area the stored cost.
    void reimportedCostOrAreaMovesTheSpecificCost_data() {
        QTest::addColumn<QByteArray>("elements");
        QTest::addColumn<QString>("stored"); // Area|Cost|SCCost
        QTest::newRow("cost without an area") << QByteArray("<CadastralCost Value=\"2000\" Unit=\"383\"/>")
                                              << QStringLiteral("12.5|2000|160");
        QTest::newRow("area without a cost") << QByteArray("<Area>25</Area>") << QStringLiteral("25|1000|40");
        QTest::newRow("both") << QByteArray("<Area>50</Area><CadastralCost Value=\"2000\" Unit=\"383\"/>")
                              << QStringLiteral("50|2000|40");
        QTest::newRow("an area that does not count") << QByteArray("<Area>0</Area>") << QStringLiteral("0|1000|80");
    }
    void reimportedCostOrAreaMovesTheSpecificCost() {
        QFETCH(QByteArray, elements);
        QFETCH(QString, stored);
        const QByteArray location = "<Location><KLADR>7600000100000</KLADR></Location>";
        RunList(ListText(Building("76:01:0101001:1", "<Area>12,5</Area><CadastralCost Value=\"1000\" Unit=\"383\"/>" +
                                                         location)));
        QCOMPARE(TableRows(project_, QStringLiteral("SELECT Area, Cost, SCCost FROM Buildings")),
                 QStringList{QStringLiteral("12.5|1000|80")});
        RunList(ListText(Building("76:01:0101001:1", elements + location)));
        QCOMPARE(TableRows(project_, QStringLiteral("SELECT Area, Cost, SCCost FROM Buildings")), QStringList{stored});
    }

    void settlementCode_data() {
        QTest::addColumn<QByteArray>("kladr"); // the text of "KLADR"; "-" for no "KLADR" element
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("line"); // empty: none

        const QString invalid = QStringLiteral("Объект 76:01:0101001:0001 -> неверный KLADR населенного пункта (%1)");
        QTest::newRow("11 characters get 00") << QByteArray("76000001000") << kYaroslavl << QString();
        QTest::newRow("13: the actuality digits become 00") << QByteArray("7600000100051") << kYaroslavl << QString();
        QTest::newRow("17: cut to 11 and 00") << QByteArray("76000001000123456") << kYaroslavl << QString();
        QTest::newRow("blanks around") << QByteArray("  7600000100000 ") << kYaroslavl << QString();
        QTest::newRow("of the region, new") << QByteArray("7601600100000") << QStringLiteral("7601600100000")
                                            << QString();
        QTest::newRow("replaced into the region") << QByteArray("7601300000400")
                                                  << QStringLiteral("7601300200300") << QString();
        QTest::newRow("5 characters") << QByteArray("76000") << kPlaceholder << invalid.arg("7600000");
        QTest::newRow("outside the region") << QByteArray("7700000100000") << kPlaceholder
                                            << invalid.arg("7700000100000");
        QTest::newRow("empty") << QByteArray("") << kPlaceholder
                               << QStringLiteral("Объект 76:01:0101001:0001 -> отсутствует KLADR населенного пункта");
        QTest::newRow("no KLADR element") << QByteArray("-") << kPlaceholder
                                          << QStringLiteral("Объект 76:01:0101001:0001 -> отсутствует KLADR населенного пункта");
    }

    void settlementCode() {
        QFETCH(QByteArray, kladr);
        QFETCH(QString, stored);
        QFETCH(QString, line);
        const QByteArray location = kladr == "-" ? "<Location/>" : "<Location><KLADR>" + kladr + "</KLADR></Location>";
        const QStringList protocol = RunList(ListText(Building("76:01:0101001:1", "<Area>1</Area>" + location)));
        QStringList expected{QStringLiteral("*** Загрузка файла №1: list.xml")};
        if (!line.isEmpty()) expected << line;
        expected << QStringLiteral("*** Всего загружен из файла 1 объект из 1 ***") << QString();
        QCOMPARE(protocol, expected);
        QCOMPARE(Object(QStringLiteral("76:01:0101001:0001")).value("KLADR").toString(), stored);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Posels WHERE KLADR = ?"), {stored}).toInt(), 1);
    }

    void costAndArea_data() {
        QTest::addColumn<QByteArray>("elements");
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("scCost");
        QTest::addColumn<QStringList>("lines");
        const QString n = QStringLiteral("Объект 76:01:0101001:0001");
        QTest::newRow("thousands") << QByteArray("<Area>100</Area><CadastralCost Value=\"1.5\" Unit=\"384\"/>") << 1500.0
                                   << 15.0 << QStringList();
        QTest::newRow("roubles") << QByteArray("<Area>50</Area><CadastralCost Value=\"1000\" Unit=\"383\"/>") << 1000.0
                                 << 20.0 << QStringList();
        QTest::newRow("millions, comma") << QByteArray("<Area>12,5</Area><CadastralCost Value=\"0,25\" Unit=\"385\"/>")
                                         << 250000.0 << 20000.0 << QStringList();
        QTest::newRow("blanks between digit groups")
            << QByteArray("<Area> 1 000 </Area><CadastralCost Value=\"1\xC2\xA0" "500 000,0\" Unit=\"383\"/>") << 1500000.0
            << 1500.0 << QStringList();
        QTest::newRow("unknown unit") << QByteArray("<Area>10</Area><CadastralCost Value=\"5\" Unit=\"999\"/>") << 5.0
                                      << 0.5 << QStringList{n + ": неопределена единица измерения стоимости участка"};
        QTest::newRow("no unit") << QByteArray("<Area>10</Area><CadastralCost Value=\"5\"/>") << 0.0 << 0.0
                                 << QStringList{n + ": неопределена единица измерения стоимости участка"};
        QTest::newRow("no value") << QByteArray("<Area>10</Area><CadastralCost Unit=\"383\"/>") << 0.0 << 0.0
                                  << QStringList{n + ": не указана стоимость"};
        QTest::newRow("no area") << QByteArray("<CadastralCost Value=\"5\" Unit=\"383\"/>") << 5.0 << 0.0
                                 << QStringList{n + ": не указана площадь"};
        QTest::newRow("area not a number") << QByteArray("<Area>много</Area><CadastralCost Value=\"5\" Unit=\"383\"/>")
                                           << 5.0 << 0.0 << QStringList{n + ": не указана площадь"};
        QTest::newRow("no cost") << QByteArray("<Area>10</Area>") << 0.0 << 0.0 << QStringList();
    }

    void costAndArea() {
        QFETCH(QByteArray, elements);
        QFETCH(double, cost);
        QFETCH(double, scCost);
        QFETCH(QStringList, lines);
        const QStringList protocol =
            RunList(ListText(Building("76:01:0101001:1", elements + "<Location><KLADR>7600000100000</KLADR></Location>")));
        QCOMPARE(protocol.mid(1, protocol.size() - 3), lines);
        const QVariantMap row = Object(QStringLiteral("76:01:0101001:0001"));
        QCOMPARE(row.value("Cost").toDouble(), cost);
        QCOMPARE(row.value("SCCost").toDouble(), scCost);
    }

    // What the database refuses: the municipality or settlement an object needs, or the object's
    // row. Each gives its line; what the line says happens is what happens.
    void databaseRefusals_data() {
        QTest::addColumn<QString>("sabotage");
        QTest::addColumn<QByteArray>("kladr");
        QTest::addColumn<QStringList>("lines"); // between the file's line and its totals; "*" ends a known start
        QTest::addColumn<QString>("stored");    // the object's KLADR; "-" for no object
        const QString n = QStringLiteral("76:01:0101001:0001");
        QTest::newRow("placeholder municipality")
            << QStringLiteral("CREATE TRIGGER t BEFORE INSERT ON MOs BEGIN SELECT RAISE(ABORT, 'no'); END")
            << QByteArray("7601600100000") << QStringList{"Ошибка при добавлении муниципального образования!!! *"}
            << QStringLiteral("-");
        QTest::newRow("new settlement: the placeholder instead")
            << QStringLiteral("CREATE TRIGGER t BEFORE INSERT ON Posels WHEN NEW.KLADR = '7601600100000' "
                              "BEGIN SELECT RAISE(ABORT, 'no'); END")
            << QByteArray("7601600100000")
            << QStringList{"!!! Объект " + n + " пропущен: ошибка при добавлении населенного пункта",
                           "Объект " + n + " -> неверный KLADR населенного пункта (7601600100000)"}
            << kPlaceholder;
        QTest::newRow("no settlement at all: the object refused")
            << QStringLiteral("CREATE TRIGGER t BEFORE INSERT ON Posels BEGIN SELECT RAISE(ABORT, 'no'); END")
            << QByteArray("7601600100000")
            << QStringList{"!!! Объект " + n + " пропущен: ошибка при добавлении населенного пункта",
                           "!!! Объект " + n + " пропущен: ошибка при добавлении населенного пункта"}
            << QStringLiteral("-");
        QTest::newRow("object row")
            << QStringLiteral("CREATE TRIGGER t BEFORE INSERT ON Buildings BEGIN SELECT RAISE(ABORT, 'no'); END")
            << QByteArray("7600000100000") << QStringList{"!!! Объект " + n + " пропущен: ошибка при добавлении"}
            << QStringLiteral("-");
    }

    void databaseRefusals() {
        QFETCH(QString, sabotage);
        QFETCH(QByteArray, kladr);
        QFETCH(QStringList, lines);
        QFETCH(QString, stored);
        project_.exec(sabotage);
        const QStringList protocol = RunList(
            ListText(Building("76:01:0101001:1", "<Area>1</Area><Location><KLADR>" + kladr + "</KLADR></Location>")));
        const int objects = stored == QStringLiteral("-") ? 0 : 1;
        QCOMPARE(protocol.size(), lines.size() + 3);
        for (int i = 0; i < lines.size(); ++i) {
            const QString& line = lines[i];
            if (line.endsWith(u'*'))
                QVERIFY2(protocol[i + 1].startsWith(line.chopped(1)), qPrintable(protocol[i + 1]));
            else
                QCOMPARE(protocol[i + 1], line);
        }
        const bool documentRead = !lines.first().startsWith(QStringLiteral("Ошибка"));
        QCOMPARE(protocol[lines.size() + 1], FileLoaded(objects, documentRead ? 1 : 0));
        QCOMPARE(Count(QStringLiteral("Buildings")), objects);
        if (objects) QCOMPARE(Object(QStringLiteral("76:01:0101001:0001")).value("KLADR").toString(), stored);
    }

    // New objects are written several to a statement: an object the database refuses is left out
    // alone, with its line after its own lines and before the next object's; an object found again
    // in the same list updates the row of the first, whether that one is written yet or not. The
    // list spans several of the reader's batches, read by several threads.
    void objectsWrittenTogetherKeepTheirRowsAndLines() {
        constexpr int kObjects = 5000;
        const QList<int> refused{20, 130, 4100};
        const QList<int> withoutArea{21, 200, 4500};
        const std::map<int, int> repeated{{35, 350}, {5, 500}, {290, 2900}, {4990, 49900}};
        project_.exec(QStringLiteral("CREATE TRIGGER t BEFORE INSERT ON Buildings WHEN NEW.CadastralNo IN "
                                     "('76:02:0000001:0020', '76:02:0000001:0130', '76:02:0000001:4100') "
                                     "BEGIN SELECT RAISE(ABORT, 'no'); END"));
        const auto building = [](int number, const QByteArray& area) {
            return "<Building CadastralNumber=\"76:02:1:" + QByteArray::number(number) + "\">" + area +
                   "<Location><KLADR>7600000100000</KLADR></Location></Building>";
        };
        const auto number = [](int i) { return QStringLiteral("76:02:0000001:%1").arg(i, 4, 10, QLatin1Char('0')); };
        QByteArray objects = "<Buildings>";
        for (int i = 1; i <= kObjects; ++i)
            objects += building(i, withoutArea.contains(i) ? QByteArray() : "<Area>" + QByteArray::number(i) + "</Area>");
        for (const auto& [i, area] : repeated)
            objects += building(i, "<Area>" + QByteArray::number(area) + "</Area>");
        const QStringList protocol = RunList(ListText(objects + "</Buildings>"));
        const int read = kObjects + int(repeated.size());
        const int loaded = read - int(refused.size());
        QCOMPARE(protocol, QStringList({
                               "*** Загрузка файла №1: list.xml",
                               "!!! Объект " + number(20) + " пропущен: ошибка при добавлении",
                               "Объект " + number(21) + ": не указана площадь",
                               "!!! Объект " + number(130) + " пропущен: ошибка при добавлении",
                               "Объект " + number(200) + ": не указана площадь",
                               "!!! Объект " + number(4100) + " пропущен: ошибка при добавлении",
                               "Объект " + number(4500) + ": не указана площадь",
                               FileLoaded(loaded, read),
                               "",
                           }));
        QCOMPARE(Count(QStringLiteral("Buildings")), kObjects - int(refused.size()));
        QCOMPARE(InsertedRecordCount, kObjects - int(refused.size()));
        for (int i = 1; i <= kObjects; ++i) {
            const auto again = repeated.find(i);
            const double area = again != repeated.end() ? again->second : withoutArea.contains(i) ? 0 : i;
            if (refused.contains(i)) QVERIFY(Object(number(i)).isEmpty());
            else QCOMPARE(Object(number(i)).value("Area").toDouble(), area);
        }
    }

    // Objects new to the project among many it holds already wait long for the others of their
    // statement: each is still inserted with its own values, however far apart they come.
    void newObjectsFarApartAmongHeldOnes() {
        constexpr int kObjects = 5000;
        constexpr int kApart = 100;
        QList<int> held;
        for (int i = 0; i < kObjects; ++i)
            if (i % kApart != 0) held << i;
        const auto loaded = [](qsizetype count) {
            return FileLoaded(count, count);
        };
        QVERIFY(RunList(ListText(NumberedBuildings(held))).contains(loaded(held.size())));
        QVERIFY(RunList(ListText(NumberedBuildings(BuildingNumbers(kObjects), 3))).contains(loaded(kObjects)));
        QCOMPARE(Count(QStringLiteral("Buildings")), kObjects);
        for (int i = 0; i < kObjects; ++i)
            QCOMPARE(Object(BuildingNumber(i)).value("Area").toDouble(), 3.0 * (i + 1));
    }

    // A document refused by its checks, or one that fails part-way, leaves nothing of itself; its
    // protocol says why with a "!!! " line, and the file counts 0 objects loaded of those read
    // before the fault.
    void refusedDocumentLeavesNothing_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("line"); // the start of the reason's line
        QTest::addColumn<int>("read");     // the objects read before the fault
        QTest::addColumn<bool>("diskFull");  // every insert fails as on a full disk

        const QByteArray good = Building("76:01:0101001:1", "<Area>1</Area>");
        QTest::newRow("another region") << ListText(good, "01")
                                        << QStringLiteral("!!! Регион в базе данных отличается от региона в загружаемом файле!!!")
                                        << 0 << false;
        QTest::newRow("no ListInfo") << QByteArray("<ListForRating><Objects>" + good + "</Objects></ListForRating>")
                                     << QStringLiteral("!!! Документ не содержит элемент \"ListInfo\"") << 0 << false;
        QTest::newRow("no Objects") << QByteArray("<ListForRating><ListInfo><Region>76</Region></ListInfo></ListForRating>")
                                    << QStringLiteral("!!! Документ не содержит элемент \"Objects\"") << 0 << false;
        QTest::newRow("no objects") << ListText("<Buildings/><Parcels><Parcel CadastralNumber=\"76:01:1:1\"/></Parcels>")
                                    << QStringLiteral("!!! Документ не содержит элемент загружаемых объектов") << 0 << false;
        QTest::newRow("a rating of plots") << QByteArray("<Ground_Rating><ListInfo><Region>76</Region></ListInfo></Ground_Rating>")
                                           << QStringLiteral("!!! Документ не соответствует XML схеме \"ListForRating\"") << 0 << false;
        // Read in the declared encoding, the UTF-8 of "Дом" would be stored as "Р”РѕРј".
        QByteArray mislabelled = ListText(Building("76:01:0101001:1", "<Area>1</Area><Name>Дом</Name>"));
        mislabelled.replace("utf-8", "windows-1251");
        QTest::newRow("utf-8 under windows-1251")
            << mislabelled
            << QStringLiteral("!!! Ошибка в XML-документе (строка 4, позиция 85): текст в кодировке UTF-8, а "
                              "объявлена кодировка \"windows-1251\"")
            << 1 << false;
        // Nor is one whose only characters of several bytes are no Cyrillic letters.
        QByteArray mislabelledLatin = ListText(Building("76:01:0101001:1", "<Area>1</Area><Name>Café – №1</Name>"));
        mislabelledLatin.replace("utf-8", "windows-1251");
        QTest::newRow("utf-8 under windows-1251, no Cyrillic letter")
            << mislabelledLatin
            << QStringLiteral("!!! Ошибка в XML-документе (строка 4, позиция 88): текст в кодировке UTF-8, а "
                              "объявлена кодировка \"windows-1251\"")
            << 1 << false;
        QTest::newRow("ListInfo after the objects")
            << QByteArray("<ListForRating><Objects>" + good + "</Objects><ListInfo><Region>76</Region></ListInfo>"
                          "</ListForRating>")
            << QStringLiteral("!!! Документ содержит элемент \"ListInfo\" после элемента \"Objects\"") << 0 << false;
        // A byte XML forbids: the object is not passed over, the list is refused at the byte.
        QTest::newRow("control byte in a tag")
            << ListText("<Buildings><Building CadastralNumber=\"76:01:0101001:1\"><Area>1</Area></Building>"
                        "<Building\x01 CadastralNumber=\"76:01:0101001:2\"><Area>1</Area></Building></Buildings>")
            << QStringLiteral("!!! Ошибка в XML-документе (строка 4, позиция 99): символ, недопустимый в XML") << 1
            << false;
        QTest::newRow("malformed part-way")
            << QByteArray(ListText(good + "<Flats><Flat CadastralNumber=\"76:01:0101001:2\"><Location><KLADR>"
                                          "7601600100000</KLADR></Location></Flat><Flat></Flats>"))
            << QStringLiteral("!!! Ошибка в XML-документе") << 2 << false;
        QTest::newRow("disk full part-way")
            << ListText(GeneratedBuildings(40)) << QStringLiteral("!!! ") << 40 << true;
    }

    void refusedDocumentLeavesNothing() {
        QFETCH(QByteArray, text);
        QFETCH(QString, line);
        QFETCH(int, read);
        QFETCH(bool, diskFull);
        if (diskFull)
            project_.exec(QStringLiteral("CREATE TRIGGER Refuse BEFORE INSERT ON Buildings "
                                         "BEGIN SELECT RAISE(ROLLBACK, 'диск переполнен'); END"));
        const int mos = Count(QStringLiteral("MOs")), posels = Count(QStringLiteral("Posels"));
        const QStringList protocol = RunList(text);
        // The lines of objects read before a fault part-way stand before the reason.
        QVERIFY(protocol.size() >= 4);
        const QString reason = protocol[protocol.size() - 3];
        QVERIFY2(reason.startsWith(line), qPrintable(reason));
        QCOMPARE(protocol.mid(protocol.size() - 2),
                 QStringList({QStringLiteral("*** Всего загружено из файла 0 объектов из %1 ***").arg(read), ""}));
        QVERIFY(frmLoadXML->Loaded);
        QCOMPARE(Count(QStringLiteral("Buildings")), 0);
        QCOMPARE(Count(QStringLiteral("MOs")), mos);
        QCOMPARE(Count(QStringLiteral("Posels")), posels);
        QCOMPARE(InsertedRecordCount, 0);
    }

    // A value of any size is quoted short: the line stays readable and the run quick.
    void hugeValueGivesAShortLine() {
        const QByteArray huge(4 << 20, '7');
        const QStringList protocol =
            RunList(ListText("<Buildings><Building CadastralNumber=\"" + huge + "\"><Area>1</Area></Building>"
                             "<Building CadastralNumber=\"76:01:0101001:1\"><Area>1</Area></Building></Buildings>"));
        QCOMPARE(protocol, QStringList({
                               "*** Загрузка файла №1: list.xml",
                               "!!! Объект " + QString(60, u'7') + QChar(0x2026) +
                                   " пропущен: неверный кадастровый номер",
                               "Объект 76:01:0101001:0001 ошибка -> отсутствует адрес",
                               "*** Всего загружен из файла 1 объект из 2 ***",
                               "",
                           }));
    }

    // A folder run: each file's group of lines, a file of unknown format passed over with its line,
    // the run's totals; the files that loaded stay.
    void folderRunPassesOverAnUnknownFile() {
        const QString folder = tmp_.filePath(QStringLiteral("folder"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(WriteFile(folder + QStringLiteral("/a.xml"),
                          ListText(Building("76:01:0101001:1", "<Area>1</Area><Location><KLADR>7600000100000</KLADR></Location>"))));
        QVERIFY(WriteFile(folder + QStringLiteral("/b.xml"), "просто текст, не список\n"));
        QVERIFY(WriteFile(folder + QStringLiteral("/c.xml"),
                          ListText(Building("76:01:0101001:2", "<Area>1</Area><Location><KLADR>7600000100000</KLADR></Location>") +
                                   "<Flats><Flat CadastralNumber=\"bad\"/></Flats>")));
        frmLoadXML->Now = [] { return qint64(5000); };
        const QStringList protocol = Run(folder + QStringLiteral("/a.xml"), true);
        frmLoadXML->Now = [] { return QDateTime::currentSecsSinceEpoch(); };
        QCOMPARE(protocol, QStringList({
                               "*** Загрузка файла №1: a.xml",
                               "*** Всего загружен из файла 1 объект из 1 ***",
                               "",
                               "*** Загрузка файла №2: b.xml",
                               "!!! Формат загружаемого файла неизвестен!!!",
                               "*** Всего загружено из файла 0 объектов из 0 ***",
                               "",
                               "*** Загрузка файла №3: c.xml",
                               "!!! Объект bad пропущен: неверный кадастровый номер",
                               "*** Всего загружен из файла 1 объект из 2 ***",
                               "",
                               "*** Всего загружены 2 объекта из 3 ***",
                           }));
        QVERIFY(frmLoadXML->Loaded);
        QCOMPARE(frmLoadXML->lbAllFiles->text(), QStringLiteral("Всего файлов: 3"));
        // A run shorter than a tick of the clock still shows its time.
        QCOMPARE(frmLoadXML->lbTime->text(), QStringLiteral("Прошло: 00:00:00"));
        QCOMPARE(Count(QStringLiteral("Buildings")), 2);
    }

    // The stop button ends the file being loaded: its objects written so far stay and are its
    // count, the rest of the folder is not loaded, the run's totals follow.
    void cancelKeepsWhatWasLoaded() {
        const QString folder = tmp_.filePath(QStringLiteral("cancel"));
        QVERIFY(QDir().mkpath(folder));
        const QByteArray yaroslavl = "<Area>1</Area><Location><KLADR>7600000100000</KLADR></Location>";
        const int objects = 100000;
        QVERIFY(WriteFile(folder + QStringLiteral("/a.xml"), ListText(Building("76:01:0101001:1", yaroslavl))));
        QVERIFY(WriteFile(folder + QStringLiteral("/b.xml"), ListText(GeneratedBuildings(objects))));
        QVERIFY(WriteFile(folder + QStringLiteral("/c.xml"), ListText(Building("76:01:0101001:2", yaroslavl))));
        // Stop as soon as the second file reports its progress.
        const auto stopOnProgress = connect(frmProgress->pb, &QProgressBar::valueChanged, frmProgress, [](int value) {
            if (value > 10 && !frmProgress->Cancelled) frmProgress->btClick();
        });
        const QStringList protocol = Run(folder + QStringLiteral("/a.xml"), true);
        disconnect(stopOnProgress);

        const int loaded = Scalar(QStringLiteral("SELECT COUNT(*) FROM Buildings WHERE CadastralNo LIKE '76:02:%'")).toInt();
        QVERIFY2(loaded > 0 && loaded < objects, qPrintable(QString::number(loaded)));
        QCOMPARE(protocol, QStringList({
                               "*** Загрузка файла №1: a.xml",
                               "*** Всего загружен из файла 1 объект из 1 ***",
                               "",
                               "*** Загрузка файла №2: b.xml",
                               FileLoaded(loaded, objects),
                               "",
                               QStringLiteral("*** Всего ") + ObjectsNoun().countedAfter(Participle(QStringLiteral("загружен")), loaded + 1) + QStringLiteral(" из %1 ***").arg(objects + 1),
                           }));
        QCOMPARE(Count(QStringLiteral("Buildings")), loaded + 1);
        QCOMPARE(InsertedRecordCount, loaded + 1);
        QVERIFY(frmLoadXML->Loaded);
    }

    // A folder of a small list, then one that fills the disk: the second file is undone and its
    // journal cut to nothing, so that the disk gets its space back; the first file's objects stay
    // (they waited in the journal when the second began).
    void fullDiskAfterASmallListGivesItsSpaceBack() {
        const QString folder = tmp_.filePath(QStringLiteral("full"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(WriteFile(folder + QStringLiteral("/a.xml"), ListText(GeneratedBuildings(200))));
        QVERIFY(WriteFile(folder + QStringLiteral("/b.xml"), ListText(NumberedBuildings(BuildingNumbers(40000, 1000)))));
        ByteBudgetVfs::Limit(tmp_.path(), 3 * 1000 * 1000);
        const QStringList protocol = [&] {
            const auto unlimit = qScopeGuard([] { ByteBudgetVfs::Unlimit(); });
            return Run(folder + QStringLiteral("/a.xml"), true);
        }();

        QVERIFY2(protocol.contains(QStringLiteral("*** Всего загружено из файла 200 объектов из 200 ***")),
                 qPrintable(protocol.join(u'\n')));
        QVERIFY2(!protocol.filter(QStringLiteral("!!! Недостаточно места на диске")).isEmpty(),
                 qPrintable(protocol.join(u'\n')));
        QCOMPARE(QFileInfo(ProjectPath() + QStringLiteral("-wal")).size(), 0);
        QCOMPARE(Count(QStringLiteral("Buildings")), 200);
        project_.close();
        project_.open(ProjectPath());
        QCOMPARE(Count(QStringLiteral("Buildings")), 200);
        QCOMPARE(Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    // Reading threads that cannot start (the system gives no more threads) neither hang the run
    // nor lose an object: every one is tried, those that started read every object, in the
    // document's order, and the worker's own thread does the work of those that did not where none
    // did. Five processors give three reading threads beside the parsing one on any machine.
    void readingThreadThatCannotStart_data() {
        QTest::addColumn<QList<int>>("failing"); // the starts that fail: the parsing thread's first
        QTest::newRow("the parsing thread") << QList<int>{1};
        QTest::newRow("the first reading thread") << QList<int>{2};
        QTest::newRow("the second reading thread") << QList<int>{3};
        QTest::newRow("the third reading thread") << QList<int>{4};
        QTest::newRow("the first and the third") << QList<int>{2, 4};
        QTest::newRow("every reading thread") << QList<int>{2, 3, 4};
        QTest::newRow("every thread") << QList<int>{1, 2, 3, 4};
    }

    void readingThreadThatCannotStart() {
        QFETCH(QList<int>, failing);
        constexpr int kObjects = 3000;
        const ThreadStarts starts(std::vector<int>(failing.begin(), failing.end()));
        TLoadXML::ReadingThreadStarter = starts.Starter();
        TLoadXML::ReadingProcessors = 5;
        const auto restore = qScopeGuard([] {
            TLoadXML::ReadingThreadStarter = {};
            TLoadXML::ReadingProcessors = 0;
        });
        const QStringList protocol = RunList(ListText(GeneratedBuildings(kObjects)));

        QVERIFY(frmLoadXML->Loaded);
        QCOMPARE(starts.Asked(), 4);
        QCOMPARE(protocol, QStringList({"*** Загрузка файла №1: list.xml",
                                        FileLoaded(kObjects, kObjects),
                                        ""}));
        db::Statement numbers(project_, QStringLiteral("SELECT CadastralNo FROM Buildings ORDER BY ID"));
        QStringList written;
        while (numbers.step())
            written << numbers.columnValue(0).toString();
        QStringList expected;
        for (int i = 0; i < kObjects; ++i)
            expected << BuildingNumber(i);
        QCOMPARE(written, expected);
    }

    // The objects are read in up to three threads beside the parsing one, as the processors the
    // process may use allow: two of them go to the parsing thread and the writer.
    void readingThreadsFollowTheProcessors_data() {
        QTest::addColumn<int>("processors");
        QTest::addColumn<int>("starts"); // the parsing thread's and the reading threads'
        QTest::newRow("one") << 1 << 2;
        QTest::newRow("three") << 3 << 2;
        QTest::newRow("four") << 4 << 3;
        QTest::newRow("five") << 5 << 4;
        QTest::newRow("sixteen") << 16 << 4;
    }
    void readingThreadsFollowTheProcessors() {
        QFETCH(int, processors);
        QFETCH(int, starts);
        const ThreadStarts started;
        TLoadXML::ReadingThreadStarter = started.Starter();
        TLoadXML::ReadingProcessors = processors;
        const auto restore = qScopeGuard([] {
            TLoadXML::ReadingThreadStarter = {};
            TLoadXML::ReadingProcessors = 0;
        });
        RunList(ListText(GeneratedBuildings(200)));
        QCOMPARE(started.Asked(), starts);
        QCOMPARE(Count(QStringLiteral("Buildings")), 200);
    }

    // A process bound to one processor counts one: it reads the objects in one thread beside the
    // parsing one, whatever the machine holds.
    void oneProcessorOneReadingThread() {
#if !defined(__linux__)
        QSKIP("binds the process to a processor as Linux does");
#else
        cpu_set_t all;
        QCOMPARE(sched_getaffinity(0, sizeof all, &all), 0);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &one);
                break;
            }
        QCOMPARE(sched_setaffinity(0, sizeof one, &one), 0);
        struct Restore {
            cpu_set_t& all;
            ~Restore() {
                sched_setaffinity(0, sizeof all, &all);
                TLoadXML::ReadingThreadStarter = {};
            }
        } restore{all};
        QCOMPARE(db::UsableProcessors(), 1);

        const ThreadStarts starts;
        TLoadXML::ReadingThreadStarter = starts.Starter();
        RunList(ListText(GeneratedBuildings(200)));
        QCOMPARE(starts.Asked(), 2);
        QCOMPARE(Count(QStringLiteral("Buildings")), 200);
#endif
    }

    // A large list out of the order of its numbers into a project that already holds many objects:
    // the load sets the table's indexes aside inside its transaction, which frees the pages of
    // indexes over tens of thousands of rows in one statement, and builds them again. Every object
    // is loaded and the table keeps its indexes.
    void unorderedListIntoAFullProject() {
        constexpr int kHeld = 60000;
        constexpr int kNew = 70000;
        const auto indexes = [&] {
            return Scalar(QStringLiteral("SELECT group_concat(name || ' ' || sql, '; ') FROM (SELECT name, sql FROM "
                                         "sqlite_master WHERE type = 'index' AND tbl_name = 'Buildings' ORDER BY name)"))
                .toString();
        };
        const QString before = indexes();
        QVERIFY(RunList(ListText(GeneratedBuildings(kHeld))).contains(
            FileLoaded(kHeld, kHeld)));

        QList<int> numbers = BuildingNumbers(kNew, kHeld);
        std::shuffle(numbers.begin(), numbers.end(), std::mt19937(7));
        QVERIFY(RunList(ListText(NumberedBuildings(numbers)))
                    .contains(FileLoaded(kNew, kNew)));
        QCOMPARE(Count(QStringLiteral("Buildings")), kHeld + kNew);
        QCOMPARE(indexes(), before);
    }

    // The items of walls, key parameters, a flat's floors and parent numbers are the elements of
    // their own name (by local name, a prefix allowed); any other element in the list is passed
    // over, attributes and text alike.
    void listItemsAreOnlyElementsOfTheirName_data() {
        QTest::addColumn<QByteArray>("objects");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected");
        const auto object = [](const char* list, const char* kind, const QByteArray& inner) {
            return "<" + QByteArray(list) + "><" + kind + " CadastralNumber=\"76:01:0101001:1\">" + inner +
                   "<Location><KLADR>7600000100000</KLADR></Location></" + kind + "></" + list + ">";
        };
        QTest::newRow("walls") << object("Buildings", "Building",
                                         "<Area>1</Area><ElementsConstruct><Material Wall=\"061001001001\"/>"
                                         "<Roof Wall=\"061001002001\"/><m:Material xmlns:m=\"urn:m\" "
                                         "Wall=\"061001009000\"/></ElementsConstruct>")
                               << QStringLiteral("Wall") << QStringLiteral("Кирпичные, Металлические");
        QTest::newRow("key parameters")
            << object("Constructions", "Construction",
                      "<KeyParameters><KeyParameter Type=\"04\" Value=\"12.5\"/><Note Type=\"01\" Value=\"3\"/>"
                      "</KeyParameters>")
            << QStringLiteral("KeyParameters") << QStringLiteral("Высота = 12.5 м");
        QTest::newRow("flat floors") << object("Flats", "Flat",
                                               "<Area>1</Area><PositionInObject><Levels><Level Number=\"2\"/>"
                                               "<Plan Number=\"3\"/><Level Number=\"4\"/></Levels></PositionInObject>")
                                     << QStringLiteral("FlatFloors") << QStringLiteral("2, 4");
        QTest::newRow("parent numbers")
            << object("Buildings", "Building",
                      "<Area>1</Area><ParentCadastralNumbers><Note>76:01:0101001:7</Note><CadastralNumber>"
                      "76:01:0101001:5</CadastralNumber><Other>76:01:0101001:6</Other></ParentCadastralNumbers>")
            << QStringLiteral("ParentCadastralNo") << QStringLiteral("76:01:0101001:5");
    }
    void listItemsAreOnlyElementsOfTheirName() {
        QFETCH(QByteArray, objects);
        QFETCH(QString, column);
        QFETCH(QString, expected);
        const QStringList protocol = RunList(ListText(objects));
        QCOMPARE(protocol.value(protocol.size() - 2), QStringLiteral("*** Всего загружен из файла 1 объект из 1 ***"));
        QCOMPARE(Object(QStringLiteral("76:01:0101001:0001")).value(column).toString(), expected);
    }

    // The time labels follow the clock the dialog is given.
    // Walls, key parameters and a flat's floors are joined while the text stays under its
    // column's width, counted in characters (a character beyond U+FFFF counts two) and not bytes.
    void joinedTextsStopBeforeTheirWidth_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected");
        QByteArray walls;
        QStringList wallNames;
        for (int i = 0; i < 20; ++i) {
            const QString name = i % 2 ? QStringLiteral("😀ЖЖЖЖЖЖЖЖ") : QStringLiteral("ЖЖЖЖЖЖЖЖЖЖ"); // 10 each
            walls += "<Material Wall=\"" + name.toUtf8() + "\"/>";
            if (i < 12) wallNames << name; // 12 * (10 + 2) reaches 144; one more would reach 156
        }
        QTest::newRow("walls") << int(ObjectKind::Building)
                               << "<ElementsConstruct>" + walls + "</ElementsConstruct>" << QStringLiteral("Wall")
                               << wallNames.join(QStringLiteral(", "));
        QByteArray parameters;
        for (int i = 0; i < 20; ++i)
            parameters += "<KeyParameter Type=\"Тип\" Value=\"12,5\"/>";
        // "Тип = 12,5" is 10 characters; a part is taken while the text, the type, the value
        // and 4 stay under 150: 12 of them.
        QTest::newRow("key parameters") << int(ObjectKind::Construction)
                                        << "<KeyParameters>" + parameters + "</KeyParameters>"
                                        << QStringLiteral("KeyParameters")
                                        << QStringList(12, QStringLiteral("Тип = 12,5")).join(QStringLiteral(", "));
        QByteArray levels;
        for (int i = 0; i < 20; ++i)
            levels += "<Level Number=\"Ж1\"/>";
        QTest::newRow("flat floors") << int(ObjectKind::Flat)
                                     << "<PositionInObject><Levels>" + levels + "</Levels></PositionInObject>"
                                     << QStringLiteral("FlatFloors")
                                     << QStringList(9, QStringLiteral("Ж1")).join(QStringLiteral(", "));
    }
    void joinedTextsStopBeforeTheirWidth() {
        QFETCH(int, kind);
        QFETCH(QByteArray, object);
        QFETCH(QString, column);
        QFETCH(QString, expected);
        const TXMLNode element = TXMLNode::DocumentElement(
            LoadXMLDocumentFromData("<Object CadastralNumber=\"76:01:0101001:1\">" + object + "</Object>"));
        const TObjectReading reading = ReadListObject(kind, element);
        QVERIFY(!reading.failure);
        const QString DB_DATA::*member = column == QLatin1String("Wall")            ? &DB_DATA::Wall
                                         : column == QLatin1String("KeyParameters") ? &DB_DATA::KeyParameters
                                                                                    : &DB_DATA::FlatFloors;
        QCOMPARE((*reading.values).*member, expected);
    }

    void timeGoneAndLeft() {
        qint64 now = 1000;
        frmLoadXML->Now = [&now] { return now; };
        frmLoadXML->StartTime = 1000;
        frmLoadXML->FileCount = 4;
        frmLoadXML->SecondsPerFile = 40; // two files took 30 and 50 seconds
        now = 1080;
        frmLoadXML->TimerTimer();
        QCOMPARE(frmLoadXML->lbTime->text(), QStringLiteral("Прошло: 00:01:20"));
        QCOMPARE(frmLoadXML->lbTimeOst->text(), QStringLiteral("Осталось: 00:01:20"));
        now = 1000 + 3 * 3600 + 200;
        frmLoadXML->TimerTimer();
        QCOMPARE(frmLoadXML->lbTime->text(), QStringLiteral("Прошло: 03:03:20"));
        QCOMPARE(frmLoadXML->lbTimeOst->text(), QStringLiteral("Осталось: 00:00:00"));
        frmLoadXML->Now = [] { return QDateTime::currentSecsSinceEpoch(); };
    }
};

QTEST_MAIN(TestBuildingXmlImport)
#include "tst_building_xmlimport.moc"
