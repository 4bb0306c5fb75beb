#include "common/core/Cp1251.h"
#include "common/xml/ListForRatingReadAhead.h"
#include "common/xml/ListForRatingStream.h"

#include "XMLFailure.h"
#include "tests/fixtures/ThreadStarts.h"

#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A list with a building and three plots: nested members, lists of text
// items, a self-closing plot and Cyrillic text.
const char* const kList = R"(<ListForRating Version="04">
  <ListInfo DateForm="2024-01-15" GUID="6F9619FF-8B86-D011-B42D-00CF4FC964FF">
    <Region>52</Region>
    <ObjectsType><ObjectType>002001001000</ObjectType><ObjectType>002001002000</ObjectType></ObjectsType>
    <Categories><Category>003001000000</Category><Category>003002000000</Category></Categories>
    <Quantity>4</Quantity>
  </ListInfo>
  <Objects>
    <Buildings>
      <Building CadastralNumber="52:18:0060201:500" DateCreated="2011-05-06">
        <ObjectType>002001002000</ObjectType><Name>Жилой дом</Name><Area>84.2</Area>
        <Floors><Floors>2</Floors></Floors>
        <Location><KLADR>5201800000100</KLADR><City Name="Бор" Type="г"/></Location>
      </Building>
    </Buildings>
    <Parcels>
      <Parcel CadastralNumber="52:18:0060201:12" DateCreated="2009-03-04">
        <CadastralBlock>52:18:0060201</CadastralBlock>
        <Name>Сад «Ёлка»</Name>
        <InnerCadastralNumbers>
          <CadastralNumber>52:18:0060201:101</CadastralNumber>
          <CadastralNumber>52:18:0060201:102</CadastralNumber>
        </InnerCadastralNumbers>
        <Area><Area>1200,5</Area><Unit>055</Unit></Area>
        <Location><Address><KLADR>5201800000100</KLADR><City Name="Бор" Type="г"/><Note>у реки</Note></Address></Location>
        <Category>003001000000</Category>
        <Utilization Utilization="142001010000" ByDoc="ИЖС"/>
        <CadastralCost Value="350000.25" Unit="383"><DocDate>2013-11-20</DocDate></CadastralCost>
      </Parcel>
      <Parcel CadastralNumber="52:18:0060201:13"/>
      <Parcel CadastralNumber="52:18:0060201:14"><Name>третий</Name></Parcel>
    </Parcels>
  </Objects>
</ListForRating>
)";

QString listText(const char* declaration = R"(<?xml version="1.0" encoding="UTF-8"?>)") {
    return QString::fromUtf8(declaration) + u'\n' + QString::fromUtf8(kList);
}

QByteArray utf16le(const QString& text) {
    QByteArray bytes("\xFF\xFE");
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return bytes;
}

// Every element name prefixed, the prefix declared on the root.
QByteArray prefixed(QString text) {
    text.replace(QStringLiteral("</"), QStringLiteral("\x01"))
        .replace(QStringLiteral("<"), QStringLiteral("<n:"));
    text.replace(QStringLiteral("\x01"), QStringLiteral("</n:"))
        .replace(QStringLiteral("<n:?"), QStringLiteral("<?"));
    return text
        .replace(QStringLiteral("<n:ListForRating "),
                 QStringLiteral("<n:ListForRating xmlns:n=\"urn://x-list-for-rating/4\" "))
        .toUtf8();
}

// Markup a reader has to step over: doctype, comments, processing
// instructions, CDATA, '>' in attribute values, foreign lists and elements,
// a second list of a name already read.
QByteArray withMarkup() {
    QString text = listText();
    text.replace(QStringLiteral("<ListForRating "),
                 QStringLiteral("<!DOCTYPE ListForRating [ <!ELEMENT ListForRating ANY> <!-- ]> --> ]>\n"
                                "<?app note=\"<Objects>\"?><!-- <Objects><Buildings><Building/> -->\n"
                                "<ListForRating "));
    text.replace(QStringLiteral("<Parcels>"),
                 QStringLiteral("<Parcels><!-- <Parcel> --><Remark><Parcel/></Remark>"));
    text.replace(QStringLiteral("<Name>третий</Name>"),
                 QStringLiteral("<Name><![CDATA[a <b> & </Parcel>]]></Name><?pi </Parcel>?>"));
    text.replace(QStringLiteral("ByDoc=\"ИЖС\""), QStringLiteral("ByDoc=\"a > b </Parcel> '\""));
    // An end tag of an object's name in a comment, closing an element of that name inside, and one
    // that only begins with the name.
    text.replace(QStringLiteral("<Category>003001000000</Category>"),
                 QStringLiteral("<Category>003001000000</Category><!-- </Parcel> --><Remark><Parcel>inner</Parcel>"
                                "<ParcelPart>1</ParcelPart></Remark>"));
    // Blanks after an end tag's name, inside an object.
    text.replace(QStringLiteral("</Name>"), QStringLiteral("</Name \n>"));
    text.replace(
        QStringLiteral("</Objects>"),
        QStringLiteral("<Garages><Garage/></Garages><Parcels><Parcel CadastralNumber=\"x\"/></Parcels>"
                       "</Objects><Objects><Parcels><Parcel/></Parcels></Objects>"));
    return text.toUtf8();
}

