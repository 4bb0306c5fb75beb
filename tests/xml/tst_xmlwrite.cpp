// The documents that are only written: the exact bytes of their text, the length they keep of
// it, the generated models' members, and the part files.

#include "common/core/FileWriteError.h"
#include "common/xml/Cadastral_Cost_Dictionary.h"
#include "common/xml/STD_Cadastral_Cost2.h"
#include "common/xml/XMLDocument.h"
#include "common/xml/XMLError.h"
#include "common/xml/XMLPartFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace STD_Cadastral_Cost2;
using namespace Cadastral_Cost_Dictionary;

namespace {

// The text with its line breaks shown as "|", and the kept length checked against it.
QByteArray Lines(const TXMLWriteNode& root) {
    // Any node can be passed, since the text and length are taken from the whole document it
    // belongs to, not from that node.
    const QByteArray text = root.Document()->Text();
    // A mismatch is only logged here; the caller's byte comparison decides whether the test
    // passes.
    if (text.size() != root.Document()->Length())
        qWarning("length %lld, text %lld", root.Document()->Length(), qint64(text.size()));
    // replace() edits in place, so it works on a copy of the const text. Line breaks inside
    // attribute values are written as &#13;&#10;, so a "|" here comes from the layout between
    // tags.
    return QByteArray(text).replace("\r\n", "|");
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a _data twin once per row. Every test
// builds its own documents, so none depends on the order they run in.
class TestXMLWrite : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void landValuationMembersAppearInTheOrderTheyAreMade() {
        const auto empty = NewLandValuation();
        QCOMPARE(Lines(empty), QByteArray("<LandValuation/>"));

        const auto doc = NewLandValuation();
        // The chain creates Package and Federal on the way. Package is therefore made before
        // eDocument and is written before it.
        doc.Package().Federal().SetCadastralNumber(u"00");
        const auto header = doc.eDocument();
        header.SetCodeType(u"004");
        QCOMPARE(doc.eDocument().Sender().Kod(), QString()); // a read creates the child, not the value
        doc.eDocument().Recipient().SetName(QString());      // an empty text is still an attribute
        const auto regions = doc.Package().Federal().Cadastral_Regions();
        regions.Add().SetCadastralNumber(u"76");
        // Insert(0) puts the new item before the existing one, while Add goes to the end: 76, then
        // 50 before it, then 77 gives 50, 76, 77.
        regions.Insert(0).SetCadastralNumber(u"50");
        regions.Add().SetCadastralNumber(u"77");
        QCOMPARE(regions.Count(), 3);
        QCOMPARE(regions.Items(1).CadastralNumber(), QStringLiteral("76"));
        // Items(0) is the region numbered 50, so the whole district and parcel chain must appear
        // inside that region and leave the other two self-closed.
        const auto block = regions.Items(0).Cadastral_Districts().Add().Cadastral_Blocks().Add();
        const auto parcel = block.Parcels().Add();
        parcel.ChildNode("Ground_Payments").ChildNode("CadastralCost").SetAttribute("Value", u"1.00");
        // The attribute is set after the parcel already has children, yet it must still land in
        // the parcel's start tag.
        parcel.SetAttribute("CadastralNumber", u"50:01:1:1");
        QCOMPARE(Lines(doc), QByteArray("<LandValuation>|<Package>|<Federal CadastralNumber=\"00\">|<Cadastral_Regions>|"
                                        "<Cadastral_Region CadastralNumber=\"50\">|<Cadastral_Districts>|"
                                        "<Cadastral_District>|<Cadastral_Blocks>|<Cadastral_Block>|<Parcels>|"
                                        "<Parcel CadastralNumber=\"50:01:1:1\">|<Ground_Payments>|"
                                        "<CadastralCost Value=\"1.00\"/>|</Ground_Payments>|</Parcel>|</Parcels>|"
                                        "</Cadastral_Block>|</Cadastral_Blocks>|</Cadastral_District>|"
                                        "</Cadastral_Districts>|</Cadastral_Region>|"
                                        "<Cadastral_Region CadastralNumber=\"76\"/>|"
                                        "<Cadastral_Region CadastralNumber=\"77\"/>|</Cadastral_Regions>|</Federal>|"
                                        "</Package>|<eDocument CodeType=\"004\">|<Sender/>|<Recipient Name=\"\"/>|"
                                        "</eDocument>|</LandValuation>"));
        QCOMPARE(doc.Document()->Length(), doc.Document()->Text().size());
        // With three items the valid indexes are 0 to 2. An index equal to the count throws,
        // unlike member reads, which create what is absent.
        QVERIFY_THROWS_EXCEPTION(EXMLDocError, regions.Items(3));
    }

    void attributeTextsAreEscapedAndEncoded_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("ascii") << QStringLiteral("12.50") << QByteArray("12.50");
        // The expected bytes are windows-1251: A8 and E6 for the two letters, 88 for the euro
        // sign. One byte per character also means the kept length must count encoded bytes, not
        // UTF-8 ones.
        QTest::newRow("Cyrillic and the euro sign") << QStringLiteral("Ёж €") << QByteArray("\xA8\xE6 \x88");
        // The apostrophe stays as it is because values are enclosed in double quotes.
        QTest::newRow("markup") << QStringLiteral("a&b<c>\"d'") << QByteArray("a&amp;b&lt;c&gt;&quot;d'");
        // Written raw, these characters would be turned into spaces by a parser's attribute
        // normalisation; character references survive it.
        QTest::newRow("line and tab") << QStringLiteral("a\r\nb\tc") << QByteArray("a&#13;&#10;b&#9;c");
        // Characters the code page lacks become decimal references. The emoji is two UTF-16 units
        // but must give one reference, U+1F600 = 128512, not one per surrogate.
        QTest::newRow("outside the code page") << QStringLiteral("ü 😀") << QByteArray("&#252; &#128512;");
        // XML 1.0 forbids U+0001 even as a reference, so U+FFFD (65533) takes its place. The
        // literal is split so that "b" is not read as another hex digit of the escape.
        QTest::newRow("no XML character") << QStringLiteral("a\x01" "b") << QByteArray("a&#65533;b");
    }
    void attributeTextsAreEscapedAndEncoded() {
        QFETCH(QString, value);
        QFETCH(QByteArray, written);
        const auto doc = NewLandValuation();
        doc.eDocument().SetN_doc(value);
        QCOMPARE(Lines(doc), "<LandValuation>|<eDocument N_doc=\"" + written + "\"/>|</LandValuation>");
        // What is read back is what was written, but for what XML cannot carry.
        if (QTest::currentDataTag() != QByteArray("no XML character")) QCOMPARE(doc.eDocument().N_doc(), value);
        // Setting it again keeps its place and the length right.
        doc.eDocument().SetN_doc(u"x");
        QCOMPARE(Lines(doc), QByteArray("<LandValuation>|<eDocument N_doc=\"x\"/>|</LandValuation>"));
    }

