// Reading the map service's reply, the request address and the request itself against a local
// stand-in of the service.
#include "common/exchange/MapService.h"
#include "tests/exchange/MapServiceServer.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Each slot with a _data partner runs once for every row that partner adds, and its QFETCH names
// and types must match the columns declared there. The reading tests pass plain strings to free
// functions; only the last test needs a server and an event loop.
class TestMapService : public QObject {
    Q_OBJECT
private slots:
    void valuesAreReadBehindTheirKeys_data();
    void valuesAreReadBehindTheirKeys();
    void numbersAreCheckedAndScaledByTheirUnits_data();
    void numbersAreCheckedAndScaledByTheirUnits();
    void addressIsComposedFromItsParts_data();
    void addressIsComposedFromItsParts();
    void requestAddressEncodesTheNumber_data();
    void requestAddressEncodesTheNumber();
    void requestFormatComesFromTheFirstLine();
    void requestGetsTheReplyOrSaysWhyNot();
};

void TestMapService::valuesAreReadBehindTheirKeys_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("number");
    QTest::addColumn<QString>("expected");
    // Two raw literals join into one reply. Inside a raw literal \" stays a backslash and a quote,
    // so the reader gets the JSON escape and has to undo it. The blanks around the colon after
    // AREA_VALUE make that row also check that a key is recognised with a blank before its colon.
    const QString full = QStringLiteral(
        R"({"feature":{"attrs":{"CAD_COST":1250.5,"CAD_UNIT":"383","OBJECT_ADDRESS":"обл. Ярославская, )"
        R"(ул. \"Мира\"","UTIL_BY_DOC":"для &quot;ИЖС&quot;","AREA_VALUE" : 12.5}}})");
    QTest::newRow("number before a comma") << full << "CAD_COST" << true << "1250.5";
    QTest::newRow("number before a brace") << full << "AREA_VALUE" << true << "12.5";
    QTest::newRow("escaped quotes") << full << "OBJECT_ADDRESS" << false << "обл. Ярославская, ул. \"Мира\"";
    QTest::newRow("&quot;") << full << "UTIL_BY_DOC" << false << "для \"ИЖС\"";
    QTest::newRow("absent key") << full << "OBJECT_HOUSE" << false << "";
    QTest::newRow("null") << R"({"CAD_COST":null,"X":1})" << "CAD_COST" << true << "";
    QTest::newRow("NULL in capitals") << R"({"OBJECT_ADDRESS": NULL})" << "OBJECT_ADDRESS" << false << "";
    QTest::newRow("неопр") << R"({"UTIL_BY_DOC":"неопр"})" << "UTIL_BY_DOC" << false << "";
    QTest::newRow("blanks trimmed") << R"({"OBJECT_PLACE":"  Ярославль "})" << "OBJECT_PLACE" << false << "Ярославль";
    // The first "CAD_UNIT" is followed by a comma and not by a colon, so the search has to go on
    // to the second one to return 384.
    QTest::newRow("the key's text as a value is no key")
        << R"({"NOTE":"CAD_UNIT","CAD_UNIT":"384"})" << "CAD_UNIT" << false << "384";
    // CAD_COST_DATE begins with the wanted key. Matching without the closing quote would stop at
    // it and give 2020 instead of 5.
    QTest::newRow("a longer key is another key")
        << R"({"CAD_COST_DATE":"2020","CAD_COST":5})" << "CAD_COST" << true << "5";
    QTest::newRow("unicode escapes") << R"({"OBJECT_STREET":"\u041c\u0438\u0440\u0430"})" << "OBJECT_STREET"
                                     << false << "Мира";
    QTest::newRow("a text given as a bare number") << R"({"OBJECT_HOUSE":12})" << "OBJECT_HOUSE" << false << "12";
    QTest::newRow("a number given in quotes") << R"({"AREA_VALUE":"600"})" << "AREA_VALUE" << true << "600";
    QTest::newRow("unterminated text runs to the end") << R"({"OBJECT_STREET":"Мира)" << "OBJECT_STREET" << false
                                                       << "Мира";
    QTest::newRow("key at the very end") << R"({"CAD_COST":)" << "CAD_COST" << true << "";
    QTest::newRow("plain text form") << "\"AREA_VALUE\":7,\"AREA_UNIT\":\"055\"" << "AREA_UNIT" << false << "055";
}

