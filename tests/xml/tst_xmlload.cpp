/*
 * Loads valuation lists from files and from bytes in memory, and checks the values read through
 * the typed interfaces or the exact failure message. Good input is tried in several encodings and
 * namespace forms that must all give the same values. Bad input must fail with the line and column
 * of the fault, counted from 1 in characters. A document with another root is not a failure but
 * gives a null list, and the failure table relies on this, since many of its rows use a root named
 * "a". The last test covers how long a document lives.
 */
#include "common/xml/ListForRating.h"

#include "XMLFailure.h"

#include <QStringEncoder>
#include <QTest>

namespace {

// TEST_SOURCE_DIR has to be defined by the build as a string literal, because it is joined to the
// next literal at compile time. The name is read as Latin-1, so fixture names should stay within
// ASCII.
QString fixture(const char* name) {
    return QStringLiteral(TEST_SOURCE_DIR "/fixtures/") + QLatin1String(name);
}

} // namespace

// Qt Test runs the private slots in the order declared here and calls a "_data" slot only to fill
// the table of the slot it is named after.
class TestXMLLoad : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadsListWithHeaderAndParcels();
    void readsEveryEncodingAndNamespaceForm_data();
    void readsEveryEncodingAndNamespaceForm();
    void otherRootGivesNull();
    void unreadableOrMalformedFileFails();
    void unsupportedEncodingOrInvalidTextFails_data();
    void unsupportedEncodingOrInvalidTextFails();
    void documentLivesWhileAnyNodeIsHeld();
};

void TestXMLLoad::loadsListWithHeaderAndParcels() {
    const IXMLListForRating root = LoadListForRating(fixture("list_utf8.xml"));
    QVERIFY(!root.IsNull());
    QCOMPARE(root.Version(), QStringLiteral("04"));

    const IXMLListForRating_ListInfo info = root.ListInfo();
    QCOMPARE(info.Region(), QStringLiteral("52"));
    QCOMPARE(info.DateForm(), QStringLiteral("2014-01-15"));
    QCOMPARE(info.ObjectsType().Count(), 2);
    // Items are indexed from 0, so this is the second and last of the two.
    QCOMPARE(info.ObjectsType().ObjectType(1), QStringLiteral("002001002000"));
    // Only the read of the missing "Quantity" fails.
    QCOMPARE(failureOf([&] { info.Quantity(); }),
             QStringLiteral("Could not convert variant of type (Null) into type (LongWord)"));

    const IXMLListForRating_Objects objects = root.Objects();
    QCOMPARE(objects.Buildings().Count(), 0);
    QCOMPARE(objects.Constructions().Count(), 0);
    QCOMPARE(objects.Uncompleteds().Count(), 0);
    QCOMPARE(objects.Flats().Count(), 0);
    QCOMPARE(objects.CarParkingSpaces().Count(), 0);
    QCOMPARE(objects.UnifiedRealEstateComplex().Count(), 0);

    // The comment between the plots is no item.
    const IXMLListForRating_Objects_Parcels parcels = objects.Parcels();
    QCOMPARE(parcels.Count(), 2);
    QCOMPARE(parcels.Parcel(1).CadastralNumber(), QStringLiteral("52:18:0060201:13"));

    const IXMLtParcel parcel = parcels.Parcel(0);
    QCOMPARE(parcel.Name(), QStringLiteral("02"));
    // Numbers come back as the text in the file: a decimal comma stays here, and the cost below
    // keeps its point.
    QCOMPARE(parcel.Area().Area(), QStringLiteral("1200,5"));
    QCOMPARE(parcel.Area().Unit(), QStringLiteral("055"));
    QCOMPARE(parcel.InnerCadastralNumbers().CadastralNumber(1), QStringLiteral("52:18:0060201:102"));
    const IXMLtAddress address = parcel.Location().Address();
    QCOMPARE(address.KLADR(), QStringLiteral("5201800000100"));
    QCOMPARE(address.City().Name(), QStringLiteral("Бор"));
    QCOMPARE(address.Street().Type(), QStringLiteral("ул"));
    QCOMPARE(address.Note(), QStringLiteral("у реки"));
    QCOMPARE(parcel.Utilization().ByDoc(), QStringLiteral("ИЖС"));
    QCOMPARE(parcel.CadastralCost().Value(), QStringLiteral("350000.25"));
    QCOMPARE(parcel.CadastralCost().DocDate(), QStringLiteral("2013-11-20"));
    // A null and an empty QString compare equal, so this accepts either.
    QCOMPARE(parcel.CadastralCost().DateValuation(), QString());
}

