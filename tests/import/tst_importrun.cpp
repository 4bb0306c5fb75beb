// The valuation-list import as the user runs it: the dialog loads fixture lists with the real
// worker into a copy of the land template, with the sample address classifier; each run's whole
// protocol is compared as text and the written rows are read back.
#include "common/core/Cp1251.h"
#include "common/core/Plural.h"
#include "common/db/Connection.h"
#include "common/db/Statement.h"
#include "common/kladr/DataModeKLADR.h"
#include "common/kladr/formTreeKLADR.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/FileChooser.h"
#include "common/ui/formProgress.h"
#include "land/DataMode.h"
#include "land/ThreadLoadXML.h"
#include "land/formLoadXML.h"
#include "tests/fixtures/ByteBudgetVfs.h"
#include "tests/fixtures/ImportRunFixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QtTest>

#include <algorithm>
#include <numeric>
#include <random>

namespace {

QString Fixture(const QString& name) {
    return QStringLiteral(TEST_SOURCE_DIR "/fixtures/") + name;
}

const QString kPlaceholderCode = QStringLiteral("7600000000011");

// A plot of a generated list, settled in Yaroslavl so that it writes no protocol line.
QByteArray PlotXml(int plot) {
    return QStringLiteral("<Parcel CadastralNumber=\"76:09:0000009:%1\"><Category>003001000000</Category>"
                          "<Area><Area>100</Area><Unit>055</Unit></Area><Location><Address><KLADR>%2</KLADR>"
                          "</Address></Location><CadastralCost Value=\"5\" Unit=\"383\"/></Parcel>\n")
        .arg(plot)
        .arg(kYaroslavl)
        .toUtf8();
}

const QByteArray kListEnd = "</Parcels></Objects></ListForRating>\n";

// A file's closing line: k of its n plots loaded.
QString Loaded(qint64 k, qint64 n) {
    return PlotsNoun().countedAfter(Participle(QStringLiteral("Загружен")), k) + QStringLiteral(" из %1").arg(n);
}

// A list of the plots, one a line from the fourth line on, `before` ahead of them and `end` after.
bool WriteList(const QString& path, const QList<int>& plots, const QByteArray& end = kListEnd,
               const QByteArray& before = {}) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ListForRating Version=\"04\">\n"
               "<ListInfo><Region>76</Region></ListInfo><Objects><Parcels>\n");
    file.write(before);
    for (int plot : plots)
        file.write(PlotXml(plot));
    file.write(end);
    return true;
}

bool WriteGeneratedList(const QString& path, int plots, const QByteArray& end = kListEnd,
                        const QByteArray& before = {}, bool descending = false) {
    QList<int> numbers(plots);
    std::iota(numbers.begin(), numbers.end(), 1);
    if (descending) std::reverse(numbers.begin(), numbers.end());
    return WriteList(path, numbers, end, before);
}

} // namespace

class TestImportRun : public QObject, public ImportRunFixture {
    Q_OBJECT

public:
    TestImportRun() : ImportRunFixture(QStringLiteral("Project.mds")) {}

private:
    QStringList Run(const QString& path, bool folder = false) { return ImportRunFixture::Run(frmLoadXML, path, folder); }

    // The written columns of the first row of a cadastral number.
    QVariantMap Plot(const QString& cadastralNo) { return Row("Parcels", cadastralNo); }

    int PoselOf(const QString& kladr) {
        const QVariant id = Scalar(QStringLiteral("SELECT ID FROM Posels WHERE KLADR = ?"), {kladr});
        return id.isNull() ? -1 : id.toInt();
    }


    // The use and address columns of columns.xml's first plot, which partial.xml leaves as they are.
    QList<Column> UseAndAddressOfTheFirstPlot() {
        const QString plot = QStringLiteral("76:01:0101001:0001");
        return {
            {plot, "RazrIsp", QStringLiteral("Для индивидуальной жилой застройки")},
            {plot, "RazrIspDoc", QStringLiteral("Жилая застройка")},
            {plot, "InnerCadastralNos", QStringLiteral("76:01:0101001:101; 76:01:0101001:102")},
            {plot, "PoselsID", PoselOf(kYaroslavl)},
            {plot, "Address", QStringLiteral("р-н Ярославский, г. Ярославль, ул-ца Свободы, д. 5")},
            {plot, "Elaboration", QStringLiteral("у реки")},
        };
    }

private Q_SLOTS:
    void initTestCase() {
        ByteBudgetVfs::Install();
        // The sample classifier with a few more replaced codes: one that leads into the region's
        // tree, one whose new code is too short.
        OpenClassifier(this, {{QStringLiteral("7601300000400"), QStringLiteral("7601300200300")},
                              {QStringLiteral("7601300000500"), QStringLiteral("76013")}});
        frmLoadXML = new TfrmLoadXML();
    }

    void cleanupTestCase() {
        delete frmLoadXML;
        frmLoadXML = nullptr;
        CloseClassifier();
    }

    // A fresh project of region 76 with one settlement, Yaroslavl, in its municipality.
    void init() { FreshProject(QStringLiteral(LAND_TEMPLATE_DB)); }