void TestMapService::valuesAreReadBehindTheirKeys() {
    QFETCH(QString, reply);
    QFETCH(QString, key);
    QFETCH(bool, number);
    QFETCH(QString, expected);
    // Both kinds come back as text, and a QString without content equals "", so an absent key, a
    // null and an undetermined value all compare with the same empty expectation.
    QCOMPARE(ReadReplyValue(reply, key, number ? ReplyValueKind::Number : ReplyValueKind::Text), expected);
}

void TestMapService::numbersAreCheckedAndScaledByTheirUnits_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("area"); // "" when there is none
    QTest::addColumn<QString>("cost");
    // Area and cost are pasted without quotes, so a row can pass null, 1e999 or a text that brings
    // its own quotes, while the units are always quoted. The arg() call with several strings
    // replaces all places in one pass, so a percent sign in a value would not be taken for another
    // place.
    const auto row = [](const char* name, const char* area, const char* areaUnit, const char* cost,
                        const char* costUnit, const char* areaText, const char* costText) {
        QTest::newRow(name) << QStringLiteral(R"({"AREA_VALUE":%1,"AREA_UNIT":"%2","CAD_COST":%3,"CAD_UNIT":"%4"})")
                                   .arg(QString::fromUtf8(area), QString::fromUtf8(areaUnit), QString::fromUtf8(cost),
                                        QString::fromUtf8(costUnit))
                            << QString::fromUtf8(areaText) << QString::fromUtf8(costText);
    };
    row("square metres, roubles", "12.5", "055", "1250.57", "383", "12,5", "1250,57");
    // The unit code picks the factor: 1.5 times 10 000 gives 15000 and 1250.5 times 1000 gives
    // 1250500. The result is written without digit grouping and without trailing zeros.
    row("hectares, thousands", "1.5", "059", "1250.5", "384", "15000", "1250500");
    row("ares, millions", "3.456", "053", "0.0012345", "385", "0,03", "1234,5");
    row("square kilometres", "0.25", "061", "1", "383", "250000", "1");
    // A unit that is not known gives no value at all; returning the bare 12.5 would pass it off as
    // square metres.
    row("unit outside the tables", "12.5", "999", "100", "999", "", "");
    row("nulls", "null", "055", "null", "383", "", "");
    row("a number with a decimal comma", "\"12,5\"", "055", "\"7,25\"", "383", "12,5", "7,25");
    // Both texts begin with a digit, yet the whole value has to be a number: taking the leading 1
    // or 0 would turn such a text into a plausible area or cost.
    row("SQL text as a number", "\"1); DELETE FROM Parcels; --\"", "055", "\"0; DROP TABLE Parcels\"", "383", "",
        "");
    // 1e999 lies beyond the range of a double, and "inf" is a spelling that Qt's own number
    // parsing accepts as infinity. Neither may come out as a value.
    row("a number that never ends", "1e999", "055", "\"inf\"", "383", "", "");
    row("thousand separators are no number", "\"1,234.5\"", "055", "1.2.3", "383", "", "");
}

void TestMapService::numbersAreCheckedAndScaledByTheirUnits() {
    QFETCH(QString, reply);
    QFETCH(QString, area);
    QFETCH(QString, cost);
    // An empty optional becomes an empty string below, which keeps "no value" apart from a number
    // in the expected columns.
    const std::optional<double> a = ReadReplyArea(reply);
    const std::optional<double> c = ReadReplyCost(reply);
    QCOMPARE(a ? ServiceNumberText(*a) : QString(), area);
    QCOMPARE(c ? ServiceNumberText(*c) : QString(), cost);
}

