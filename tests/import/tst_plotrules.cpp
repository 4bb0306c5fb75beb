// The text rules of the valuation-list import: numbers, cadastral numbers, categories, names and
// the code tables.
#include "common/xml/XMLBinding.h"
#include "common/xml/XMLDocument.h"
#include "common/core/ListCodeTables.h"
#include "land/PlotLoadRules.h"
#include "land/PlotSettlement.h"

#include <QtTest>

// QtTest runs a slot once for each row that the slot of the same name ending in _data has added. A
// changed import rule therefore shows up as a failure under the name of its row.
class TestPlotRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("decimal comma") << "12,5" << 12.5;
        QTest::newRow("decimal point") << " 12.5 га" << 12.5;
        QTest::newRow("fraction only") << ".5" << 0.5;
        QTest::newRow("trailing point") << "5." << 5.0;
        QTest::newRow("exponent") << "1.5e3" << 1500.0;
        // An exponent letter counts when digits follow it: 1.5e3 gives 1500, while 7e stops before
        // the letter and gives 7.
        QTest::newRow("bare exponent letter") << "7e" << 7.0;
        QTest::newRow("negative") << "-3" << -3.0;
        // Text without a number gives 0, as do empty text and a lone sign, so the result alone
        // does not tell a missing number from a real zero.
        QTest::newRow("no number") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("sign only") << "-" << 0.0;
        // A blank is skipped when exactly three digits follow it, so both blanks inside this text
        // vanish. With two or four digits after the blank, as in the rows below, the number ends
        // before it.
        QTest::newRow("blanks between digit groups") << " 1 234 567,5 " << 1234567.5;
        QTest::newRow("no-break space between digit groups") << QStringLiteral("1\u00A0234,5") << 1234.5;
        QTest::newRow("blank before two digits ends the number") << "12 34" << 12.0;
        QTest::newRow("blank before four digits ends the number") << "1 2345" << 1.0;
        QTest::newRow("blank before a group and text") << "-1 000 руб." << -1000.0;
    }
    void numbers() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(ReadListNumber(text), value);
    }

    // The loader reads numbers straight from the document's UTF-8.
    void numbersInUtf8_data() { numbers_data(); }
    void numbersInUtf8() {
        QFETCH(QString, text);
        QFETCH(double, value);
        // The temporary UTF-8 array lives until the whole expression is done, which is long enough
        // for the view that points into it.
        QCOMPARE(ReadListNumber(QByteArrayView(text.toUtf8())), value);
    }

    void categories_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("category");
        QTest::newRow("1") << "003001000000" << 1;
        // The fourth to sixth characters choose the category, and the ids do not run in step with
        // them: 001 gives 1, 002 gives 3 and 008 gives 9. The value 009 gives -1, the answer for
        // no category.
        QTest::newRow("2 -> 3") << "003002000000" << 3;
        QTest::newRow("8 -> 9") << "003008000000" << 9;
        QTest::newRow("9") << "003009000000" << -1;
        QTest::newRow("blank before the digits") << "003 01000000" << 1;
        QTest::newRow("letters in place") << "003a01000000" << -1;
        QTest::newRow("three characters") << "003" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void categories() {
        QFETCH(QString, code);
        QFETCH(int, category);
        QCOMPARE(CategoryIdOfCode(code), category);
    }

    void names() {
        const auto name = [](const char* text) { return ParcelNameText(XMLTextView(text)).ToString(); };
        QCOMPARE(name(" 02 "), QStringLiteral("Единое землепользование"));
        // The text is trimmed first and then looked up. 02 is replaced by its name, while 07 has
        // none and comes back as the trimmed text.
        QCOMPARE(name(" 07 "), QStringLiteral("07"));
        QCOMPARE(name("\xC2\xA0 Пашня  "), QStringLiteral("Пашня"));
        QCOMPARE(name(""), QString());
        // Blank parts are dropped before joining, so the empty middle one leaves no second
        // separator.
        QCOMPARE(JoinInnerNumbers({QStringLiteral(" a "), QString(), QStringLiteral("b")}),
                 QStringLiteral("a; b"));
        QCOMPARE(JoinInnerNumbers({QStringLiteral(" ")}), QString());
    }

    void codeTables() {
        QCOMPARE(FindUnitFactor(AreaUnits(), u"059"), std::optional<double>(10000));
        QCOMPARE(FindUnitFactor(CostUnits(), u"386"), std::optional<double>(1e9));
        // A code has to match as a whole: 05 does not find 059, although it is the beginning of
        // it.
        QVERIFY(!FindUnitFactor(AreaUnits(), u"05").has_value());
        QCOMPARE(FindCodeText(UtilizationKinds(), u"142001010000"),
                 std::optional<QString>(QStringLiteral("Для индивидуальной жилой застройки")));
        QCOMPARE(FindCodeText(PermittedUseKinds(), u"214027003000"),
                 std::optional<QString>(QStringLiteral("Ведение дачного хозяйства")));
        QVERIFY(!FindCodeText(PermittedUseKinds(), u"214002000000 ").has_value());
        // Every code of the classifiers is twelve digits and stands once.
        for (const auto table : {UtilizationKinds(), PermittedUseKinds()}) {
            // The set starts empty for each table, so a code may stand in both tables but not
            // twice in one.
            QSet<QString> seen;
            for (const CodeText& row : table) {
                const QString code = QString::fromLatin1(row.code);
                QVERIFY2(code.size() == 12 && !seen.contains(code), row.code);
                seen.insert(code);
            }
        }
    }

    // Each part is trimmed as a whole; a part without its two attributes is left out.
    void addressText() {
        // Prefixed and plain names are both found. The type comes before the name, and a dot
        // follows г and корп but not р-н and ул-ца. Locality has no Type and is skipped, whereas
        // an empty Type counts as present and leaves a bare dot, as in ". 5".
        const auto document = LoadXMLDocumentFromData(
            "<a:Address xmlns:a=\"urn:x\"><a:District a:Name=\"Ярославский\" Type=\"р-н\"/>"
            "<a:City Name=\"Ярославль \" Type=\"\xC2\xA0г\"/><Locality Name=\"Ивановка\"/>"
            "<Street Name=\"Свободы\" Type=\"ул-ца\"/><Level1 Value=\"5\" Type=\" \"/>"
            "<Level2 Value=\" \" Type=\"корп\"/><Level3 Value=\"7\" Type=\"\"/></a:Address>");
        QCOMPARE(ComposePlotAddress(TXMLNode::DocumentElement(document)),
                 QStringLiteral("р-н Ярославский, г. Ярославль, ул-ца Свободы, . 5, корп., . 7"));
    }
};

// No application object is created, so tests added here must not need widgets or an event loop.
QTEST_APPLESS_MAIN(TestPlotRules)
#include "tst_plotrules.moc"