// Namespaces declared on the way down: a default one on the container, a
// prefixed one on the list, one that a plot redeclares.
QByteArray withScopedNamespaces() {
    QString text = listText();
    text.replace(QStringLiteral("<Objects>"),
                 QStringLiteral("<Objects xmlns=\"urn://objects\" xmlns:m=\"urn://m\">"));
    text.replace(QStringLiteral("<Parcels>"), QStringLiteral("<m:Parcels xmlns:p='urn://p'>"));
    text.replace(QStringLiteral("</Parcels>"), QStringLiteral("</m:Parcels>"));
    text.replace(QStringLiteral("<Parcel CadastralNumber=\"52:18:0060201:13\"/>"),
                 QStringLiteral("<p:Parcel xmlns:m=\"urn://other\" CadastralNumber=\"52:18:0060201:13\"/>"));
    return text.toUtf8();
}

QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes) {
    static int serial = 0;
    const QString path = dir.filePath(QStringLiteral("list%1.xml").arg(++serial));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
    return path;
}

// Everything the model reads of a node: its class, its attributes, its text
// or its child elements, recursively.
void dumpInto(const TXMLNode& node, const QString& path, QStringList& out) {
    out << path + QStringLiteral(" : ") + QLatin1String(node.BoundType().name);
    for (const XMLTypeInfo* type = &node.BoundType(); type; type = type->base)
        for (const XMLMemberInfo& member : type->members)
            if (member.kind == XMLMemberKind::Attribute && node.HasAttribute(member.tag))
                out << path + u'@' + QLatin1String(member.tag) + u'=' + node.AttributeText(member.tag);
    const TXMLNodeList children = node.ChildNodes();
    if (children.Count() == 0) out << path + u'=' + node.Text();
    for (int i = 0; i < children.Count(); ++i)
        dumpInto(children[i], path + u'/' + children[i].LocalName() + u'[' + QString::number(i) + u']', out);
}

QStringList dump(const TXMLNode& node) {
    QStringList out;
    dumpInto(node, node.LocalName(), out);
    return out;
}

using Objects = std::vector<std::pair<QString, QStringList>>;

// The objects of a list as the whole-document model reads them.
Objects objectsOf(const IXMLListForRating& root) {
    Objects objects;
    const IXMLListForRating_Objects_Buildings buildings = root.Objects().Buildings();
    for (int i = 0; i < buildings.Count(); ++i)
        objects.emplace_back(QStringLiteral("Buildings"), dump(buildings.Building(i)));
    const IXMLListForRating_Objects_Parcels parcels = root.Objects().Parcels();
    for (int i = 0; i < parcels.Count(); ++i)
        objects.emplace_back(QStringLiteral("Parcels"), dump(parcels.Parcel(i)));
    return objects;
}

// What a stream, or a reader ahead of it, yields.
template <class Reader> Objects streamedObjects(Reader& stream) {
    Objects objects;
    ListForRatingObject object;
    while (stream.NextObject(object))
        objects.emplace_back(object.List, dump(object.Item));
    return objects;
}

QString streamFailure(const QString& path, qint64 chunkSize) {
    return failureOf([&] {
        ListForRatingStream stream(path, chunkSize);
        streamedObjects(stream);
    });
}

// The same through a reader ahead in its own thread: the failure comes after the objects before it.
QString readAheadFailure(const QString& path, qint64 chunkSize) {
    return failureOf([&] {
        ListForRatingReadAhead ahead(std::make_unique<ListForRatingStream>(path, chunkSize), 1);
        streamedObjects(ahead);
    });
}

// What a reader ahead that prepares the objects in threads of their own yields, up to a failure:
// each object's list with what preparing made of its element (its dump); the element itself is
// not handed over.
using PreparingAhead = ListForRatingReadAhead<QStringList>;
void readPrepared(const QString& path, qint64 chunkSize, Objects& objects, int threads = 1,
                  const ThreadStarter& start = {}) {
    PreparingAhead ahead(
        std::make_unique<ListForRatingStream>(path, chunkSize), 4,
        [](ListForRatingObject& object, QStringList& made) { made = dump(object.Item); },
        PreparingAhead::Stages::Two, threads, start);
    while (const auto next = ahead.Next()) {
        if (!next->object.Item.IsNull()) throw std::logic_error("an element handed over");
        objects.emplace_back(next->object.List, next->made);
    }
}