void TestMapService::addressIsComposedFromItsParts_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("parts"); // district, city, locality, street, house
    QTest::addColumn<QString>("joined");
    // A kind is put before its name, with a period added to short ones such as "г" but not to
    // "р-н". House, building, structure and apartment share the fifth part, each with its own
    // prefix.
    QTest::newRow("full") << QStringLiteral(
        R"({"DISTRICT_TYPE":"р-н","OBJECT_DISTRICT":"Ярославский","PLACE_TYPE":"г","OBJECT_PLACE":"Ярославль",)"
        R"("LOCALITY_TYPE":"п","OBJECT_LOCALITY":"Лесной","STREET_TYPE":"ул","OBJECT_STREET":"Мира",)"
        R"("OBJECT_HOUSE":"5","OBJECT_BUILDING":"2","OBJECT_STRUCTURE":"1","OBJECT_APARTMENT":"7"})")
                          << QStringList{"р-н Ярославский", "г. Ярославль", "п. Лесной", "ул. Мира",
                                         "д. 5, кор. 2, стр. 1, кв. 7"}
                          << "р-н Ярославский, г. Ярославль, п. Лесной, ул. Мира, д. 5, кор. 2, стр. 1, кв. 7";
    // The second literal uses the delimiter x because its text contains a closing bracket followed
    // by a quote, which would end a plain raw literal too early. A house value that is more than a
    // number is kept as it stands, without the "д." prefix.
    QTest::newRow("names without kinds, a long house value")
        << QStringLiteral(R"({"OBJECT_PLACE":"Ярославль","STREET_TYPE":null,"OBJECT_STREET":"Мира",)"
                          R"x("OBJECT_HOUSE":"5 (строение у реки)","OBJECT_APARTMENT":"123456789"})x")
        << QStringList{"", "Ярославль", "", "Мира", "5 (строение у реки), кв. 123456789"}
        << "Ярославль, Мира, 5 (строение у реки), кв. 123456789";
    // "неопр" reads as empty, but the kind beside it does not, so "г." is left alone as the city.
    // Joined() skips the empty parts and adds no commas for them.
    QTest::newRow("a kind without a name, undetermined parts")
        << QStringLiteral(R"({"PLACE_TYPE":"г","OBJECT_PLACE":"неопр","OBJECT_HOUSE":"неопр"})")
        << QStringList{"", "г.", "", "", ""} << "г.";
    QTest::newRow("nothing") << QStringLiteral("{}") << QStringList{"", "", "", "", ""} << "";
}

void TestMapService::addressIsComposedFromItsParts() {
    QFETCH(QString, reply);
    QFETCH(QStringList, parts);
    QFETCH(QString, joined);
    const ServiceAddress a = ReadReplyAddress(reply);
    QCOMPARE((QStringList{a.district, a.city, a.locality, a.street, a.house}), parts);
    QCOMPARE(a.Joined(), joined);
}

void TestMapService::requestAddressEncodesTheNumber_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("url"); // "" when the format is refused
    QTest::newRow("path") << "http://host/api/features/1/%s" << "76:01:0000001:12"
                          << "http://host/api/features/1/76%3A01%3A0000001%3A12";
    // %% in the format stands for one percent sign, so "%%20" ends as the escape %20. The blank, &
    // and = of the number are encoded, so they stay inside the text parameter and cannot start
    // another one.
    QTest::newRow("query, an escape written with %%") << "https://host/find?text=%s&sep=%%20" << "76:01 &x=1"
                                                      << "https://host/find?text=76%3A01%20%26x%3D1&sep=%20";
    // "100%%" becomes "100%", and a percent sign without two hexadecimal digits after it is no
    // valid escape, so the address is refused.
    QTest::newRow("a percent sign that is no escape") << "https://host/find?text=%s&tolerance=100%%" << "76:01"
                                                      << "";
    // The format needs a scheme and exactly one %s, and no other specifier. This row and the three
    // after it each break one of these conditions.
    QTest::newRow("no %s") << "http://host/api/features/1/" << "76:01" << "";
    QTest::newRow("two %s") << "http://host/%s/%s" << "76:01" << "";
    QTest::newRow("another specifier") << "http://host/%d/%s" << "76:01" << "";
    QTest::newRow("no scheme") << "host/%s" << "76:01" << "";
}

void TestMapService::requestAddressEncodesTheNumber() {
    QFETCH(QString, format);
    QFETCH(QString, number);
    QFETCH(QString, url);
    const QUrl made = ServiceRequestUrl(format, number);
    // A refused format shows as an invalid QUrl, which is mapped to the empty expectation.
    // Comparing the encoded form matters because other text forms of a QUrl may show escapes
    // decoded.
    QCOMPARE(made.isValid() ? QString::fromLatin1(made.toEncoded()) : QString(), url);
}

