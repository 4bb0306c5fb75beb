/*
 * Checks how a KLADR code becomes a search condition, how incomplete codes are completed and how
 * the codes of higher levels are derived. The rows read a full code as 13 digits in groups of 2,
 * 3, 3, 3 and 2: region, district, city, locality and actuality. A slot ending in _data fills a
 * table, and Qt Test runs the slot of the same name once per row, which fetches the columns by
 * name. The mask and the range of one code are held against the same probes, so a change to one
 * form needs the same change to the other.
 */
#include "common/core/Kladr.h"

#include <QtTest>

class TestKladr : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void likeMaskAndRange_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("mask");
        QTest::newRow("empty") << ""
                               << "%";
        QTest::newRow("region") << "7700000000000"
                                << "77%";
        // The last two digits, here 51, take no part in the cut: the zero groups between them and
        // the region still leave 77%.
        QTest::newRow("region, actuality ignored") << "7700000000051"
                                                   << "77%";
        QTest::newRow("district") << "5001200000000"
                                  << "50012%";
        QTest::newRow("city") << "5001200300000"
                              << "50012003%";
        // Only zero groups at the end are cut. The empty district 000 stays, because the city 003
        // after it is filled: 50, 000 and 003 give 50000003%.
        QTest::newRow("city of region") << "5000000300000"
                                        << "50000003%";
        QTest::newRow("locality is exact") << "5001200300400"
                                           << "5001200300400";
        QTest::newRow("locality of region exact") << "5000000000400"
                                                  << "5000000000400";
        // Without the actuality, 11 characters are cut like 13. The shorter codes below are
        // compared whole, with no wildcard.
        QTest::newRow("11 characters, district") << "50012000000"
                                                 << "50012%";
        QTest::newRow("short code exact") << "77"
                                          << "77";
        QTest::newRow("short code, cut locality") << "50012003"
                                                  << "50012003";
    }
    void likeMaskAndRange() {
        QFETCH(QString, code);
        QFETCH(QString, mask);
        QCOMPARE(KLADRToLikeMask(code), mask);

        // The range selects exactly what the mask selects.
        const KLADRRange range = KLADRToRange(code);
        // For an empty code the mask is a lone %, so the prefix is empty and each probe starts
        // with it.
        const QString prefix = mask.endsWith(u'%') ? mask.chopped(1) : mask;
        // Neighbours that a wrong cut or bound would let in or leave out: 5001299999999 lies just
        // below the bound 50013, 5101200300400 belongs to another region, and 77 is shorter than a
        // full code.
        const QStringList probes = {"7700000000000",
                                    "7701000000000",
                                    "5001200000000",
                                    "5001200300000",
                                    "5001200300400",
                                    "5001200400000",
                                    "5000000300000",
                                    "5000000000400",
                                    "5101200300400",
                                    "5001299999999",
                                    "77",
                                    code};
        for (const QString& probe : probes) {
            const bool byMask = mask.endsWith(u'%') ? probe.startsWith(prefix) : probe == mask;
            QCOMPARE(range.matches(probe), byMask);
            // Only a prefix has bounds to check; the other kinds are covered by matches() above.
            // The lower bound belongs to the range, the upper one does not.
            if (range.kind == KLADRRange::Kind::Prefix) {
                const bool inBounds = probe >= range.lowerBound() && probe < range.upperBound();
                QCOMPARE(inBounds, byMask);
            }
        }
    }

    // The upper bound is the prefix with its last character raised by one: 50012 becomes 50013.
    // The colon follows 9 in character order, so 19 becomes "1:" without a carry, and 1999 still
    // sorts below it.
    void rangeForms() {
        const KLADRRange district = KLADRToRange(u"5001200000000");
        QCOMPARE(district.kind, KLADRRange::Kind::Prefix);
        QCOMPARE(district.lowerBound(), QStringLiteral("50012"));
        QCOMPARE(district.upperBound(), QStringLiteral("50013"));
        QCOMPARE(district.globPattern(), QStringLiteral("50012*"));
        QCOMPARE(KLADRToRange(u"1900000000000").upperBound(), QStringLiteral("1:"));
        QCOMPARE(KLADRToRange(u"").kind, KLADRRange::Kind::Any);
        QCOMPARE(KLADRToRange(u"5001200300400").kind, KLADRRange::Kind::Exact);
        // A malformed code is no wildcard of its own.
        KLADRRange odd{KLADRRange::Kind::Prefix, QStringLiteral("5*[?")};
        // Each special character of GLOB stands in brackets to mean itself: * becomes [*], [
        // becomes [[] and ? becomes [?]. Only the last star is a wildcard.
        QCOMPARE(odd.globPattern(), QStringLiteral("5[*][[][?]*"));
    }

    // Padding restores lost digits at 10, 11 and 12 characters and leaves other lengths as they
    // are. The actual form keeps at most 11 characters and appends 00. The lookup form is filled
    // only for 11 and 13 characters.
    void completions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("padded");
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("lookup");
        QTest::newRow("13") << "5001200300400"
                            << "5001200300400"
                            << "5001200300400"
                            << "5001200300400";
        QTest::newRow("13 with actuality") << "5001200300451"
                                           << "5001200300451"
                                           << "5001200300400"
                                           << "5001200300451";
        // The actual form restores no leading zero: it keeps 10120030040 and appends 00, which
        // gives 1012003004000.
        QTest::newRow("12 lost leading zero") << "101200300400"
                                              << "0101200300400"
                                              << "1012003004000"
                                              << "";
        QTest::newRow("11 lost actuality") << "50012003004"
                                           << "5001200300400"
                                           << "5001200300400"
                                           << "5001200300400";
        QTest::newRow("10 lost both") << "1012003004"
                                      << "0101200300400"
                                      << "101200300400"
                                      << "";
        QTest::newRow("9") << "500120030"
                           << "500120030"
                           << "50012003000"
                           << "";
        QTest::newRow("14") << "50012003004001"
                            << "50012003004001"
                            << "5001200300400"
                            << "";
        QTest::newRow("17 cut") << "50012003004001234"
                                << "50012003004001234"
                                << "5001200300400"
                                << "";
        // Padding and the actual form drop the blanks first and so see 11 characters; the lookup
        // counts the blanks too.
        QTest::newRow("blanks") << " 50012003004 "
                                << "5001200300400"
                                << "5001200300400"
                                << " 50012003004 "; // 13 characters: looked up as it is
        QTest::newRow("one character") << "5"
                                       << "5"
                                       << "500"
                                       << "";
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << "";
    }
    void completions() {
        QFETCH(QString, text);
        QFETCH(QString, padded);
        QFETCH(QString, actual);
        QFETCH(QString, lookup);
        QCOMPARE(PadKLADRCode(text), padded);
        QCOMPARE(ActualKLADRCode(text), actual);
        QCOMPARE(CompleteKLADRForLookup(text), lookup);
    }

    // The placeholder keeps the two digits of the region and follows them with nine zeros and 11.
    // A code ending in 10, one of 14 characters and an empty text are refused.
    void placeholderAndLevels() {
        QCOMPARE(PlaceholderSettlementCode(u"5001200300400"), QStringLiteral("5000000000011"));
        QVERIFY(IsPlaceholderSettlementCode(u"5000000000011"));
        QVERIFY(IsPlaceholderSettlementCode(u"7700000000011"));
        QVERIFY(!IsPlaceholderSettlementCode(u"5000000000010"));
        QVERIFY(!IsPlaceholderSettlementCode(u"50000000000110"));
        QVERIFY(!IsPlaceholderSettlementCode(u""));
        // A higher level keeps the first 5, 8 or 2 characters and fills up with zeros to 13, so
        // the actuality 51 goes as well.
        QCOMPARE(DistrictKLADRCode(u"5001200300451"), QStringLiteral("5001200000000"));
        QCOMPARE(CityKLADRCode(u"5001200300451"), QStringLiteral("5001200300000"));
        QCOMPARE(RegionKLADRCode(u"5001200300451"), QStringLiteral("5000000000000"));
    }
};

QTEST_APPLESS_MAIN(TestKladr)
#include "tst_kladr.moc"