const qint64 kChunkSizes[] = {1, 7, 4096, ListForRatingStream::kDefaultChunkSize};

// A list of `plots` plots numbered from 0, one a line.
QByteArray numberedList(int plots) {
    QByteArray data = "<ListForRating><ListInfo><Region>52</Region></ListInfo><Objects><Parcels>\n";
    for (int i = 0; i < plots; ++i)
        data += "<Parcel CadastralNumber=\"52:18:0060201:" + QByteArray::number(i) +
                "\"><Name>Сад</Name></Parcel>\n";
    data += "</Parcels></Objects></ListForRating>\n";
    return data;
}

} // namespace

class TestXMLStream : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void yieldsWhatTheWholeDocumentHolds_data();
    void yieldsWhatTheWholeDocumentHolds();
    void headOnlyAndOtherDocuments_data();
    void headOnlyAndOtherDocuments();
    void malformedFileFailsAsTheWholeDocumentDoes_data();
    void malformedFileFailsAsTheWholeDocumentDoes();
    void listInfoAfterTheObjectsIsFound_data();
    void listInfoAfterTheObjectsIsFound();
    void externalEntityIsNeverFetched();
    void reportsProgressAndReadsAheadOnlyAChunk();
    void readAheadPreparesUntilStopped();
    void severalThreadsPrepareInDocumentOrder_data();
    void severalThreadsPrepareInDocumentOrder();
    void whatAPreparingThreadMadeIsFreedThere();
    void aThreadThatCannotStartStopsNothing_data();
    void aThreadThatCannotStartStopsNothing();

private:
    QTemporaryDir m_dir;
};

void TestXMLStream::yieldsWhatTheWholeDocumentHolds_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<qint64>("chunkSize");
    const QString text = listText();
    const QString cp1251 = listText(R"(<?xml version="1.0" encoding="windows-1251"?>)");
    const std::pair<const char*, QByteArray> variants[] = {
        {"utf-8", text.toUtf8()},
        {"utf-8 byte order mark", "\xEF\xBB\xBF" + text.toUtf8()},
        {"windows-1251", EncodeCp1251(cp1251)},
        {"utf-16", utf16le(listText(R"(<?xml version="1.0" encoding="UTF-16"?>)"))},
        {"prefixed", prefixed(text)},
        {"scoped namespaces", withScopedNamespaces()},
        {"markup", withMarkup()},
        {"one line, no declaration", QString::fromUtf8(kList).remove(u'\n').toUtf8()},
    };
    for (const auto& [name, data] : variants)
        for (const qint64 chunkSize : kChunkSizes)
            QTest::addRow("%s, chunk %lld", name, chunkSize) << data << chunkSize;
}

void TestXMLStream::yieldsWhatTheWholeDocumentHolds() {
    QFETCH(QByteArray, data);
    QFETCH(qint64, chunkSize);
    const QString path = writeFile(m_dir, data);
    const IXMLListForRating whole = LoadListForRating(path);
    QVERIFY(!whole.IsNull());
    const Objects expected = objectsOf(whole);
    QCOMPARE(expected.size(), size_t(4));

    ListForRatingStream stream(path, chunkSize);
    const IXMLListForRating head = stream.Head();
    QVERIFY(!head.IsNull());
    QCOMPARE(head.Version(), QStringLiteral("04"));
    QCOMPARE(head.ListInfo().Region(), QStringLiteral("52"));
    QCOMPARE(head.ListInfo().Quantity(), 4u);
    QCOMPARE(dump(head.ListInfo()), dump(whole.ListInfo()));
    // The lists are there, their objects are not.
    QVERIFY(head.Objects().Buildings().Exists());
    QCOMPARE(head.Objects().Buildings().Count(), 0);

    const Objects streamed = streamedObjects(stream);
    QCOMPARE(streamed, expected);
    QCOMPARE(stream.BytesRead(), stream.FileSize());
    ListForRatingReadAhead ahead(std::make_unique<ListForRatingStream>(path, chunkSize), 1);
    QCOMPARE(streamedObjects(ahead), expected);
    QCOMPARE(ahead.ObjectsRead(), qint64(expected.size()));
    Objects prepared;
    readPrepared(path, chunkSize, prepared);
    QCOMPARE(prepared, expected);
    // The typed interface of an object works on its own document.
    ListForRatingStream again(path, chunkSize);
    ListForRatingObject object;
    QVERIFY(again.NextObject(object) && again.NextObject(object));
    QCOMPARE(object.List, QLatin1String("Parcels"));
    const IXMLtParcel parcel = object.As<IXMLtParcel>();
    QCOMPARE(parcel.Location().Address().Note(), QStringLiteral("у реки"));
    QCOMPARE(parcel.Area().Area(), QStringLiteral("1200,5"));
    QVERIFY(object.As<IXMLtBuilding>().IsNull());
}