void TestXMLLoad::readsEveryEncodingAndNamespaceForm_data() {
    QTest::addColumn<QByteArray>("data");
    const QString name = QStringLiteral("Сад «Ёлка»");
    const QString body =
        QStringLiteral("<ListForRating><ListInfo><Region>52</Region></ListInfo><Objects><Parcels>"
                       "<Parcel><Name>%1</Name></Parcel></Parcels></Objects></ListForRating>")
            .arg(name);
    // Only the declared name changes here. The result is still a QString, so each row must itself
    // turn it into bytes of the encoding it names.
    auto withDeclaration = [&](const char* encoding) {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n").arg(QLatin1String(encoding)) +
               body;
    };
    // Starts with the byte order mark and then writes each UTF-16 unit as two bytes. For U+0421
    // that is 21 04 in little endian and 04 21 in big endian.
    auto utf16 = [](const QString& text, bool bigEndian) {
        QByteArray bytes(bigEndian ? "\xFE\xFF" : "\xFF\xFE");
        for (const QChar c : text) {
            const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
            bytes.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
        }
        return bytes;
    };
    // Everything but the name is ASCII, which has the same bytes in UTF-8 and windows-1251, so
    // replacing the bytes of the name is enough to convert the document.
    const QByteArray cp1251Bytes = withDeclaration("Windows-1251")
                                       .toUtf8()
                                       .replace(name.toUtf8(), "\xD1\xE0\xE4 \xAB\xA8\xEB\xEA\xE0\xBB");

    QTest::newRow("no declaration") << body.toUtf8();
    QTest::newRow("utf-8 declared") << withDeclaration("utf-8").toUtf8();
    QTest::newRow("utf-8 byte order mark") << QByteArray("\xEF\xBB\xBF") + withDeclaration("UTF-8").toUtf8();
    QTest::newRow("windows-1251") << cp1251Bytes;
    QTest::newRow("utf-16 little endian") << utf16(withDeclaration("UTF-16"), false);
    QTest::newRow("utf-16 big endian") << utf16(withDeclaration("UTF-16"), true);
    // Any other encoding Qt's converters know; what it has no character for is referenced.
    for (const char* encoding : {"KOI8-R", "cp866"})
        QTest::newRow(encoding) << QByteArray(
            QStringEncoder(encoding).encode(withDeclaration(encoding)
                                                .replace(u'«', QStringLiteral("&#171;"))
                                                .replace(u'»', QStringLiteral("&#187;"))));
    QTest::newRow("default namespace")
        << QString(body)
               .replace(QStringLiteral("<ListForRating>"),
                        QStringLiteral("<ListForRating xmlns=\"urn://x-list-for-rating/4\">"))
               .toUtf8();
    // The order of replacements matters. The first turns "</Name>" into "<n:/Name>", the second
    // mends it to "</n:Name>", and the third finds the root by its already prefixed tag to declare
    // the prefix. The body has no XML declaration, which the first step would spoil.
    QTest::newRow("prefixed") << QString(body)
                                     .replace(QStringLiteral("<"), QStringLiteral("<n:"))
                                     .replace(QStringLiteral("<n:/"), QStringLiteral("</n:"))
                                     .replace(QStringLiteral("<n:ListForRating>"),
                                              QStringLiteral(
                                                  "<n:ListForRating xmlns:n=\"urn://x-list-for-rating/4\">"))
                                     .toUtf8();
}

void TestXMLLoad::readsEveryEncodingAndNamespaceForm() {
    QFETCH(QByteArray, data);
    const IXMLListForRating root = LoadListForRatingFromData(data);
    QVERIFY(!root.IsNull());
    QCOMPARE(root.ListInfo().Region(), QStringLiteral("52"));
    QCOMPARE(root.Objects().Parcels().Count(), 1);
    // The quotes and "Ё" lie outside ASCII, so this fails if the bytes were read in the wrong
    // encoding, while the region "52" would still look right.
    QCOMPARE(root.Objects().Parcels().Parcel(0).Name(), QStringLiteral("Сад «Ёлка»"));
}

