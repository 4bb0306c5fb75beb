/*
 * Checks how numbers become text and text becomes numbers. FormatFloat follows a picture of up to
 * three sections, for positive, negative and zero values, and WholeNumberText writes a value
 * without one. ParseFloatText reads what a user types. GetCostFormats and GetValueFormats build
 * pictures from numbers of decimals, and ExcelNumberFormat translates a picture for a sheet.
 * Unless kCNumbers is passed, output has a decimal comma and no-break spaces between groups.
 */
#include "common/core/FloatFormat.h"

#include <QtTest>

class TestFloatFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formatFloat_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        const QString nb = QStringLiteral("\u00A0");
        QTest::newRow("two decimals") << "0.00;-0.00;#" << 12.5 << "12,50";
        QTest::newRow("negative section") << "0.00;-0.00;#" << -12.5 << "-12,50";
        // A # prints no digit for zero, so a zero section of just # leaves the cell blank, while 0
        // in that place prints 0.
        QTest::newRow("zero section # is empty") << "0.00;-0.00;#" << 0.0 << "";
        QTest::newRow("empty zero section") << "0.00;-0.00;" << 0.0 << "";
        QTest::newRow("zero section 0") << "0.0000;-0.0000;0" << 0.0 << "0";
        // The section is chosen by the rounded value: 0.004 is 0.00 at two decimals and so counts
        // as zero.
        QTest::newRow("rounds to zero takes zero section") << "0.00;-0.00;#" << 0.004 << "";
        QTest::newRow("negative rounds to zero") << "0.00;-0.00;#" << -0.004 << "";
        // Without a zero section the first one is used, and the minus must vanish together with
        // the digits.
        QTest::newRow("negative rounds to zero, one section") << "0.00" << -0.004 << "0,00";
        // 0.125 is exact in binary and lies midway between 0.12 and 0.13, so the even last digit
        // wins.
        QTest::newRow("half to even down") << "0.00" << 0.125 << "0,12";
        QTest::newRow("half to even up") << "0.00" << 0.135 << "0,14";
        // Rounding halves up would give 1,01. The double nearest to 1.005 lies slightly below it,
        // and the even digit is 0 as well.
        QTest::newRow("decimal half 1.005") << "0.00" << 1.005 << "1,00";
        QTest::newRow("integer half") << "0;-0;#" << 2.5 << "2";
        QTest::newRow("integer negative half") << "0;-0;#" << -3.5 << "-4";
        QTest::newRow("no negative section adds minus") << "0.00" << -7.0 << "-7,00";
        // An empty negative section counts as missing, unlike an empty zero section, which takes
        // effect and prints nothing.
        QTest::newRow("empty negative section adds minus") << "0.00;;#" << -7.0 << "-7,00";
        QTest::newRow("thousands") << "#,##0.00" << 1234567.891 << "1" + nb + "234" + nb + "567,89";
        QTest::newRow("thousands below 1000") << "#,##0.00" << 999.0 << "999,00";
        QTest::newRow("thousands exactly 1000") << "#,##0" << 1000.0 << "1" + nb + "000";
        QTest::newRow("thousands negative") << "#,##0.00" << -1234.5 << "-1" + nb + "234,50";
        QTest::newRow("optional decimals") << "0.00####;-0.00####;#" << 1.5 << "1,50";
        QTest::newRow("optional decimals used") << "0.00####;-0.00####;#" << 1.123456789 << "1,123457";
        // No 0 stands before the point, so the whole part of 0.5 is left out altogether.
        QTest::newRow("optional digits only") << "#.##" << 0.5 << ",5";
        QTest::newRow("all optional, whole") << "#.##" << 3.0 << "3";
        QTest::newRow("lone # shows the number") << "#" << 42.0 << "42";
        QTest::newRow("lone # of zero") << "#" << 0.0 << "";
        QTest::newRow("leading zeros") << "000" << 7.0 << "007";
        // Places set the least number of digits; surplus whole digits are printed and never cut.
        QTest::newRow("more digits than places") << "0.0" << 123456.0 << "123456,0";
        QTest::newRow("quoted literal") << "0.00' руб.'" << 3.0 << "3,00 руб.";
        QTest::newRow("semicolon in quotes") << "0'a;b'" << 3.0 << "3a;b";
        QTest::newRow("plain literal") << "0.0%" << 12.34 << "12,3%";
        // The digits are dealt out to the places across the hyphen, which keeps its position
        // between them.
        QTest::newRow("literal inside digits") << "000-000" << 123456.0 << "123-456";
        // A negative section of its own replaces the automatic minus, so the sign shows only as
        // brackets.
        QTest::newRow("brackets for negatives") << "0.00;(0.00)" << -2.0 << "(2,00)";
        QTest::newRow("large value") << "0.00" << 123456789012.345 << "123456789012,34";
        // The whole part must be a 1 with 300 zeros and not the digits of the binary expansion,
        // and the text is far longer than a small fixed buffer would hold.
        QTest::newRow("many decimals") << QString("0." + QString(30, u'0')) << 1e300
                                       << QString("1" + QString(300, u'0') + "," + QString(30, u'0'));
        // The stored double would continue as 0.10000000000000000555 at twenty decimals; zeros are
        // expected after its significant digits.
        QTest::newRow("no binary noise") << "0.00000000000000000000" << 0.1 << "0,10000000000000000000";
        // The general form rounds the noise of this sum away, whereas WholeNumberText below shows
        // it as 0,30000000000000004.
        QTest::newRow("empty picture general") << "" << 0.1 + 0.2 << "0,3";
    }
    void formatFloat() {
        QFETCH(QString, picture);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(FormatFloat(picture, value), expected);
    }

    void cNumbersForXml() {
        // Numbers meant for XML need a period whatever the display uses, and grouping then takes a
        // comma.
        QCOMPARE(FormatFloat("0.000", 1500.0, kCNumbers), QStringLiteral("1500.000"));
        QCOMPARE(FormatFloat("#,##0.0", 1500.0, kCNumbers), QStringLiteral("1,500.0"));
    }

    // Every digit a value holds, in plain digits: the shortest decimal that reads back as it.
    void wholeNumberText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("16 digits") << 1234567890123456.0 << "1234567890123456";
        QTest::newRow("beyond 10^20") << 1.5e20 << "150000000000000000000";
        QTest::newRow("17 significant digits") << 0.1 + 0.2 << "0,30000000000000004";
        QTest::newRow("a tenth") << 0.1 << "0,1";
        // Small values are written out in full as well, with no exponent: -2.5e-7 needs eight
        // decimals.
        QTest::newRow("small negative") << -2.5e-7 << "-0,00000025";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
    }
    void wholeNumberText() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(WholeNumberText(value), text);
    }

    void parseFloatText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("comma") << "12,5" << true << 12.5;
        QTest::newRow("period") << "12.5" << true << 12.5;
        QTest::newRow("blanks around") << "  7 " << true << 7.0;
        QTest::newRow("negative") << "-0,25" << true << -0.25;
        QTest::newRow("plus") << "+3" << true << 3.0;
        QTest::newRow("groups with nbsp") << QStringLiteral("1\u00A0234,5") << true << 1234.5;
        QTest::newRow("groups with blank") << "1 234 567" << true << 1234567.0;
        QTest::newRow("leading separator") << ",5" << true << 0.5;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("sign only") << "-" << false << 0.0;
        // Comma and period both count as decimal separators, so a comma is not taken as grouping
        // and this text has two of them.
        QTest::newRow("two separators") << "1,234.5" << false << 0.0;
        QTest::newRow("letters") << "12abc" << false << 0.0;
        QTest::newRow("exponent") << "1e5" << false << 0.0;
        QTest::newRow("sign inside") << "1-2" << false << 0.0;
        // Blanks may separate groups in the whole part only, and one at a time, as the next row
        // shows.
        QTest::newRow("blank in fraction") << "1,2 3" << false << 0.0;
        QTest::newRow("double blank") << "1  234" << false << 0.0;
    }
    void parseFloatText() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        const auto parsed = ParseFloatText(text);
        QCOMPARE(parsed.has_value(), ok);
        // The 0.0 in refused rows is only a filler and is not compared.
        if (ok) QCOMPARE(*parsed, value);
    }

    void displayFormats() {
        const CostFormats cost = GetCostFormats(4, 2);
        QCOMPARE(cost.specificCost, QStringLiteral("0.0000;-0.0000;0"));
        QCOMPARE(cost.cost, QStringLiteral("0.00;-0.00;0"));

        // The four counts set the decimals in the order of the fields checked below, and the last
        // argument becomes the zero section of each picture.
        const ValueFormats values = GetValueFormats(4, 3, 2, 0, QStringLiteral("#"));
        QCOMPARE(values.specificCost, QStringLiteral("0.0000;-0.0000;#"));
        QCOMPARE(values.cost, QStringLiteral("0.000;-0.000;#"));
        QCOMPARE(values.rate, QStringLiteral("0.00;-0.00;#"));
        QCOMPARE(values.sbor, QStringLiteral("0;-0;#"));
        // A levy of zero decimals shows whole numbers and nothing for zero.
        QCOMPARE(FormatFloat(values.sbor, 1234.5), QStringLiteral("1234"));
        QCOMPARE(FormatFloat(values.sbor, 0.0), QString());
        // A negative count works like zero decimals, and an empty zero section still leaves its
        // semicolon, so zero prints as nothing.
        QCOMPARE(GetValueFormats(-1, 1, 1, 1, QString()).specificCost, QStringLiteral("0;-0;"));
    }

    // The Excel code of a picture: Excel's own "." and ",", grouping where Excel reads it, and at
    // least one decimal where the picture's are all optional.
    void excelNumberFormat_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("code");
        QTest::newRow("cost with empty zero") << "0.00;-0.00;#" << "0.00;-0.00;#";
        QTest::newRow("optional decimal") << "0.#;-0.#;#" << "0.0;-0.0;#";
        QTest::newRow("two optional decimals") << "0.##" << "0.0#";
        QTest::newRow("grouping") << "#,##0.00" << "#,##0.00";
        // A comma anywhere among the digits turns grouping on, so it is moved to the one place
        // where Excel takes it as grouping.
        QTest::newRow("comma anywhere groups") << "0,.00" << "#,##0.00";
        QTest::newRow("empty zero section") << "0;-0;" << "0;-0;";
        // Excel marks literal text with double quotes; the leading blank ends up outside them.
        QTest::newRow("literal") << "0.00' руб.'" << "0.00 \"руб.\"";
        QTest::newRow("no picture") << "" << "";
    }
    void excelNumberFormat() {
        QFETCH(QString, picture);
        QFETCH(QString, code);
        QCOMPARE(ExcelNumberFormat(picture), code);
    }
};

QTEST_APPLESS_MAIN(TestFloatFormat)
#include "tst_floatformat.moc"