void TestXMLStream::headOnlyAndOtherDocuments_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("region"); // null: the document is no valuation list
    QTest::addColumn<bool>("hasParcels");
    QTest::newRow("no objects") << QByteArray("<ListForRating Version='04'><ListInfo><Region>52</Region>"
                                              "</ListInfo></ListForRating>")
                                << QStringLiteral("52") << false;
    QTest::newRow("empty lists") << QByteArray("<ListForRating><ListInfo><Region>77</Region></ListInfo>"
                                               "<Objects><Buildings></Buildings><Parcels/></Objects>"
                                               "</ListForRating><!-- end -->")
                                 << QStringLiteral("77") << true;
    QTest::newRow("empty root") << QByteArray("<?xml version='1.0'?><ListForRating/>") << QString("")
                                << false;
    QTest::newRow("other root") << QByteArray("<LandValuation><ListForRating/></LandValuation>") << QString()
                                << false;
}

void TestXMLStream::headOnlyAndOtherDocuments() {
    QFETCH(QByteArray, data);
    QFETCH(QString, region);
    QFETCH(bool, hasParcels);
    const QString path = writeFile(m_dir, data);
    for (const qint64 chunkSize : {qint64(3), ListForRatingStream::kDefaultChunkSize}) {
        ListForRatingStream stream(path, chunkSize);
        QCOMPARE(stream.Head().IsNull(), region.isNull());
        if (!region.isNull()) {
            QCOMPARE(stream.Head().ListInfo().Region(), region);
            QCOMPARE(stream.Head().Objects().Parcels().Exists(), hasParcels);
        }
        ListForRatingObject object;
        QVERIFY(!stream.NextObject(object));
        QVERIFY(!stream.NextObject(object));
    }
}