void TestXMLLoad::otherRootGivesNull() {
    // Only the root's own name counts: a "ListForRating" nested inside another root doesn't make
    // the document a list.
    QVERIFY(LoadListForRatingFromData("<LandValuation><ListForRating/></LandValuation>").IsNull());
    // Files on disk: a windows-1251 list and the two namespace forms.
    for (const char* name : {"list_cp1251.xml", "list_prefixed.xml", "list_default_ns.xml"}) {
        const IXMLListForRating root = LoadListForRating(fixture(name));
        // The message names the file, as the loop would otherwise not show which one failed.
        QVERIFY2(!root.IsNull(), name);
        QCOMPARE(root.ListInfo().Region(), QStringLiteral("52"));
    }
    QCOMPARE(LoadListForRating(fixture("list_cp1251.xml"))
                 .Objects()
                 .Parcels()
                 .Parcel(0)
                 .Location()
                 .Address()
                 .Note(),
             QStringLiteral("у реки"));
    QCOMPARE(LoadListForRating(fixture("list_prefixed.xml")).Objects().Parcels().Parcel(0).Name(),
             QStringLiteral("Сад"));
}

void TestXMLLoad::unreadableOrMalformedFileFails() {
    const QString missing = QStringLiteral(TEST_BINARY_DIR "/no-such-list.xml");
    const QString openError = failureOf([&] { LoadListForRating(missing); });
    // Only the start is compared; what follows the path is left unchecked.
    QVERIFY2(openError.startsWith(QStringLiteral("Не удалось открыть файл \"%1\"").arg(missing)),
             qPrintable(openError));

    // Position 3 of the last line is the first letter of the name after "</", where the mismatch
    // with the open "ListInfo" shows.
    QCOMPARE(failureOf([] { LoadListForRatingFromData("<ListForRating>\n  <ListInfo>\n</ListForRating>"); }),
             QStringLiteral("Ошибка в XML-документе (строка 3, позиция 3): "
                            "закрывающий тег не соответствует открывающему"));
    QCOMPARE(failureOf([] { LoadListForRatingFromData(""); }),
             QStringLiteral("Ошибка в XML-документе (строка 1, позиция 1): нет корневого элемента"));
    // Columns count characters, not bytes, in a windows-1251 file as well.
    QCOMPARE(failureOf([] {
                 // On the second line the two Cyrillic letters take columns 4 and 5, which puts
                 // the slash of "</a>" at column 9. Counted in UTF-8 bytes it would be 11.
                 LoadListForRatingFromData(
                     "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<a>\xC0\xC1<b</a>");
             }),
             QStringLiteral("Ошибка в XML-документе (строка 2, позиция 9): неверный открывающий тег"));
}

