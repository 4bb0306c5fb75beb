/*
 * Checks three readers of colon-separated cadastral numbers, from strict to loose.
 * NormalizeCadastralNo and ParseCadastralNo share one table, so they must accept and refuse the
 * same texts. ParseCadastralBlock is tested for numbers that end at the block, and
 * SplitCadastralNo for cutting a text into four parts without asking whether they are numeric.
 * Each data function fills the rows that the test slot of the same name fetches.
 */
#include "common/core/CadastralNo.h"

#include <QtTest>

class TestCadastralNo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void normalize_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normal"); // empty: refused
        QTest::newRow("padded") << "5:1:102:7"
                                << "05:01:0000102:0007";
        // Normal text comes back unchanged, so normalizing twice gives the same result as once.
        QTest::newRow("already normal") << "50:20:0010203:0045"
                                        << "50:20:0010203:0045";
        QTest::newRow("blanks around numbers") << " 50 : 20: 0010203 :45 "
                                               << "50:20:0010203:0045";
        // Four digits are the least width of a plot, not the greatest: 7 becomes 0007, while
        // 123456 keeps its six digits.
        QTest::newRow("long plot kept, never cut") << "50:20:0010203:123456"
                                                   << "50:20:0010203:123456";
        // The width limit applies to the number and not to its typed digits, so 050 passes as 50,
        // whereas 500 further down is refused.
        QTest::newRow("leading zeros beyond width") << "050:20:1:1"
                                                    << "50:20:0000001:0001";
        QTest::newRow("three parts") << "50:20:0010203"
                                     << "";
        QTest::newRow("five parts") << "50:20:0010203:45:1"
                                    << "";
        QTest::newRow("trailing text") << "50:20:0010203:45abc"
                                       << "";
        // The text after the slash must not be dropped, or the number of a different object,
        // 50:20:0010203:0123, would be returned.
        QTest::newRow("another object after a slash") << "50:20:0010203:123/1"
                                                      << "";
        QTest::newRow("trailing text after blank") << "50:20:0010203:45 (1)"
                                                   << "";
        // Signs need rows of their own because a general integer conversion would accept them.
        QTest::newRow("sign") << "50:20:-10203:45"
                              << "";
        QTest::newRow("plus sign") << "+50:20:10203:45"
                                   << "";
        QTest::newRow("empty part") << "50::10203:45"
                                    << "";
        QTest::newRow("trailing colon") << "50:20:10203:"
                                        << "";
        QTest::newRow("wrong separators") << "50.20.0010203.45"
                                          << "";
        QTest::newRow("district too wide") << "500:20:1:1"
                                           << "";
        QTest::newRow("block too wide") << "50:20:12345678:1"
                                        << "";
        // Seven plot digits are one too many; the six of 123456 above are the most that pass.
        QTest::newRow("plot too wide") << "50:20:1:1234567"
                                       << "";
        // Twenty nines exceed a 64-bit integer, so the conversion has to report the overflow
        // instead of wrapping to some valid plot.
        QTest::newRow("overflowing number") << "50:20:1:99999999999999999999"
                                            << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void normalize() {
        QFETCH(QString, text);
        QFETCH(QString, normal);
        QCOMPARE(NormalizeCadastralNo(text), normal);
        // An empty normal text and a missing parse result must go together, so callers may use
        // either one as the validity check.
        QCOMPARE(ParseCadastralNo(text).has_value(), !normal.isEmpty());
        // The longest normal form has 2 + 2 + 7 + 6 digits and three colons, which makes 20
        // characters, as in 50:20:0010203:123456.
        QVERIFY(normal.size() <= 20);
    }

    void parseGivesNumbers() {
        const auto n = ParseCadastralNo(u"50:20:0010203:45");
        // QVERIFY leaves the slot on failure, so the optional is not dereferenced when it is
        // empty.
        QVERIFY(n);
        QCOMPARE(n->district, 50);
        QCOMPARE(n->area, 20);
        QCOMPARE(n->block, 10203);
        QCOMPARE(n->plot, 45);
    }

    void block_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::newRow("block") << "50:20:0010203" << true;
        QTest::newRow("blanks") << " 50:20 :10203" << true;
        // Exactly three parts make a block, so no text can be both a block and a full number.
        QTest::newRow("full number is no block") << "50:20:0010203:45" << false;
        QTest::newRow("two parts") << "50:20" << false;
        QTest::newRow("sign") << "50:-20:1" << false;
        QTest::newRow("empty") << "" << false;
    }
    void block() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QCOMPARE(ParseCadastralBlock(text).has_value(), ok);
    }

    void split_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("parts"); // empty: no value
        QTest::newRow("four") << "50:20:0010203:45" << QStringList{"50", "20", "0010203", "45"};
        QTest::newRow("trimmed") << " 50 : 20:x : 45 " << QStringList{"50", "20", "x", "45"};
        QTest::newRow("five gives first four") << "1:2:3:4:5" << QStringList{"1", "2", "3", "4"};
        // Emptiness is judged before trimming: a blank between colons counts as a part and comes
        // back empty, while the two adjacent colons in 1::3:4 make the whole text fail.
        QTest::newRow("blank part is not empty") << "1: :3:4" << QStringList{"1", "", "3", "4"};
        QTest::newRow("three") << "1:2:3" << QStringList{};
        QTest::newRow("trailing colon") << "1:2:3:" << QStringList{};
        QTest::newRow("empty second") << "1::3:4" << QStringList{};
        // A fifth part does not make up for an empty fourth one.
        QTest::newRow("empty fourth before colon") << "1:2:3::5" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void split() {
        QFETCH(QString, text);
        QFETCH(QStringList, parts);
        const auto got = SplitCadastralNo(text);
        // The row's empty list stands for no value, and the parts are compared only after the
        // optional is known to hold some.
        QCOMPARE(got.has_value(), !parts.isEmpty());
        if (got) QCOMPARE(QStringList(got->begin(), got->end()), parts);
    }
};

QTEST_APPLESS_MAIN(TestCadastralNo)
#include "tst_cadastralno.moc"