void TestXMLStream::malformedFileFailsAsTheWholeDocumentDoes_data() {
    QTest::addColumn<QByteArray>("data");
    const QByteArray head = "<ListForRating>\n<ListInfo><Region>52</Region></ListInfo>\n<Objects><Parcels>\n";
    QTest::newRow("mismatch in an object")
        << head + "<Parcel><Name>Сад</Nmae></Parcel></Parcels></Objects></ListForRating>";
    // End tags whose names begin as the open element's does.
    QTest::newRow("end tag shorter than the name")
        << head + "<Parcel><Name>Сад</Nam></Parcel></Parcels></Objects></ListForRating>";
    QTest::newRow("end tag longer than the name")
        << head + "<Parcel><Name>Сад</Names ></Parcel></Parcels></Objects></ListForRating>";
    QTest::newRow("bad attribute in an object") << head + "<Parcel A=1/></Parcels></Objects></ListForRating>";
    QTest::newRow("bad markup in an object")
        << head + "<Parcel><!x></Parcel></Parcels></Objects></ListForRating>";
    QTest::newRow("mismatch in the head")
        << QByteArray("<ListForRating><ListInfo><Region>52</Regoin></ListInfo>"
                      "<Objects><Parcels><Parcel/></Parcels></Objects>"
                      "</ListForRating>");
    QTest::newRow("mismatch between objects") << head + "<Parcel/></Buildings></Objects></ListForRating>";
    QTest::newRow("unclosed root") << head + "<Parcel/></Parcels></Objects>\n";
    QTest::newRow("cut inside an object") << head + "<Parcel><Name>Сад</Name>";
    QTest::newRow("cut inside a tag") << head + "<Parcel><Name a=\"1";
    QTest::newRow("cut inside a comment") << head + "<Parcel/><!-- the end";
    QTest::newRow("no root") << QByteArray("<?xml version='1.0'?>\n<!-- nothing -->\n");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("windows-1251 column") << QByteArray(
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<ListForRating><Objects><Parcels>"
        "<Parcel>\xC0\xC1</Parcel>\n<Parcel>\xC0\xC1</Parcl></Parcels></Objects></ListForRating>");
    QTest::newRow("unsupported encoding")
        << QByteArray("<?xml version='1.0' encoding='x-no-such'?><ListForRating/>");
    // Text not valid in the encoding, also where a character is split between two pieces read.
    QTest::newRow("invalid utf-8 in an object")
        << head + "<Parcel><Name>Сад</Name></Parcel>\n<Parcel><Name>С\xD0\xFFд</Name></Parcel></Parcels></"
                  "Objects></ListForRating>";
    QTest::newRow("utf-8 cut at the end") << head + "<Parcel/></Parcels></Objects></ListForRating>\n\xE2\x82";
    QTest::newRow("invalid utf-8 in the head")
        << QByteArray("<ListForRating><ListInfo><Region>5\x82</Region></ListInfo><Objects><Parcels><Parcel/>"
                      "</Parcels></Objects></ListForRating>");
    QTest::newRow("byte shift_jis cannot read") << QByteArray(
        "<?xml version='1.0' encoding='Shift_JIS'?>\n<ListForRating><Objects><Parcels>"
        "<Parcel>\x82\xA0</Parcel>\n<Parcel>\x82\xA0\xFF</Parcel></Parcels></Objects></ListForRating>");
    // A reference to a character that XML does not allow, in an object, an attribute and the head.
    QTest::newRow("reference to a surrogate in an object")
        << head + "<Parcel><Name>&#x41;</Name></Parcel>\n<Parcel><Name>С&#xD800;д</Name></Parcel></Parcels>"
                  "</Objects></ListForRating>";
    QTest::newRow("reference to a null character in an attribute")
        << head + "<Parcel A='&#0;'/></Parcels></Objects></ListForRating>";
    // A byte XML forbids, wherever it stands, refuses the file at its place: no object is left out.
    const QByteArray plots = "<Parcel CadastralNumber='1'/>\n<Parcel\x01 CadastralNumber='2'/>\n"
                             "<Parcel CadastralNumber='3'/>\n";
    QTest::newRow("control byte in a tag") << head + plots + "</Parcels></Objects></ListForRating>";
    QTest::newRow("null bytes between objects")
        << head + "<Parcel/>" + QByteArray(4096, '\0') + "<Parcel/></Parcels></Objects></ListForRating>";
    QTest::newRow("null byte in the doctype")
        << QByteArray("<!DOCTYPE ListForRating [ <!ELEMENT ListForRating ANY> ") + '\0' + " ]>\n" + head +
               "<Parcel/></Parcels></Objects></ListForRating>";
    QTest::newRow("character U+FFFF in the head")
        << QByteArray("<ListForRating><ListInfo><Region>5\xEF\xBF\xBF</Region></ListInfo><Objects><Parcels>"
                      "<Parcel/></Parcels></Objects></ListForRating>");
    QTest::newRow("control byte in windows-1251") << QByteArray(
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<ListForRating><Objects><Parcels>"
        "<Parcel>\xC0\xC1</Parcel>\n<Parcel>\xC0\x02</Parcel></Parcels></Objects></ListForRating>");
    // With two faults, the first is named, whichever kinds they are.
    QTest::newRow("mismatch, then a control byte")
        << head + "<Parcel><Name>Сад</Nmae></Parcel>\n<Parcel\x01/></Parcels></Objects></ListForRating>";
    QTest::newRow("mismatch, then a reference to a control character")
        << head + "<Parcel><Name>Сад</Nmae></Parcel>\n<Parcel A='&#1;'/></Parcels></Objects></ListForRating>";
    QTest::newRow("mismatch, then invalid utf-8")
        << head + "<Parcel/><Parcel><Name>Сад</Nmae></Parcel>\n<Parcel>\xFF</Parcel></Parcels></Objects>"
                  "</ListForRating>";
    QTest::newRow("bad attribute in the object a control byte cuts")
        << head + "<Parcel A=1><Name>С\x01д</Name></Parcel></Parcels></Objects></ListForRating>";
    QTest::newRow("bad attribute in the head a control byte cuts")
        << QByteArray("<ListForRating><ListInfo A=1><Region>5\x01</Region></ListInfo><Objects><Parcels>"
                      "<Parcel/></Parcels></Objects></ListForRating>");
    QTest::newRow("control byte in a tag the head copies")
        << QByteArray("<ListForRating><ListInfo><Region A='1'\x01>5</Region></ListInfo><Objects><Parcels>"
                      "<Parcel/></Parcels></Objects></ListForRating>");
    // windows-1251 declared over a body in UTF-8 is refused at its first Cyrillic letter, after
    // the faults of the document itself.
    const QByteArray utf8Under1251 =
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n" + head + "<Parcel/>\n<Parcel><Name>Сад</Name>";
    QTest::newRow("utf-8 under windows-1251")
        << utf8Under1251 + "</Parcel></Parcels></Objects></ListForRating>";
    QTest::newRow("utf-8 under iso-8859-1") << QByteArray(
        "<?xml version='1.0' encoding='ISO-8859-1'?>\n<ListForRating><Objects><Parcels><Parcel><Name>"
        "Ёлка</Name></Parcel></Parcels></Objects></ListForRating>");
    QTest::newRow("utf-8 under windows-1251, no Cyrillic letter")
        << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n" + head +
               "<Parcel><Name>Café – №1</Name></Parcel></Parcels></Objects></ListForRating>";
    QTest::newRow("utf-8 under windows-1251, then a mismatch")
        << utf8Under1251 + "</Parcel></Parcels></Objects></ListForRating></x>";
    QTest::newRow("reference to a control character in the head")
        << QByteArray("<ListForRating xmlns:a='urn:a'><ListInfo><Region>5&#1;</Region></ListInfo><Objects>"
                      "<Parcels><Parcel/></Parcels></Objects></ListForRating>");
}