    void everyColumnAndLine() {
        const QStringList protocol = Run(Fixture(QStringLiteral("columns.xml")));
        QCOMPARE(protocol, QStringList({
                               "*** Загрузка файла: columns.xml",
                               "Участок 76:01:0101001:2 -> неверный код категории земель",
                               "Участок 76:01:0101001:2 -> Неопределена единица измерения площади",
                               "Участок 76:01:0101001:2 -> Отсутствует элемент \"CadastralCost\"",
                               "Участок 2:3:45:6 пропущен: не указана площадь",
                               "!!! Участок  пропущен: неверный кадастровый номер",
                               "!!! Участок 76:01:0101001 пропущен: неверный кадастровый номер",
                               "Участок 76:01:0101001:7 -> Отсутствует элемент \"Location\"",
                               "Участок 76:01:0101001:8 -> неверный код категории земель",
                               "Участок 76:01:0101001:8 пропущен: не указана площадь",
                               "Участок 76:01:0101001:9 -> неверный код категории земель",
                               "Участок 76:01:0101001:9 -> Отсутствует элемент \"Location\"",
                               "Участок 76:01:0101001:9 -> Неопределена единица измерения стоимости участка",
                               "!!! Участок 76:01:0101001:10 пропущен: Element \"CadastralBlock\" does not "
                               "contain a single text node",
                               "!!! Участок 76:-1:0101001:11 пропущен: неверный кадастровый номер",
                               "!!! Участок 76:01:123456789:12 пропущен: неверный кадастровый номер",
                               "Загружены 4 участка из 11",
                           }));
        QVERIFY(frmLoadXML->Loaded);
        QCOMPARE(frmProgress->Label->text(), QStringLiteral("Всего загружено: 4 участка"));
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels")).toInt(), 4);

        const QString first = QStringLiteral("76:01:0101001:0001"),
                      second = QStringLiteral("76:01:0101001:0002"),
                      seventh = QStringLiteral("76:01:0101001:0007"),
                      ninth = QStringLiteral("76:01:0101001:0009");
        CompareColumns("Parcels", UseAndAddressOfTheFirstPlot());
        CompareColumns("Parcels", {
            {first, "CadastralNo2", QStringLiteral("76:01:0101001:1")},
            {first, "Payer", 1},
            {first, "CadastralBlock", QStringLiteral("76:01:0101001")},
            {first, "Name", QStringLiteral("Единое землепользование")},
            {first, "VRIsID", 12},     // category 3, segment 0
            {first, "Area", 125000.0}, // 12,5 ha
            {first, "Other", QStringLiteral("прочее")},
            {first, "Cost", 1500500.0},
            {first, "SCCost", 1500500.0 / 125000.0},
            {second, "Name", QStringLiteral("Участок у дороги")},
            {second, "VRIsID", 60},
            {second, "Area", 300.0},
            {second, "RazrIsp", QStringLiteral("199999999999")},
            {second, "RazrIspDoc", {}},
            {second, "CadastralBlock", {}},
            {second, "PoselsID", {}}, // a Location without Address
            {second, "Cost", {}},
            {second, "SCCost", {}},
            {seventh, "VRIsID", 60}, // category 9
            {seventh, "Cost", 0.0},  // no unit: no cost
            {seventh, "SCCost", 0.0},
            {seventh, "Name", QStringLiteral("")},
            {ninth, "Area", 0.0002},
            {ninth, "Cost", 50.0}, // unknown unit: kept as read
            {ninth, "SCCost", 50.0 / 0.0002},
        });
    }

    // A second run updates the rows of the first (named by their normalised numbers), keeping what
    // the user entered; an exported row is not updated but gets a sibling.
    void reimportUpdatesRows() {
        Run(Fixture(QStringLiteral("columns.xml")));
        project_.execute(
            QStringLiteral("UPDATE Parcels SET Payer = 0, ZorID = 5, Note = 'пометка', NewCost = 7, "
                           "Name = 'правка', Cost = 1 WHERE CadastralNo = '76:01:0101001:0001'"));
        project_.execute(QStringLiteral(
            "UPDATE Parcels SET DateSaveXML = 45000 WHERE CadastralNo = '76:01:0101001:0002'"));

        const QStringList protocol = Run(Fixture(QStringLiteral("columns.xml")));
        QCOMPARE(protocol.mid(1, 3), QStringList({
                                         "Участок 76:01:0101001:2 -> неверный код категории земель",
                                         "Участок 76:01:0101001:2 -> Неопределена единица измерения площади",
                                         "Участок 76:01:0101001:2 -> Отсутствует элемент \"CadastralCost\"",
                                     }));
        QCOMPARE(protocol.mid(7),
                 QStringList({
                     "Участок 76:01:0101001:0007 -> Отсутствует элемент \"Location\"",
                     "Участок 76:01:0101001:8 -> неверный код категории земель",
                     "Участок 76:01:0101001:8 пропущен: не указана площадь",
                     "Участок 76:01:0101001:0009 -> неверный код категории земель",
                     "Участок 76:01:0101001:0009 -> Отсутствует элемент \"Location\"",
                     "Участок 76:01:0101001:0009 -> Неопределена единица измерения стоимости участка",
                     "!!! Участок 76:01:0101001:10 пропущен: Element \"CadastralBlock\" does not contain a "
                     "single text node",
                     "!!! Участок 76:-1:0101001:11 пропущен: неверный кадастровый номер",
                     "!!! Участок 76:01:123456789:12 пропущен: неверный кадастровый номер",
                     "Загружены 4 участка из 11",
                 }));
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels")).toInt(), 5);
        QCOMPARE(
            Scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels WHERE CadastralNo = '76:01:0101001:0002'"))
                .toInt(),
            2);

        const QVariantMap first = Plot(QStringLiteral("76:01:0101001:0001"));
        QCOMPARE(first.value("Payer").toInt(), 0); // the user's choice stays
        QCOMPARE(first.value("ZorID").toInt(), 5);
        QCOMPARE(first.value("Note").toString(), QStringLiteral("пометка"));
        QCOMPARE(first.value("NewCost").toDouble(), 7.0);
        QCOMPARE(first.value("Name").toString(), QStringLiteral("Единое землепользование"));
        QCOMPARE(first.value("Cost").toDouble(), 1500500.0);
    }

