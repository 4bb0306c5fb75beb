// Direct element access and texts seen in place: what a reader gets must be exactly what the
// QString way (trim, cut to a column's width in UTF-16 units) would give.
#include "common/xml/XMLBinding.h"
#include "common/xml/XMLDocument.h"
#include "common/xml/XMLElement.h"

#include "XMLFailure.h"

#include <QTest>

// Compares text views and element lookups over parsed XML with results worked out from QString or
// written by hand. The first two tests are driven by tables: Qt Test runs the slot ending in
// "_data" to fill the rows, then the slot of the same name once per row. The text test needs no
// document, while the name test puts each name into a small one, so that the bare comparison and
// the lookups built on it must agree. The last test walks one document with prefixes, nested names
// and a comment.
class TestXMLElement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textsAsQStringWouldGiveThem_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("Пашня у реки");
        QTest::newRow("empty") << QString();
        QTest::newRow("blank ends") << QStringLiteral(" \tПашня\r\n");
        QTest::newRow("only blanks") << QStringLiteral(" \t ");
        QTest::newRow("no-break space first") << QStringLiteral("\u00A0Пашня");
        QTest::newRow("ideographic space last") << QStringLiteral("Пашня\u3000");
        QTest::newRow("line separator last") << QStringLiteral("a\u2028");
        QTest::newRow("blank inside") << QStringLiteral("a  b");
        // Each emoji is two UTF-16 units but four UTF-8 bytes, so the text has 7 units in 11
        // bytes, and a width of 1 falls inside the first pair.
        QTest::newRow("beyond U+FFFF") << QStringLiteral("\U0001F600 x \U0001F600");
        QTest::newRow("long cyrillic") << QString(300, QChar(0x0416));
        // Exactly 255 units but 510 bytes: at width 255 the text must count as fitting, which a
        // length taken in bytes would get wrong.
        QTest::newRow("255 cyrillic") << QString(255, QChar(0x0416));
        QTest::newRow("pair across the width") << QString(254, u'a') + QStringLiteral("\U0001F600");
    }
    void textsAsQStringWouldGiveThem() {
        QFETCH(QString, text);
        const QByteArray utf8 = text.toUtf8();
        const XMLTextView view(utf8);
        QCOMPARE(view.Trimmed().ToString(), text.trimmed());
        QCOMPARE(view.Units(), text.size());
        // Width 0 must cut everything away, and then any text that is not empty is longer than the
        // width.
        for (const qsizetype width : {qsizetype(0), qsizetype(1), qsizetype(255)}) {
            QCOMPARE(view.LongerThan(width), text.size() > width);
            // A character beyond U+FFFF is never split: it goes whole or not at all.
            const QString cut = text.left(width);
            // With 254 letters and an emoji, left(255) ends in the first half of the pair, so the
            // expected text is the 254 letters. The size check comes first because back() must not
            // be called on an empty string.
            const QString expected = cut.size() && cut.back().isHighSurrogate() ? cut.chopped(1) : cut;
            QCOMPARE(view.CutTo(width).ToString(), expected);
        }
    }

    void namesMatchByTheirLocalName_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("tag");
        QTest::addColumn<bool>("matches");
        QTest::newRow("same") << QByteArray("Area") << QByteArray("Area") << true;
        QTest::newRow("prefixed") << QByteArray("p:Area") << QByteArray("Area") << true;
        QTest::newRow("prefix as the tag begins") << QByteArray("A:Area") << QByteArray("Area") << true;
        QTest::newRow("prefix the tag itself") << QByteArray("Area:Area") << QByteArray("Area") << true;
        QTest::newRow("two prefixes") << QByteArray("a:b:Area") << QByteArray("Area") << true;
        QTest::newRow("prefix only") << QByteArray("Area:x") << QByteArray("Area") << false;
        QTest::newRow("shorter") << QByteArray("Are") << QByteArray("Area") << false;
        QTest::newRow("longer") << QByteArray("Areas") << QByteArray("Area") << false;
        QTest::newRow("prefixed longer") << QByteArray("p:Areas") << QByteArray("Area") << false;
        QTest::newRow("prefixed shorter") << QByteArray("p:Are") << QByteArray("Area") << false;
        QTest::newRow("empty local name") << QByteArray("p:") << QByteArray("Area") << false;
        QTest::newRow("case") << QByteArray("area") << QByteArray("Area") << false;
        // The local name here is "Area", which can't equal a tag that itself holds a colon.
        QTest::newRow("a prefixed tag is no local name") << QByteArray("p:Area") << QByteArray("p:Area") << false;
    }
    void namesMatchByTheirLocalName() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, tag);
        QFETCH(bool, matches);
        QCOMPARE(XMLNameMatches(name.constData(), tag.constData()), matches);
        // A child and an attribute are found by the same rule.
        const auto document = LoadXMLDocumentFromData("<r xmlns:p='urn:p' xmlns:a='urn:a' xmlns:b='urn:b' xmlns:A='urn:A' "
                                                       "xmlns:Area='urn:Area'><" + name + " " + name + "='1'/></r>");
        // The root declares the prefixes used by the rows. The child and its attribute share one
        // name, and FirstChild() reaches the child without a name lookup, so the attribute check
        // doesn't depend on Child().
        const XMLElement root = XMLElement::Of(TXMLNode::DocumentElement(document));
        QCOMPARE(!root.Child(tag.constData()).IsNull(), matches);
        // Results stand in the order of the tags asked for, so index 1 belongs to the row's tag.
        QCOMPARE(!root.Children(std::array{"Other", tag.constData()})[1].IsNull(), matches);
        QCOMPARE(root.FirstChild().Attribute(tag.constData()).has_value(), matches);
    }

    void elementsByLocalName() {
        const auto document = LoadXMLDocumentFromData(
            "<p:Parcel xmlns:p=\"urn:x\" p:CadastralNumber=\"1:2:3:4\" Other=\"\"><p:Name> Сад </p:Name>"
            "<Area><Area>5</Area><Unit>055</Unit></Area><!-- note --><Name>second</Name>"
            "<Block><b>1</b></Block><Empty/></p:Parcel>");
        const XMLElement plot = XMLElement::Of(TXMLNode::DocumentElement(document));
        QVERIFY(!plot.IsNull());
        QCOMPARE(plot.Attribute("CadastralNumber")->ToString(), QStringLiteral("1:2:3:4"));
        // An attribute that is present but empty has a value; a missing one has none. Callers can
        // tell the two apart.
        QVERIFY(plot.Attribute("Other")->IsEmpty());
        // "xmlns:p" has the local name "p", so a namespace declaration is not found as "xmlns".
        QVERIFY(!plot.Attribute("xmlns").has_value());
        QVERIFY(!plot.Attribute("Missing").has_value());
        const auto [number, other, xmlns, missing] =
            plot.Attributes(std::array{"CadastralNumber", "Other", "xmlns", "Missing"});
        QCOMPARE(number->ToString(), QStringLiteral("1:2:3:4"));
        QVERIFY(other->IsEmpty());
        QVERIFY(!xmlns.has_value() && !missing.has_value());

        const auto children = plot.Children(std::array{"Name", "Area", "Block", "Missing"});
        QCOMPARE(children[0].Text()->ToString(), QStringLiteral(" Сад ")); // the first of its name
        QCOMPARE(children[1].Child("Unit").Text()->ToString(), QStringLiteral("055"));
        // "Block" holds an element, not text, so Text() has no value and RequireText() fails
        // naming the element.
        QVERIFY(!children[2].Text().has_value());
        QCOMPARE(failureOf([&] { children[2].RequireText(); }),
                 QStringLiteral("Element \"Block\" does not contain a single text node"));
        QVERIFY(children[3].IsNull());
        // An element with no content has an empty text, unlike "Block", which has none.
        QVERIFY(plot.Child("Empty").Text()->IsEmpty());

        QStringList names;
        for (XMLElement child = plot.FirstChild(); child; child = child.NextSibling())
            names << (child.Text() ? child.Text()->ToString() : QStringLiteral("-"));
        // Five entries for five child elements: the comment between them is skipped, and "-"
        // stands for "Area" and "Block", which hold elements.
        QCOMPARE(names, QStringList({" Сад ", "-", "second", "-", ""}));
        QVERIFY(XMLElement::Of(TXMLNode()).IsNull());
    }
};

QTEST_APPLESS_MAIN(TestXMLElement)
#include "tst_xmlelement.moc"