void TestXMLStream::malformedFileFailsAsTheWholeDocumentDoes() {
    QFETCH(QByteArray, data);
    const QString path = writeFile(m_dir, data);
    const QString expected = failureOf([&] { LoadListForRating(path); });
    QVERIFY(!expected.isEmpty());
    for (const qint64 chunkSize : {qint64(1), qint64(5), ListForRatingStream::kDefaultChunkSize}) {
        QCOMPARE(streamFailure(path, chunkSize), expected);
        QCOMPARE(readAheadFailure(path, chunkSize), expected);
        // Prepared in a thread of their own, the objects before the fault come first.
        Objects streamed;
        Objects prepared;
        failureOf([&] {
            ListForRatingStream stream(path, chunkSize);
            for (ListForRatingObject object; stream.NextObject(object);)
                streamed.emplace_back(object.List, dump(object.Item));
        });
        QCOMPARE(failureOf([&] { readPrepared(path, chunkSize, prepared); }), expected);
        QCOMPARE(prepared, streamed);
    }

    const QString missing = m_dir.filePath(QStringLiteral("no-such-list.xml"));
    QVERIFY(
        streamFailure(missing, 16).startsWith(QStringLiteral("Не удалось открыть файл \"%1\"").arg(missing)));
}

// A "ListInfo" of the root after the objects is missing from the head, and found by reading on;
// one inside an object or another element, or before the objects, is not such a one. A fault
// of the document on the way is named as when its objects are read.
void TestXMLStream::listInfoAfterTheObjectsIsFound_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("inHead");
    QTest::addColumn<bool>("follows");
    const QByteArray objects = "<Objects><Parcels><Parcel CadastralNumber='1'><ListInfo/></Parcel>"
                               "<Parcel/></Parcels></Objects>";
    const QByteArray listInfo = "<ListInfo><Region>52</Region></ListInfo>";
    QTest::newRow("after the objects") << "<ListForRating>" + objects + "<!-- x -->" + listInfo + "</ListForRating>"
                                       << false << true;
    QTest::newRow("prefixed, after the objects")
        << "<n:ListForRating xmlns:n='urn:n'>" + objects + "<n:ListInfo/></n:ListForRating>" << false << true;
    QTest::newRow("none") << "<ListForRating>" + objects + "<Other>" + listInfo + "</Other></ListForRating>"
                          << false << false;
    QTest::newRow("before the objects") << "<ListForRating>" + listInfo + objects + "</ListForRating>" << true
                                        << false;
    QTest::newRow("after an Objects without objects")
        << "<ListForRating><Objects><Parcels/></Objects>" + listInfo + "</ListForRating>" << true << false;
    QTest::newRow("faulty object before it")
        << "<ListForRating><Objects><Parcels><Parcel/><Parcel A=1/></Parcels></Objects>" + listInfo +
               "</ListForRating>"
        << false << false;
}

void TestXMLStream::listInfoAfterTheObjectsIsFound() {
    QFETCH(QByteArray, data);
    QFETCH(bool, inHead);
    QFETCH(bool, follows);
    const QString path = writeFile(m_dir, data);
    const QString fault = failureOf([&] { LoadListForRating(path); });
    for (const qint64 chunkSize : {qint64(1), ListForRatingStream::kDefaultChunkSize}) {
        ListForRatingStream stream(path, chunkSize);
        QCOMPARE(stream.Head().ListInfo().Exists(), inHead);
        if (!fault.isEmpty()) {
            QCOMPARE(failureOf([&] { stream.ListInfoFollowsObjects(); }), fault);
            continue;
        }
        QCOMPARE(stream.ListInfoFollowsObjects(), follows);
        QCOMPARE(stream.BytesRead(), stream.FileSize());
        ListForRatingObject object;
        QVERIFY(!stream.NextObject(object));
    }
}