    // Only a row stored under the normal number is updated: one written another way is left alone,
    // whatever plot its number names.
    void reimportMatchesNormalNumbersOnly() {
        project_.execute(QStringLiteral("INSERT INTO Parcels (CadastralNo, Name) VALUES (?, ?)"),
                         {QStringLiteral("76:1:101001:1"), QStringLiteral("старая запись")});
        project_.execute(QStringLiteral("INSERT INTO Parcels (CadastralNo, Name) VALUES (?, ?)"),
                         {QStringLiteral("76:01:0101001:0002"), QStringLiteral("старая запись")});
        Run(Fixture(QStringLiteral("columns.xml")));
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels")).toInt(), 2 + 3);
        QCOMPARE(Plot(QStringLiteral("76:1:101001:1")).value("Name").toString(),
                 QStringLiteral("старая запись"));
        QCOMPARE(Plot(QStringLiteral("76:01:0101001:0001")).value("CadastralNo2").toString(),
                 QStringLiteral("76:01:0101001:1"));
        QCOMPARE(Plot(QStringLiteral("76:01:0101001:0002")).value("Name").toString(),
                 QStringLiteral("Участок у дороги"));
    }

    // On an existing row an absent element leaves its columns as they are, while an element that
    // is there but empty clears them.
    void reimportKeepsOrClearsByElement() {
        Run(Fixture(QStringLiteral("columns.xml")));
        project_.execute(QStringLiteral(
            "UPDATE Parcels SET RazrIspDoc = 'по документу', InnerCadastralNos = '76:01:0101001:201', "
            "Address = 'адрес', Elaboration = 'уточнение', Other = 'прочее' "
            "WHERE CadastralNo = '76:01:0101001:0002'"));
        // A value the programs never write is kept as it is stored, type and bytes.
        project_.execute(
            QStringLiteral("UPDATE Parcels SET Other = X'00FF41' WHERE CadastralNo = '76:01:0101001:0001'"));

        QCOMPARE(Run(Fixture(QStringLiteral("partial.xml"))),
                 QStringList({
                     "*** Загрузка файла: partial.xml",
                     "Участок 76:01:0101001:0001 -> Отсутствует элемент \"CadastralCost\"",
                     "Участок 76:01:0101001:0002 -> отсутствует KLADR населенного пункта",
                     "Загружены 2 участка из 2",
                 }));
        // The first plot's list has none of these elements; the second's has them empty.
        const QString kept = QStringLiteral("76:01:0101001:0001"),
                      cleared = QStringLiteral("76:01:0101001:0002");
        CompareColumns("Parcels", UseAndAddressOfTheFirstPlot());
        CompareColumns("Parcels", {
            {kept, "CadastralBlock", {}},
            {kept, "Name", QStringLiteral("")},
            {kept, "VRIsID", 1}, // category 1
            {kept, "Area", 20.0},
            {kept, "Cost", {}},
            {kept, "SCCost", {}},
            {cleared, "CadastralBlock", QStringLiteral("76:01:0101001")},
            {cleared, "RazrIsp", {}},
            {cleared, "RazrIspDoc", {}},
            {cleared, "InnerCadastralNos", {}},
            {cleared, "PoselsID", PoselOf(kPlaceholderCode)},
            {cleared, "Address", {}},
            {cleared, "Elaboration", {}},
            {cleared, "Other", {}},
            {cleared, "Cost", 0.0}, // no value: no cost
        });
        QCOMPARE(Scalar(QStringLiteral("SELECT typeof(Other) || hex(Other) FROM Parcels WHERE CadastralNo = ?"),
                        {kept})
                     .toString(),
                 QStringLiteral("blob00FF41"));
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels")).toInt(), 4);
    }