    void dictionarySectionsKeepTheirShapes() {
        QCOMPARE(Lines(NewCadastral_Cost_Dictionary()), QByteArray("<Cadastral_Cost_Dictionary/>"));
        const auto doc = NewCadastral_Cost_Dictionary();
        // Asking for the section is enough to create it. It is filled last but keeps its first
        // place in Package.
        const auto oks = doc.Package().OKS();
        QCOMPARE(Lines(doc), QByteArray("<Cadastral_Cost_Dictionary>|<Package>|<OKS/>|</Package>|"
                                        "</Cadastral_Cost_Dictionary>"));

        // SOD: three member lists over one element, each counting only its own tag.
        const auto sod = doc.Package().SOD_Earth();
        sod.RegionRF().Add().SetType(u"1");
        sod.SOD().Add().SetName(u"СНТ");
        sod.RegionRF().Add().SetType(u"2");
        // The District list is still empty, so Insert(0) has no item to go before and the element
        // lands after all present children.
        sod.District().Insert(0).SetType(u"d");
        QCOMPARE(sod.RegionRF().Count(), 2);
        QCOMPARE(sod.District().Count(), 1);
        QCOMPARE(sod.SOD().Count(), 1);
        QCOMPARE(sod.RegionRF().Items(1).Type(), QStringLiteral("2"));
        // The children were RegionRF, SOD, RegionRF, District. Index 1 counts SOD items only, so
        // the new one becomes child 2, not the last child.
        sod.SOD().Insert(1).SetName(u"after"); // at the end of the list: right after its last item
        QCOMPARE(sod.ChildCount(), 5);
        QCOMPARE(sod.ChildAt(2).Attribute("Name"), QStringLiteral("after"));

        // Collections of groups; a region that is single; min values where the section has them.
        const auto settlement = doc.Package().Settlement_Earth();
        const auto block = settlement.Cadastral_Block().Add();
        block.SetCadastral_Number(u"76:01:0101001");
        // A block is both an item of its section's list and itself a list, so Add on it makes a
        // Group.
        block.Add().SetCode_Group(u"b");
        block.Insert(0).SetCode_Group(u"a");
        QCOMPARE(block.Items(0).Code_Group(), QStringLiteral("a"));
        settlement.RegionRF().SetCode_KLADR(u"76");
        // RegionRF is a single element here, so repeated calls reach the same one, and Count gives
        // its groups, not regions.
        settlement.RegionRF().Add().SetValue_Average(u"0");
        QCOMPARE(settlement.RegionRF().Count(), 1);
        // The first Add makes the District, the second a Group inside it.
        doc.Package().Agricultural_Earth().District().Add().Add().SetValue_Min(u"1.5");

        // OKS: realty lists beside districts, single constructions.
        const auto region = oks.RegionRF().Add();
        region.Realty().Add();
        region.District().Add().SetCode_KLADR(u"76001");
        region.District().Add();
        const auto realty = region.Realty().Add();
        QCOMPARE(region.Realty().Count(), 2);
        QCOMPARE(region.District().Count(), 2);
        // Realty and District share one parent in creation order: Realty, District, District,
        // Realty. Child 3 is thus the second Realty.
        QCOMPARE(region.ChildAt(3).NodeName(), QStringLiteral("Realty"));
        realty.Construction().SetValue_Min(u"1");
        realty.Construction().SetValue_Max(u"2");
        // Both Construction calls must reach one element, which carries the two values.
        QCOMPARE(realty.ChildCount(), 1);
        oks.OKS().Add().SetCadastral_Number(u"76:01:1:1");
        QCOMPARE(Lines(doc),
                 QByteArray("<Cadastral_Cost_Dictionary>|<Package>|<OKS>|<RegionRF>|<Realty/>|"
                            "<District Code_KLADR=\"76001\"/>|<District/>|<Realty>|"
                            "<Construction Value_Min=\"1\" Value_Max=\"2\"/>|</Realty>|</RegionRF>|"
                            "<OKS Cadastral_Number=\"76:01:1:1\"/>|</OKS>|<SOD_Earth>|<RegionRF Type=\"1\"/>|"
                            "<SOD Name=\"\xD1\xCD\xD2\"/>|<SOD Name=\"after\"/>|<RegionRF Type=\"2\"/>|"
                            "<District Type=\"d\"/>|</SOD_Earth>|<Settlement_Earth>|"
                            "<Cadastral_Block Cadastral_Number=\"76:01:0101001\">|<Group Code_Group=\"a\"/>|"
                            "<Group Code_Group=\"b\"/>|</Cadastral_Block>|<RegionRF Code_KLADR=\"76\">|"
                            "<Group Value_Average=\"0\"/>|</RegionRF>|</Settlement_Earth>|<Agricultural_Earth>|"
                            "<District>|<Group Value_Min=\"1.5\"/>|</District>|</Agricultural_Earth>|</Package>|"
                            "</Cadastral_Cost_Dictionary>"));
    }