void TestXMLStream::externalEntityIsNeverFetched() {
    QFile secret(m_dir.filePath(QStringLiteral("secret.txt")));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("SECRET");
    secret.close();
    const QByteArray data = "<?xml version=\"1.0\"?>\n<!DOCTYPE ListForRating [\n"
                            "  <!ENTITY xxe SYSTEM \"file://" +
                            secret.fileName().toUtf8() +
                            "\">\n]>\n"
                            "<ListForRating><ListInfo><Region>&xxe;</Region></ListInfo>"
                            "<Objects><Parcels><Parcel><Name>&xxe;</Name></Parcel></Parcels></Objects>"
                            "</ListForRating>";
    const QString path = writeFile(m_dir, data);
    // The whole-file reader and the stream alike.
    const IXMLListForRating whole = LoadListForRating(path);
    QVERIFY(!whole.ListInfo().Region().contains(QStringLiteral("SECRET")));
    QVERIFY(!whole.Objects().Parcels().Parcel(0).Name().contains(QStringLiteral("SECRET")));
    ListForRatingStream stream(path, 8);
    QCOMPARE(stream.Head().ListInfo().Region(), whole.ListInfo().Region());
    ListForRatingObject object;
    QVERIFY(stream.NextObject(object));
    QVERIFY(!object.As<IXMLtParcel>().Name().contains(QStringLiteral("SECRET")));
}

void TestXMLStream::reportsProgressAndReadsAheadOnlyAChunk() {
    const QByteArray data = numberedList(2000);
    const QString path = writeFile(m_dir, data);

    const qint64 chunkSize = 4096;
    ListForRatingStream stream(path, chunkSize);
    QCOMPARE(stream.FileSize(), qint64(data.size()));
    QVERIFY(stream.BytesRead() > 0 && stream.BytesRead() <= chunkSize);
    ListForRatingObject object;
    qint64 last = stream.BytesRead();
    for (int i = 0; stream.NextObject(object); ++i) {
        QCOMPARE(object.As<IXMLtParcel>().CadastralNumber(), QStringLiteral("52:18:0060201:%1").arg(i));
        // Never more than a chunk beyond the object just read.
        const qint64 objectEnd =
            data.indexOf("</Parcel>", data.indexOf("0060201:" + QByteArray::number(i) + '"'));
        QVERIFY(stream.BytesRead() >= last && stream.BytesRead() <= objectEnd + chunkSize + 16);
        last = stream.BytesRead();
    }
    QCOMPARE(stream.BytesRead(), stream.FileSize());
}

// What the reading thread makes of each object comes with it, and the element it cleared is gone;
// once the caller stops the preparing (a cancelled import only counts the rest), the thread makes
// nothing more of the objects beyond those already waiting, and still yields every object.
void TestXMLStream::readAheadPreparesUntilStopped() {
    const int plots = 2000;
    const QString path = writeFile(m_dir, numberedList(plots));
    std::atomic<int> prepared{0};
    ListForRatingReadAhead<QString> ahead(std::make_unique<ListForRatingStream>(path), 1,
                                          [&prepared](ListForRatingObject& object, QString& number) {
                                              number = object.As<IXMLtParcel>().CadastralNumber();
                                              object.Item = TXMLNode();
                                              ++prepared;
                                          });
    ListForRatingObject object;
    QString number;
    for (int i = 0; i < 10; ++i) {
        QVERIFY(ahead.NextObject(object, number));
        QCOMPARE(number, QStringLiteral("52:18:0060201:%1").arg(i));
        QVERIFY(object.Item.IsNull());
    }
    ahead.StopPreparing();
    int read = 10;
    int madeAfterStop = 0;
    for (; ahead.NextObject(object, number); ++read) {
        const QString expected = QStringLiteral("52:18:0060201:%1").arg(read);
        if (!number.isEmpty()) {
            QCOMPARE(number, expected);
            QCOMPARE(madeAfterStop++, read - 10); // only before the first object not made
        } else {
            QCOMPARE(object.As<IXMLtParcel>().CadastralNumber(), expected);
        }
    }
    QCOMPARE(read, plots);
    // The batch taken, the one batch waiting and the one being filled.
    const int window = 3 * int(ListForRatingReadAhead<QString>::kBatch);
    QVERIFY2(prepared <= 10 + window && madeAfterStop == prepared - 10, qPrintable(QString::number(prepared)));
}

// Several preparing threads take the parsed objects a batch each in turn: the caller still gets
// every object in document order, and a fault of the document after the objects before it, at a
// batch's end or inside one.
void TestXMLStream::severalThreadsPrepareInDocumentOrder_data() {
    QTest::addColumn<int>("plots");
    QTest::addColumn<bool>("malformed");
    const int batch = int(PreparingAhead::kBatch);
    for (const int plots : {0, 5, 3 * batch, 3 * batch + 5, 1000})
        for (const bool malformed : {false, true})
            QTest::addRow("%d plots%s", plots, malformed ? ", then a fault" : "") << plots << malformed;
}