// An empty message means that the document must load without failure.
void TestXMLLoad::unsupportedEncodingOrInvalidTextFails_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("message");
    // Each arg() fills the lowest placeholder left, so rows must give the line, the column and the
    // encoding in that order.
    const QString invalid =
        QStringLiteral("Ошибка в XML-документе (строка %1, позиция %2): символ, недопустимый "
                       "в кодировке \"%3\"");
    QTest::newRow("unknown name") << QByteArray("<?xml version='1.0' encoding='x-no-such'?><ListForRating/>")
                                  << QStringLiteral(
                                         "Кодировка XML-документа \"x-no-such\" не поддерживается");
    // The declaration was readable one byte per character, so the document can't be in the UTF-16
    // it names.
    QTest::newRow("utf-16 named in an 8-bit declaration")
        << QByteArray("<?xml version='1.0' encoding='UTF-16'?><ListForRating/>")
        << QStringLiteral("Кодировка XML-документа \"UTF-16\" не поддерживается");
    // Text that is not valid in the encoding is never read as a replacement character.
    QTest::newRow("windows-1251 bytes without a declaration")
        << QByteArray("<ListForRating>\n<Name>\xD1\xE0\xE4</Name></ListForRating>")
        << invalid.arg(2).arg(7).arg("UTF-8");
    // The tag fills columns 1 to 16. The last byte opens a two-byte sequence that never ends, so
    // the fault is at column 17.
    QTest::newRow("utf-8 cut at the end")
        << QByteArray("<ListForRating/>\xD0") << invalid.arg(1).arg(17).arg("UTF-8");
    // These bytes follow the three-byte pattern and would give U+D800, a surrogate, which UTF-8
    // does not allow.
    QTest::newRow("utf-8 surrogate") << QByteArray("<a>\xED\xA0\x80</a>")
                                     << invalid.arg(1).arg(4).arg("UTF-8");
    // Two bytes that would spell "/", a character that has to be written in one.
    QTest::newRow("utf-8 overlong") << QByteArray("<a>\xC0\xAF</a>") << invalid.arg(1).arg(4).arg("UTF-8");
    QTest::newRow("us-ascii above 127") << QByteArray("<?xml version='1.0' encoding='us-ascii'?>\n<a>Сад</a>")
                                        << invalid.arg(2).arg(4).arg("us-ascii");
    // The length is given because the text contains zero bytes, at the first of which a plain C
    // string would end. The unit D800 is followed by "x" rather than by a low surrogate.
    QTest::newRow("lone utf-16 surrogate")
        << QByteArray("\xFF\xFE<\0a\0>\0\x00\xD8x\0<\0/\0a\0>\0", 20) << invalid.arg(1).arg(4).arg("UTF-16");
    // The first two bytes form one character at column 4, so the bad byte is at column 5, not 6.
    QTest::newRow("byte shift_jis cannot read")
        << QByteArray("<?xml version='1.0' encoding='Shift_JIS'?>\n<a>\x82\xA0\xFF</a>")
        << invalid.arg(2).arg(5).arg("Shift_JIS");
    // A reference is no way around it: the parser would write a surrogate as bytes that are no
    // UTF-8 and cut the text at a null character. Where references are only text, they stay.
    const QString reference =
        QStringLiteral("Ошибка в XML-документе (строка %1, позиция %2): ссылка на символ, недопустимый в XML");
    // "С" is at column 4 and the allowed reference "&#x41;" takes 5 to 10, so the refused one
    // begins at 11. The position is that of its "&".
    QTest::newRow("reference to a surrogate")
        << QByteArray("<a>\n<b>С&#x41;&#xD800;</b></a>") << reference.arg(2).arg(11);
    QTest::newRow("reference to a null character") << QByteArray("<a b='x&#0;y'/>") << reference.arg(1).arg(8);
    // 31 is the last code before the space; below 32 XML allows only tab, line feed and carriage
    // return.
    QTest::newRow("reference to a control character") << QByteArray("<a>&#31;</a>") << reference.arg(1).arg(4);
    // 0x100000041 is 2^32 + 0x41, so 32 bits would keep just 0x41. The range has to be judged on
    // the full number.
    QTest::newRow("reference beyond U+10FFFF, the parser's number wrapping to 'A'")
        << QByteArray("<a>&#x100000041;</a>") << reference.arg(1).arg(4);
    // A capital letter and a sign after it ("Я»", "ЪЁ") make a valid UTF-8 sequence, but the
    // text around them does not: the document is windows-1251 as declared.
    QTest::newRow("windows-1251 that reads as utf-8 in places")
        << QByteArray("<?xml version='1.0' encoding='windows-1251'?>\n<a>\xD1\xCD\xD2 \xAB\xC7\xC0\xD0\xDF\xBB "
                      "\xCE\xC1\xDA\xA8\xCC</a>")
        << QString();
    // The references after the instruction are real ones at the edges of what is allowed: a tab, a
    // plain letter and U+10FFFF, the highest character.
    QTest::newRow("references in a comment, CDATA and an instruction are text")
        << QByteArray("<a><!-- &#0; --><![CDATA[&#xD800;]]><?p &#1;?>&#x9;&#65;&#x10FFFF;</a>") << QString();
}

void TestXMLLoad::unsupportedEncodingOrInvalidTextFails() {
    QFETCH(QByteArray, data);
    QFETCH(QString, message);
    // The loaded list is dropped, as only the failure matters. Line, column and wording are
    // compared in full.
    QCOMPARE(failureOf([&] { LoadListForRatingFromData(data); }), message);
}

void TestXMLLoad::documentLivesWhileAnyNodeIsHeld() {
    // Declared outside the block so that it outlasts the root and every interface taken on the way
    // down.
    IXMLtAddressName city;
    {
        const IXMLListForRating root = LoadListForRating(fixture("list_utf8.xml"));
        city = root.Objects().Parcels().Parcel(0).Location().Address().City();
    }
    // By now "city" is the only handle left, so reading the name works only if a node keeps its
    // whole document alive.
    QCOMPARE(city.Name(), QStringLiteral("Бор"));
}

// Runs the tests with a QCoreApplication and no GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestXMLLoad)
#include "tst_xmlload.moc"