    void partFilesAreDeclaredAndReadBack() {
        QTemporaryDir dir;
        const auto doc = NewLandValuation();
        doc.eDocument().Sender().SetName(u"Управление ü");
        XMLPartFiles files({dir.path(), QStringLiteral("COST_"), QStringLiteral("76"), QStringLiteral("_x"), true});
        // The slash is dropped from the region, so "5/0" names the file with 50.
        QCOMPARE(files.Write(*doc.Document(), QStringLiteral("5/0")), dir.filePath(QStringLiteral("COST_50_x_0001.xml")));
        QCOMPARE(files.Write(*doc.Document(), QString(), QStringLiteral("_2024-01-01")),
                 dir.filePath(QStringLiteral("COST_76_x_0001_2024-01-01.xml")));
        // Numbers run per region: this is the second part for 50, although 76 was written in
        // between. An empty region had fallen back to 76.
        QCOMPARE(files.Write(*doc.Document(), QStringLiteral("50")), dir.filePath(QStringLiteral("COST_50_x_0002.xml")));
        QFile file(files.Written().first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The XML declaration belongs to the file only; the document's own text starts at the root
        // element.
        QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<LandValuation>"));
        const auto parsed = LoadXMLDocument(file.fileName());
        // The path is root, eDocument, Sender. The parser hands out UTF-8, so both the code page
        // letters and the ü written as a reference must come back.
        QCOMPARE(QString::fromUtf8(parsed->document.document_element().first_child().first_child().attribute("Name").value()),
                 QStringLiteral("Управление ü"));
        // The slash in this added text leads into a folder that does not exist, so opening fails
        // and must be reported by an exception.
        QVERIFY_THROWS_EXCEPTION(FileWriteError, files.Write(*doc.Document(), QString(), QStringLiteral("/no/such")));
    }

    void chosenFileNamesTheParts_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("perRegion");
        QTest::addColumn<QString>("first");
        QTest::newRow("proposed") << "COST_S_R_76_01022024.xml" << false << "COST_S_R_76_01022024_0001.xml";
        // The part number is cut off and the region 76 is replaced by the one asked for, 50.
        QTest::newRow("proposed, by region") << "COST_S_R_76_01022024_0001.xml" << true << "COST_S_R_50_01022024_0001.xml";
        // Only the last extension is removed, in any letter case, and the region is ignored when
        // parts are not split by region.
        QTest::newRow("typed") << "my.export.XML" << false << "my.export_0001.xml";
        // A typed name has no region to replace, so _50 is appended after its old number is
        // removed, and numbering restarts at 0001.
        QTest::newRow("typed, by region") << "mine_0003.xml" << true << "mine_50_0001.xml";
    }
    void chosenFileNamesTheParts() {
        QFETCH(QString, chosen);
        QFETCH(bool, perRegion);
        QFETCH(QString, first);
        XMLPartFiles files(PartNamesForChoice(QStringLiteral("/out/") + chosen, QStringLiteral("COST_S_R_"),
                                              QStringLiteral("76"), QStringLiteral("_01022024"), perRegion));
        QCOMPARE(files.NextPath(QStringLiteral("50")), QStringLiteral("/out/") + first);
    }
};

// No GUI application is needed. The moc include below is required because the Q_OBJECT class is
// defined in a .cpp file.
QTEST_GUILESS_MAIN(TestXMLWrite)
#include "tst_xmlwrite.moc"