void TestXMLStream::severalThreadsPrepareInDocumentOrder() {
    QFETCH(int, plots);
    QFETCH(bool, malformed);
    QByteArray data = numberedList(plots);
    if (malformed) data.replace("</Parcels>", "<Parcel></Parcels>");
    const QString path = writeFile(m_dir, data);
    Objects streamed;
    const QString failure = streamFailure(path, ListForRatingStream::kDefaultChunkSize);
    QCOMPARE(failure.isEmpty(), !malformed);
    failureOf([&] {
        ListForRatingStream stream(path);
        for (ListForRatingObject object; stream.NextObject(object);)
            streamed.emplace_back(object.List, dump(object.Item));
    });
    QCOMPARE(int(streamed.size()), plots);
    for (const int threads : {2, 3}) {
        Objects prepared;
        QCOMPARE(failureOf([&] { readPrepared(path, ListForRatingStream::kDefaultChunkSize, prepared, threads); }),
                 failure);
        QCOMPARE(prepared, streamed);
    }
}

// What each preparing thread made is freed in that thread, as the caller moves on, and not in the
// caller's thread; the caller takes it where it waits.
void TestXMLStream::whatAPreparingThreadMadeIsFreedThere() {
    const int plots = 5000;
    constexpr int kThreads = 3;
    constexpr int kDepth = 9;
    const QString path = writeFile(m_dir, numberedList(plots));
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> freedByCaller{0};
    std::atomic<int> freed{0};
    struct Made {
        QString number;
        std::shared_ptr<void> block; // notes the thread that frees it
    };
    {
        using Ahead = ListForRatingReadAhead<Made>;
        Ahead ahead(
            std::make_unique<ListForRatingStream>(path), kDepth,
            [&](ListForRatingObject& object, Made& made) {
                made.number = object.As<IXMLtParcel>().CadastralNumber();
                made.block = std::shared_ptr<void>(nullptr, [&](void*) {
                    ++freed;
                    if (std::this_thread::get_id() == caller) ++freedByCaller;
                });
            },
            Ahead::Stages::Two, kThreads);
        int read = 0;
        for (; const Ahead::Item* item = ahead.Next(); ++read)
            QCOMPARE(item->made.number, QStringLiteral("52:18:0060201:%1").arg(read));
        QCOMPARE(read, plots);
        QCOMPARE(freedByCaller.load(), 0);
    }
    QCOMPARE(freed.load(), plots);
    // Only the batches that were waiting, taken or given back by each thread's end are freed with
    // the reader (as ReadAhead frees them).
    const int tail = kThreads * (kDepth / kThreads + 2) * int(ListForRatingReadAhead<Made>::kBatch);
    QVERIFY2(freedByCaller <= tail, qPrintable(QString::number(freedByCaller)));
}

// Reading threads that cannot start: every one is tried, and those that started read every object
// in document order; the caller's thread does the work of those that did not where none did (the
// parsing thread's, or every preparing one's).
void TestXMLStream::aThreadThatCannotStartStopsNothing_data() {
    QTest::addColumn<int>("threads");
    QTest::addColumn<QList<int>>("failing"); // the starts that fail: the parsing thread's first
    QTest::newRow("the parsing thread") << 3 << QList<int>{1};
    QTest::newRow("the first of three preparing threads") << 3 << QList<int>{2};
    QTest::newRow("the second of three") << 3 << QList<int>{3};
    QTest::newRow("the third of three") << 3 << QList<int>{4};
    QTest::newRow("the second of two") << 2 << QList<int>{3};
    QTest::newRow("the first and the third of three") << 3 << QList<int>{2, 4};
    QTest::newRow("every preparing thread") << 3 << QList<int>{2, 3, 4};
    QTest::newRow("every thread") << 3 << QList<int>{1, 2, 3, 4};
}

void TestXMLStream::aThreadThatCannotStartStopsNothing() {
    QFETCH(int, threads);
    QFETCH(QList<int>, failing);
    const QString path = writeFile(m_dir, numberedList(2000));
    Objects streamed;
    {
        ListForRatingStream stream(path);
        for (ListForRatingObject object; stream.NextObject(object);)
            streamed.emplace_back(object.List, dump(object.Item));
    }
    Objects prepared;
    const ThreadStarts starts(std::vector<int>(failing.begin(), failing.end()));
    readPrepared(path, ListForRatingStream::kDefaultChunkSize, prepared, threads, starts.Starter());
    QCOMPARE(starts.Asked(), 1 + threads);
    QCOMPARE(prepared, streamed);
}

QTEST_GUILESS_MAIN(TestXMLStream)
#include "tst_xmlstream.moc"