void TestMapService::requestFormatComesFromTheFirstLine() {
    QTemporaryDir dir;
    // Opening with WriteOnly cuts the file to nothing, so each call replaces the former content.
    // The file is closed when the lambda ends, which puts the content on disk before the reader
    // opens it.
    const auto write = [&dir](const QByteArray& content) {
        QFile file(dir.filePath(QStringLiteral("URL.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    // Gives the text of the exception, or an empty string when the format was read without one.
    const auto error = [&dir]() -> QString {
        try {
            ReadRequestFormat(dir.path());
        } catch (const std::runtime_error& e) {
            return QString::fromStdString(e.what());
        }
        return {};
    };
    // This has to come before the first write, while the fresh directory has no URL.txt yet.
    QVERIFY(error().startsWith(QStringLiteral("Не удается открыть файл")));
    write("");
    QCOMPARE(error(), QStringLiteral("В файле \"URL.txt\" отсутствует адрес сервиса Росреестра, предоставляющего "
                                     "информацию по интересующему участку!!!"));
    // The first line carries a UTF-8 byte order mark in front and a blank and a carriage return
    // behind; all of them have to go, and the second address is ignored.
    write("\xEF\xBB\xBFhttp://host/%s \r\nhttp://other/%s\r\n");
    QCOMPARE(ReadRequestFormat(dir.path()), QStringLiteral("http://host/%s"));
}

void TestMapService::requestGetsTheReplyOrSaysWhyNot() {
    MapServiceServer server;
    const QString failure = QStringLiteral("Ошибка при получении информации по участку: 76:01:1:1");
    server.SetJson(QStringLiteral("/plots/76%3A01%3A1%3A1"), R"({"CAD_COST":5,"OBJECT_PLACE":"Ярославль"})");
    server.Set(QStringLiteral("/plots/76%3A01%3A1%3A2"), {500, "oops", false});
    server.Set(QStringLiteral("/plots/76%3A01%3A1%3A3"), {200, {}, true});

    MapServiceRequest request;
    // The timeout must stay well below the five seconds QTRY_VERIFY waits by default, or the plot
    // that gets no answer would fail the wait instead of the request.
    request.TimeoutMs = 300;
    QSignalSpy replied(&request, &MapServiceRequest::Replied);
    QSignalSpy failed(&request, &MapServiceRequest::Failed);
    // The spies are emptied first, so the counts checked after a call belong to that one request.
    // The wait runs the event loop until the request ends either way.
    const auto ask = [&](const char* number) {
        replied.clear();
        failed.clear();
        request.Start(ServiceRequestUrl(server.Format(), QString::fromLatin1(number)), failure);
        QTRY_VERIFY(!request.IsRunning());
    };

    ask("76:01:1:1");
    QCOMPARE(replied.size(), 1);
    QCOMPARE(ReadReplyValue(replied.at(0).at(0).toString(), QStringLiteral("OBJECT_PLACE"), ReplyValueKind::Text),
             QStringLiteral("Ярославль"));
    QCOMPARE(server.userAgents.constLast(), QStringLiteral("Netscape/3.0 (compatible; Library)"));

    for (const char* number : {"76:01:1:2", "76:01:1:9"}) { // a server error, an unknown number (404)
        ask(number);
        QCOMPARE(replied.size(), 0);
        QCOMPARE(failed.size(), 1);
        // Here the message is the given text alone; after a timeout a line break and more text
        // follow it, which is why the check further down uses startsWith.
        QCOMPARE(failed.at(0).at(0).toString(), failure);
    }

    ask("76:01:1:3"); // no answer within the timeout
    QCOMPARE(failed.size(), 1);
    QVERIFY(failed.at(0).at(0).toString().startsWith(failure + QStringLiteral("\r\n")));

    // A request dropped for the next one says nothing.
    replied.clear();
    failed.clear();
    request.Start(ServiceRequestUrl(server.Format(), QStringLiteral("76:01:1:3")), failure);
    // Starting again while a request runs drops the earlier one. Its end must not be reported as a
    // failure, so one reply and no error are expected.
    request.Start(ServiceRequestUrl(server.Format(), QStringLiteral("76:01:1:1")), failure);
    QTRY_VERIFY(!request.IsRunning());
    QCOMPARE(failed.size(), 0);
    QCOMPARE(replied.size(), 1);
    // The server got both paths in this order, so the silence of the first request is not due to
    // its never having been sent.
    QCOMPARE(server.paths.mid(server.paths.size() - 2),
             (QStringList{"/plots/76%3A01%3A1%3A3", "/plots/76%3A01%3A1%3A1"}));
}

QTEST_MAIN(TestMapService)
#include "tst_map_service.moc"