    // What the database refuses: a settlement falls back to the placeholder, a plot is skipped with
    // the database's message, a placeholder municipality without its rates stops the file.
    void databaseRefusals_data() {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QStringList>("lines"); // the protocol after the heading
        QTest::addColumn<int>("plots");
        const QStringList placeholders = {
            "Участок 76:17:0000001:5 -> неверный KLADR населенного пункта (76000001000)",
            "Участок 76:17:0000001:6 -> отсутствует KLADR населенного пункта",
            "Участок 76:17:0000001:7 -> неверный KLADR населенного пункта (7699900000000)",
            "Участок 76:17:0000001:8 -> неверный KLADR населенного пункта (7601300000500)",
        };
        QTest::newRow("settlement")
            << "BEFORE INSERT ON Posels WHEN NEW.KLADR = '7601600100000' BEGIN SELECT RAISE(ABORT, 'отказ'); "
               "END"
            << QStringList({
                   "!!! Участок 76:17:0000001:2 -> ошибка при добавлении населенного пункта",
                   "Участок 76:17:0000001:2 -> неверный KLADR населенного пункта (7601600100000)",
                   "!!! Участок 76:17:0000001:3 -> ошибка при добавлении населенного пункта",
                   "Участок 76:17:0000001:3 -> неверный KLADR населенного пункта (7601600100000)",
               }) + placeholders +
                   QStringList({"Загружено 8 участков из 8"})
            << 8;
        QTest::newRow("plot") << "BEFORE INSERT ON Parcels WHEN NEW.CadastralNo = '76:17:0000001:0004' BEGIN "
                                 "SELECT RAISE(ABORT, 'отказ'); END"
                              << QStringList({"!!! Участок 76:17:0000001:4 пропущен: Значение нарушает "
                                              "правило таблицы (отказ)"}) +
                                     placeholders + QStringList({"Загружено 7 участков из 8"})
                              << 7;
        QTest::newRow("placeholder municipality")
            << "BEFORE INSERT ON Rates BEGIN SELECT RAISE(ABORT, 'отказ'); END"
            << QStringList({"Ошибка при добавлении муниципального образования!!! Значение нарушает правило "
                            "таблицы (отказ)"})
            << 0;
    }
    void databaseRefusals() {
        QFETCH(QString, trigger);
        QFETCH(QStringList, lines);
        QFETCH(int, plots);
        project_.exec(QStringLiteral("CREATE TRIGGER Refuse ") + trigger);
        QCOMPARE(Run(Fixture(QStringLiteral("settlements.xml"))),
                 QStringList({"*** Загрузка файла: settlements.xml"}) + lines);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels")).toInt(), plots);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM MOs WHERE Name = '<Не указано>'")).toInt(),
                 plots ? 1 : 0);
    }

    // A plot the database refuses is left out alone, with its line after its own lines and before
    // the next plot's; a plot found again in the same list updates the row of the first.
    void refusedAndRepeatedPlotsKeepTheirRowsAndLines() {
        project_.exec(QStringLiteral("CREATE TRIGGER Refuse BEFORE INSERT ON Parcels WHEN NEW.CadastralNo = "
                                     "'76:09:0000009:0020' BEGIN SELECT RAISE(ABORT, 'отказ'); END"));
        const auto plot = [](int number, int area, bool cost = true) {
            return QStringLiteral("<Parcel CadastralNumber=\"76:09:0000009:%1\"><Category>003001000000</Category>"
                                  "<Area><Area>%2</Area><Unit>055</Unit></Area><Location><Address><KLADR>%3"
                                  "</KLADR></Address></Location>%4</Parcel>\n")
                .arg(number)
                .arg(area)
                .arg(kYaroslavl, cost ? QStringLiteral("<CadastralCost Value=\"5\" Unit=\"383\"/>") : QString())
                .toUtf8();
        };
        QByteArray plots;
        for (int i = 1; i <= 40; ++i)
            plots += plot(i, i, i != 21);
        plots += plot(35, 350) + plot(5, 500);
        const QString list = tmp_.filePath(QStringLiteral("together.xml"));
        QVERIFY(WriteList(list, {}, kListEnd, plots));
        QCOMPARE(Run(list), QStringList({
                                "*** Загрузка файла: together.xml",
                                "!!! Участок 76:09:0000009:20 пропущен: Значение нарушает правило таблицы (отказ)",
                                "Участок 76:09:0000009:21 -> Отсутствует элемент \"CadastralCost\"",
                                "Загружен 41 участок из 42",
                            }));
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels")).toInt(), 39);
        for (int i = 1; i <= 40; ++i) {
            const QString number = QStringLiteral("76:09:0000009:%1").arg(i, 4, 10, QLatin1Char('0'));
            const int rows = Scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels WHERE CadastralNo = ?"), {number}).toInt();
            QCOMPARE(rows, i == 20 ? 0 : 1);
            if (i != 20)
                QCOMPARE(Plot(number).value("Area").toDouble(), i == 35 ? 350.0 : i == 5 ? 500.0 : double(i));
        }
        // The numbers found again were listed with the ids their rows took.
        QCOMPARE(Scalar(QStringLiteral("SELECT MAX(ID) - MIN(ID) FROM Parcels")).toInt(), 38);
    }

    // A failure that rolls the whole batch back (as a full disk does) stops the file without
    // counting the plots it took; the run's next file does not take the lost rows' ids for them.
    void lostBatchStopsFile() {
        const QString folder = tmp_.filePath(QStringLiteral("lost"));
        QDir().mkpath(folder);
        QVERIFY(WriteList(folder + QStringLiteral("/a.xml"), {1}));
        QVERIFY(WriteList(folder + QStringLiteral("/b.xml"), {3, 2}));
        QVERIFY(WriteList(folder + QStringLiteral("/c.xml"), {4, 3}));
        project_.exec(
            QStringLiteral("CREATE TRIGGER Refuse BEFORE INSERT ON Parcels WHEN NEW.CadastralNo = "
                           "'76:09:0000009:0002' BEGIN SELECT RAISE(ROLLBACK, 'диск переполнен'); END"));

        QCOMPARE(Run(folder + QStringLiteral("/a.xml"), true),
                 QStringList({
                     "*** Загрузка файла: a.xml",
                     "Загружен 1 участок из 1",
                     "*** Загрузка файла: b.xml",
                     "Загрузка прервана: Значение нарушает правило таблицы (диск переполнен)",
                     "*** Загрузка файла: c.xml",
                     "Загружены 2 участка из 2",
                     "**** Всего загружены 3 участка из 5 ****",
                 }));
        db::Statement numbers(project_,
                              QStringLiteral("SELECT CadastralNo FROM Parcels ORDER BY CadastralNo"));
        QStringList stored;
        while (numbers.step())
            stored << numbers.columnText(0);
        QCOMPARE(stored, QStringList({"76:09:0000009:0001", "76:09:0000009:0003", "76:09:0000009:0004"}));
    }

    // A list that turns out malformed part-way, or holds text its encoding has no character for,
    // leaves nothing of itself: no plot, no settlement, no placeholder. The table keeps its
    // indexes, also after a large list (in the order of its numbers, the indexes are written as
    // the plots are; in another order, they are set aside and built at the end).
    void faultPartWayLeavesNothing_data() {
        QTest::addColumn<bool>("descending");
        QTest::addColumn<int>("plots");
        QTest::addColumn<QByteArray>("end");
        QTest::addColumn<QString>("line");
        const QString fault =
            QStringLiteral("Загрузка прервана: Ошибка в XML-документе (строка %1, позиция %2): %3");
        QTest::newRow("cut off") << false << 3 << QByteArray("<Parcel CadastralNumber=\"76:09:0000009:9\"><Are")
                                 << fault.arg(7).arg(46).arg("неверный открывающий тег");
        QTest::newRow("text not in utf-8")
            << false << 3
            << QByteArray("<Parcel CadastralNumber=\"76:09:0000009:9\"><Name>\xCF\xE0\xF8\xED\xFF</Name>") +
                   kListEnd
            << fault.arg(7).arg(49).arg("символ, недопустимый в кодировке \"utf-8\"");
        // A byte XML forbids refuses the whole list at its place: no plot goes missing from the count.
        QTest::newRow("control byte in a tag")
            << false << 3
            << QByteArray("<Parcel\x01 CadastralNumber=\"76:09:0000009:9\"/>\n") + PlotXml(10) + kListEnd
            << fault.arg(7).arg(8).arg("символ, недопустимый в XML");
        for (const bool descending : {false, true})
            QTest::addRow("large, %s, cut off", descending ? "descending" : "ascending")
                << descending << 60000 << QByteArray("</Parcels></Objects>")
                << fault.arg(60004).arg(20).arg("закрывающий тег не соответствует открывающему");
    }
    void faultPartWayLeavesNothing() {
        QFETCH(bool, descending);
        QFETCH(int, plots);
        QFETCH(QByteArray, end);
        QFETCH(QString, line);
        const auto indexes = [&] {
            db::Statement st(project_,
                             QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' "
                                            "AND tbl_name = 'Parcels' ORDER BY name"));
            QStringList all;
            while (st.step())
                all << st.columnText(0) + u' ' + st.columnText(1);
            return all;
        };
        const QStringList before = indexes();
        QCOMPARE(before.size(), 5);
        // The first plot makes a settlement and the placeholder municipality.
        const QByteArray uglich =
            "<Parcel "
            "CadastralNumber=\"76:09:0000009:0\"><Category>003001000000</Category><Area><Area>1</"
            "Area><Unit>055</Unit>"
            "</Area><Location><Address><KLADR>7601600100000</KLADR></Address></Location>"
            "<CadastralCost Value=\"1\" Unit=\"383\"/></Parcel>";
        const QString path = tmp_.filePath(QStringLiteral("fault.xml"));
        QVERIFY(WriteGeneratedList(path, plots, end, uglich, descending));

        QCOMPARE(Run(path), QStringList({"*** Загрузка файла: fault.xml", line}));
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels")).toInt(), 0);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Posels")).toInt(), 1);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM MOs")).toInt(), 1);
        QCOMPARE(indexes(), before);

        // The same list whole loads, and the table's indexes are those it had.
        QVERIFY(WriteGeneratedList(path, plots, kListEnd, uglich, descending));
        QCOMPARE(Run(path).last(), Loaded(plots + 1, plots + 1));
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels")).toInt(), plots + 1);
        QCOMPARE(indexes(), before);
        QCOMPARE(Scalar(QStringLiteral(
                            "SELECT COUNT(*) FROM Parcels INDEXED BY Parcels_PoselsID WHERE PoselsID = ?"),
                        {PoselOf(kYaroslavl)})
                     .toInt(),
                 plots);
    }

    // A large list out of the order of its numbers into a project that already holds many plots:
    // the load sets the table's indexes aside inside its transaction, which frees the pages of
    // indexes over tens of thousands of rows in one statement, and builds them again. Every plot
    // is loaded and the table keeps its indexes.
    void unorderedListIntoAFullProject() {
        constexpr int kHeld = 60000;
        constexpr int kNew = 70000;
        const auto indexes = [&] {
            return Scalar(QStringLiteral("SELECT group_concat(name || ' ' || sql, '; ') FROM (SELECT name, sql FROM "
                                         "sqlite_master WHERE type = 'index' AND tbl_name = 'Parcels' ORDER BY name)"))
                .toString();
        };
        const QString before = indexes();
        const QString path = tmp_.filePath(QStringLiteral("full.xml"));
        QVERIFY(WriteGeneratedList(path, kHeld));
        QCOMPARE(Run(path).last(), Loaded(kHeld, kHeld));

        QList<int> numbers(kNew);
        std::iota(numbers.begin(), numbers.end(), kHeld + 1);
        std::shuffle(numbers.begin(), numbers.end(), std::mt19937(7));
        QVERIFY(WriteList(path, numbers));
        QCOMPARE(Run(path).last(), Loaded(kNew, kNew));
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels")).toInt(), kHeld + kNew);
        QCOMPARE(indexes(), before);
    }

    // Texts longer than their column are refused as the database refuses them: the plot is skipped
    // with the reason. A text that fits is stored whole; the texts the import cuts are cut.
    void textsLongerThanTheirColumn_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("children");
        QTest::addColumn<QString>("line"); // empty: the plot is loaded
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        const QString n255 = QString(255, QChar(0x0416));
        const QString refused = QStringLiteral("!!! Участок %1 пропущен: Значение нарушает правило таблицы "
                                               "(текст длиннее поля \"%2\": не более %3 символов)");
        const QString number = QStringLiteral("76:09:0000009:1");
        QTest::newRow("name that fits")
            << number << "<Name> " + n255 + " </Name>" << QString() << "Name" << n255;
        QTest::newRow("name too long") << number << "<Name>" + n255 + "Ж</Name>"
                                       << refused.arg(number, "Name").arg(255) << QString() << QString();
        QTest::newRow("huge name") << number << "<Name>" + QString(4 << 20, u'x') + "</Name>"
                                   << refused.arg(number, "Name").arg(255) << QString() << QString();
        QTest::newRow("block too long")
            << number << "<CadastralBlock>" + QString(41, u'7') + "</CadastralBlock>"
            << refused.arg(number, "CadastralBlock").arg(40) << QString() << QString();
        QTest::newRow("unknown use code too long")
            << number << "<Utilization Utilization=\"" + QString(256, u'9') + "\"/>"
            << refused.arg(number, "RazrIsp").arg(255) << QString() << QString();
        // A number whose block is written with many leading zeros is still a number.
        const QString written = QStringLiteral("76:09:") + QString(30, u'0') + number.mid(6);
        QTest::newRow("number as written too long")
            << written << QString() << refused.arg(written, "CadastralNo2").arg(40) << QString() << QString();
        // A value of any size is quoted short: the line stays readable and the run quick.
        const QString ellipsis(QChar(0x2026));
        QTest::newRow("huge invalid number")
            << QString(4 << 20, u'7') << QString()
            << QStringLiteral("!!! Участок %1 пропущен: неверный кадастровый номер")
                   .arg(QString(60, u'7') + ellipsis)
            << QString() << QString();
        const QString zeros = QStringLiteral("76:09:") + QString(4 << 20, u'0') + QStringLiteral("9:1");
        QTest::newRow("huge number as written")
            << zeros << QString() << refused.arg(zeros.left(60) + ellipsis, "CadastralNo2").arg(40)
            << QString() << QString();
        QTest::newRow("by document cut")
            << number << "<Utilization ByDoc=\"" + n255 + "ЖЖ\"/>" << QString() << "RazrIspDoc" << n255;
    }
    void textsLongerThanTheirColumn() {
        QFETCH(QString, number);
        QFETCH(QString, children);
        QFETCH(QString, line);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        const QString path = tmp_.filePath(QStringLiteral("long.xml"));
        const QByteArray plot = QStringLiteral("<Parcel "
                                               "CadastralNumber=\"%1\">%2<Category>003001000000</"
                                               "Category><Area><Area>1</Area><Unit>055</Unit></Area>"
                                               "<Location><Address><KLADR>%3</KLADR></Address></Location>"
                                               "<CadastralCost Value=\"1\" Unit=\"383\"/></Parcel>\n")
                                    .arg(number, children, kYaroslavl)
                                    .toUtf8();
        QVERIFY(WriteList(path, {2}, kListEnd, plot));
        const QStringList expected =
            QStringList({"*** Загрузка файла: long.xml"}) +
            (line.isEmpty() ? QStringList() : QStringList({line})) +
            QStringList({Loaded(line.isEmpty() ? 2 : 1, 2)});
        QCOMPARE(Run(path), expected);
        QCOMPARE(Plot(QStringLiteral("76:09:0000009:0001")).value(column).toString(), stored);
        QCOMPARE(Plot(QStringLiteral("76:09:0000009:0002")).value("Area").toDouble(), 100.0);
    }

    void settlements() {
        const QStringList protocol = Run(Fixture(QStringLiteral("settlements.xml")));
        QCOMPARE(protocol, QStringList({
                               "*** Загрузка файла: settlements.xml",
                               "Участок 76:17:0000001:5 -> неверный KLADR населенного пункта (76000001000)",
                               "Участок 76:17:0000001:6 -> отсутствует KLADR населенного пункта",
                               "Участок 76:17:0000001:7 -> неверный KLADR населенного пункта (7699900000000)",
                               "Участок 76:17:0000001:8 -> неверный KLADR населенного пункта (7601300000500)",
                               "Загружено 8 участков из 8",
                           }));
        auto settlementOf = [&](int plot) {
            return Plot(QStringLiteral("76:17:0000001:%1").arg(plot, 4, 10, QLatin1Char('0')))
                .value("PoselsID")
                .toInt();
        };
        // Found by its code (an 11-digit text completed with "00").
        QCOMPARE(settlementOf(1), PoselOf(kYaroslavl));
        // A code of the region's tree: created once, under the placeholder municipality; the
        // actuality digits do not matter.
        const int uglich = PoselOf(QStringLiteral("7601600100000"));
        QVERIFY(uglich > 0);
        QCOMPARE(settlementOf(2), uglich);
        QCOMPARE(settlementOf(3), uglich);
        const int placeholderMO =
            Scalar(QStringLiteral("SELECT ID FROM MOs WHERE Name = '<Не указано>'")).toInt();
        QCOMPARE(Scalar(QStringLiteral("SELECT MOsID FROM Posels WHERE ID = ?"), {uglich}).toInt(),
                 placeholderMO);
        // An old code replaced by one of the tree.
        QCOMPARE(settlementOf(4), PoselOf(QStringLiteral("7601300200300")));
        // The region's placeholder settlement, made once.
        const int placeholder = PoselOf(kPlaceholderCode);
        QVERIFY(placeholder > 0);
        for (int plot : {5, 6, 7, 8})
            QCOMPARE(settlementOf(plot), placeholder);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Posels")).toInt(), 4);
        // The placeholder municipality has its rates.
        QVERIFY(
            Scalar(QStringLiteral("SELECT COUNT(*) FROM Rates WHERE MOsID = ?"), {placeholderMO}).toInt() >
            0);
    }

    void refusedDocuments_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("line");
        QTest::newRow("other region")
            << "otherregion.xml"
            << "Загрузка прервана: Регион в базе данных отличается от региона в загружаемом файле!!!";
        QTest::newRow("other root")
            << "otherroot.xml"
            << "Загрузка прервана: !!! Документ не соответствует XML схеме \"ListForRating\"";
        QTest::newRow("version not loaded")
            << "version01.xml"
            << "Загрузка прервана: !!! Документ этой версии не загружается в базу земельных участков";
        QTest::newRow("no list info") << "nolistinfo.xml"
                                      << "Загрузка прервана: !!! Документ не содержит элемент \"ListInfo\"";
        QTest::newRow("list info after the objects")
            << "listinfolast.xml"
            << "Загрузка прервана: !!! Документ содержит элемент \"ListInfo\" после элемента \"Objects\"";
        QTest::newRow("no objects") << "noobjects.xml"
                                    << "Загрузка прервана: !!! Документ не содержит элемент \"Objects\"";
    }
    void refusedDocuments() {
        QFETCH(QString, file);
        QFETCH(QString, line);
        QCOMPARE(Run(Fixture(file)), QStringList({"*** Загрузка файла: " + file, line}));
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels")).toInt(), 0);
        // Nothing at all is written for a refused document.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM MOs")).toInt(), 1);
    }

    // windows-1251 text is read; a document with a type definition (an external entity here) is
    // refused, the entity never fetched; a namespaced document is matched by local names.
    void encodingsNamespacesEntities() {
        QCOMPARE(Run(Fixture(QStringLiteral("cp1251.xml"))),
                 QStringList({
                     "*** Загрузка файла: cp1251.xml",
                     "Участок 76:01:0303003:3 -> Отсутствует элемент \"Location\"",
                     "Загружен 1 участок из 1",
                 }));
        const QVariantMap plot = Plot(QStringLiteral("76:01:0303003:0003"));
        QCOMPARE(plot.value("Name").toString(), QStringLiteral("Пашня за деревней"));
        QCOMPARE(plot.value("Area").toDouble(), 10000.0);
        QCOMPARE(plot.value("Cost").toDouble(), 2000000.0);

        // The same list written in UTF-8 under its windows-1251 declaration would be stored garbled:
        // it is refused at its first Cyrillic letter, and the plot keeps its name.
        QFile cp1251(Fixture(QStringLiteral("cp1251.xml")));
        QVERIFY(cp1251.open(QIODevice::ReadOnly));
        const QString mislabelled = tmp_.filePath(QStringLiteral("utf8.xml"));
        QFile utf8(mislabelled);
        QVERIFY(utf8.open(QIODevice::WriteOnly));
        const QString text = DecodeCp1251(cp1251.readAll());
        utf8.write(text.toUtf8());
        utf8.close();
        QCOMPARE(
            Run(mislabelled),
            QStringList({
                "*** Загрузка файла: utf8.xml",
                "Участок 76:01:0303003:0003 -> Отсутствует элемент \"Location\"",
                "Загрузка прервана: Ошибка в XML-документе (строка 6, позиция 13): текст в кодировке UTF-8, "
                "а объявлена кодировка \"windows-1251\"",
            }));
        // So is one whose only characters of several bytes are no Cyrillic letters, at the first.
        QVERIFY(utf8.open(QIODevice::WriteOnly));
        utf8.write(QString(text).replace(QStringLiteral("Пашня за деревней"), QStringLiteral("Café – №1")).toUtf8());
        utf8.close();
        QCOMPARE(Run(mislabelled).last(),
                 QStringLiteral("Загрузка прервана: Ошибка в XML-документе (строка 6, позиция 16): текст в "
                                "кодировке UTF-8, а объявлена кодировка \"windows-1251\""));
        QCOMPARE(Plot(QStringLiteral("76:01:0303003:0003")).value("Name").toString(),
                 QStringLiteral("Пашня за деревней"));

        QCOMPARE(Run(Fixture(QStringLiteral("namespaced.xml"))),
                 QStringList({
                     "*** Загрузка файла: namespaced.xml",
                     "Загрузка прервана: !!! Документ содержит определение типа документа (DOCTYPE), которого в "
                     "списках не бывает",
                 }));
        QVERIFY(Plot(QStringLiteral("76:01:0202002:0005")).isEmpty());
        QCOMPARE(
            Scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels WHERE Name LIKE '%TOP SECRET%'")).toInt(), 0);

        QFile fixture(Fixture(QStringLiteral("namespaced.xml")));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        QString plain = QString::fromUtf8(fixture.readAll());
        plain.remove(QRegularExpression(QStringLiteral("<!DOCTYPE[^\\]]*\\]>\\n")));
        plain.replace(QStringLiteral("&secret;"), QStringLiteral("Пастбище"));
        QFile namespaced(tmp_.filePath(QStringLiteral("namespaced.xml")));
        QVERIFY(namespaced.open(QIODevice::WriteOnly));
        namespaced.write(plain.toUtf8());
        namespaced.close();
        QCOMPARE(Run(namespaced.fileName()),
                 QStringList({
                     "*** Загрузка файла: namespaced.xml",
                     "Участок 76:01:0202002:5 -> Отсутствует элемент \"Location\"",
                     "Загружен 1 участок из 1",
                 }));
        const QVariantMap spaced = Plot(QStringLiteral("76:01:0202002:0005"));
        QCOMPARE(spaced.value("Area").toDouble(), 40.5);
        QCOMPARE(spaced.value("VRIsID").toInt(), 1);
        QCOMPARE(spaced.value("Cost").toDouble(), 81.0);
        QCOMPARE(spaced.value("Name").toString(), QStringLiteral("Пастбище"));
    }

    // Every file of the folder in turn; a plot of two files is inserted by the first and updated by
    // the second; a version this program does not load and a file that cannot be read are reported
    // and the run goes on; the run ends with its total.
    void folderRun() {
        const QString folder = tmp_.filePath(QStringLiteral("folder"));
        QDir().mkpath(folder);
        for (const QString& name : QDir(Fixture(QStringLiteral("folder"))).entryList(QDir::Files))
            QVERIFY(QFile::copy(Fixture(QStringLiteral("folder/")) + name, folder + u'/' + name));
        QVERIFY(QFile::link(folder + QStringLiteral("/missing"), folder + QStringLiteral("/d.xml")));
        QFile broken(folder + QStringLiteral("/d.xml"));
        QVERIFY(!broken.open(QIODevice::ReadOnly));

        const QStringList protocol = Run(folder + QStringLiteral("/a.xml"), true);
        QCOMPARE(protocol,
                 QStringList({
                     "*** Загрузка файла: a.xml",
                     "Участок 76:05:0000005:1 -> Отсутствует элемент \"Location\"",
                     "Участок 76:05:0000005:2 -> Отсутствует элемент \"Location\"",
                     "Загружены 2 участка из 2",
                     "*** Загрузка файла: b.xml",
                     "Участок 76:05:0000005:0002 -> Отсутствует элемент \"Location\"",
                     "Участок 76:05:0000005:3 -> Отсутствует элемент \"Location\"",
                     "Загружены 2 участка из 2",
                     "*** Загрузка файла: c.xml",
                     "Загрузка прервана: !!! Документ этой версии не загружается в базу земельных участков",
                     "*** Загрузка файла: d.xml",
                     "Загрузка прервана: !!! Не удалось открыть файл: " + broken.errorString(),
                     "**** Всего загружены 4 участка из 4 ****",
                 }));
        QVERIFY(frmLoadXML->Loaded);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels")).toInt(), 3);
        QCOMPARE(Plot(QStringLiteral("76:05:0000005:0002")).value("Cost").toDouble(), 250.0);
        QVERIFY(!ExistingParcels); // freed with the run
    }

    // A file of a kind the program does not know stops the run with a message; the files before it
    // stay loaded, and since they wrote the plots tab still reloads.
    void unknownKindStopsRun() {
        ScriptedMessageBoxes boxes;
        const QStringList protocol = Run(Fixture(QStringLiteral("stop/a.xml")), true);
        QCOMPARE(protocol, QStringList({
                               "*** Загрузка файла: a.xml",
                               "Участок 76:05:0000005:1 -> Отсутствует элемент \"Location\"",
                               "Загружен 1 участок из 1",
                               "*** Загрузка файла: b.xml",
                           }));
        QCOMPARE(boxes.texts(), QStringList({"Формат загружаемого файла неизвестен!!!"}));
        QCOMPARE(boxes.shown().first().flags, 16);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels")).toInt(), 1);
        QVERIFY(frmLoadXML->Loaded);
    }

    // Cancel keeps the plots loaded so far, ends the file with its count and loads no further file;
    // the run's total is written.
    void cancelKeepsWhatWasLoaded() {
        const QString folder = tmp_.filePath(QStringLiteral("cancel"));
        QDir().mkpath(folder);
        const int plots = 200000;
        QVERIFY(QFile::copy(Fixture(QStringLiteral("folder/a.xml")), folder + QStringLiteral("/a.xml")));
        QVERIFY(WriteGeneratedList(folder + QStringLiteral("/b.xml"), plots));
        QVERIFY(QFile::copy(Fixture(QStringLiteral("folder/b.xml")), folder + QStringLiteral("/c.xml")));
        // Cancel as soon as the second file reports loaded plots.
        auto cancelOnProgress =
            connect(frmProgress->pb, &QProgressBar::valueChanged, frmProgress, [](int value) {
                if (value > 10 && !frmProgress->Cancelled) frmProgress->btClick();
            });
        const QStringList protocol = Run(folder + QStringLiteral("/a.xml"), true);
        disconnect(cancelOnProgress);

        const int loaded =
            Scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels WHERE CadastralNo LIKE '76:09:%'")).toInt();
        QVERIFY2(loaded > 0 && loaded < plots, qPrintable(QString::number(loaded)));
        QCOMPARE(
            protocol,
            QStringList({
                "*** Загрузка файла: a.xml",
                "Участок 76:05:0000005:1 -> Отсутствует элемент \"Location\"",
                "Участок 76:05:0000005:2 -> Отсутствует элемент \"Location\"",
                "Загружены 2 участка из 2",
                "*** Загрузка файла: b.xml",
                Loaded(loaded, plots),
                QStringLiteral("**** Всего ") + PlotsNoun().countedAfter(Participle(QStringLiteral("загружен")), loaded + 2) + QStringLiteral(" из %1 ****").arg(plots + 2),
            }));
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels")).toInt(), loaded + 2);
        QVERIFY(frmLoadXML->Loaded);
    }

    // A folder of a small list, then one that fills the disk: the second file is undone and its
    // journal cut to nothing, so that the disk gets its space back; the first file's plots stay
    // (they waited in the journal when the second began).
    void fullDiskAfterASmallListGivesItsSpaceBack() {
        const QString folder = tmp_.filePath(QStringLiteral("full"));
        QDir().mkpath(folder);
        QList<int> small(200), large(40000);
        std::iota(small.begin(), small.end(), 1);
        std::iota(large.begin(), large.end(), 1001);
        QVERIFY(WriteList(folder + QStringLiteral("/a.xml"), small));
        QVERIFY(WriteList(folder + QStringLiteral("/b.xml"), large));
        ByteBudgetVfs::Limit(tmp_.path(), 3 * 1000 * 1000);
        const QStringList protocol = [&] {
            const auto unlimit = qScopeGuard([] { ByteBudgetVfs::Unlimit(); });
            return Run(folder + QStringLiteral("/a.xml"), true);
        }();

        QVERIFY2(protocol.contains(QStringLiteral("Загружено 200 участков из 200")), qPrintable(protocol.join(u'\n')));
        QVERIFY2(!protocol.filter(QStringLiteral("Недостаточно места на диске")).isEmpty(),
                 qPrintable(protocol.join(u'\n')));
        QCOMPARE(QFileInfo(ProjectPath() + QStringLiteral("-wal")).size(), 0);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels WHERE CadastralNo LIKE '76:09:%'")).toInt(), 200);
        project_.close();
        project_.open(ProjectPath());
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels WHERE CadastralNo LIKE '76:09:%'")).toInt(), 200);
        QCOMPARE(Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    void dialogStateAndProtocolFile() {
        frmLoadXML->edPath->setText(Fixture(QStringLiteral("noobjects.xml")));
        frmLoadXML->show();
        QVERIFY(frmLoadXML->lbProtocol->count() == 0);
        QVERIFY(frmLoadXML->btFormLoad->isEnabled());
        QVERIFY(!frmLoadXML->bbSaveProtocol->isEnabled());
        QCOMPARE(frmLoadXML->height(), TfrmLoadXML::kChoiceHeight);

        frmLoadXML->rbFile->setChecked(true);
        frmLoadXML->btFormLoadClick();
        QCOMPARE(frmLoadXML->height(), TfrmLoadXML::kProtocolHeight);
        QTRY_VERIFY(frmLoadXML->bbSaveProtocol->isEnabled());

        const QString typed = tmp_.filePath(QStringLiteral("protocol"));
        auto previous = SetFileChooserHandler([&](const FileDialogRequest&) { return QStringList{typed}; });
        frmLoadXML->bbSaveProtocolClick();
        SetFileChooserHandler(previous);
        frmLoadXML->hide();
        QFile saved(typed + QStringLiteral(".txt"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(),
                 EncodeCp1251(u"*** Загрузка файла: noobjects.xml\r\n"
                              u"Загрузка прервана: !!! Документ не содержит элемент \"Objects\"\r\n"));
    }
};

QTEST_MAIN(TestImportRun)
#include "tst_importrun.moc"
