/*
 * Checks rounding to a decimal place with halves going to the even digit, and the conversion of a
 * double to a 64-bit integer. Each table feeds the slot of the same name, row by row. The rounding
 * rows fix that a half is judged by the decimal a person would read, not by the binary value
 * stored for it. The integer rows fix what happens outside the range of qint64, where a plain C++
 * cast is undefined.
 */
#include "common/core/Rounding.h"

#include <QtTest>

#include <cmath>
#include <limits>

class TestRounding : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundHalfEven_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<double>("expected");
        QTest::newRow("0.125 down to even") << 0.125 << 2 << 0.12;
        QTest::newRow("0.135 up to even") << 0.135 << 2 << 0.14;
        QTest::newRow("2.5") << 2.5 << 0 << 2.0;
        QTest::newRow("3.5") << 3.5 << 0 << 4.0;
        QTest::newRow("-2.5") << -2.5 << 0 << -2.0;
        QTest::newRow("-0.135") << -0.135 << 2 << -0.14;
        QTest::newRow("1.005 is a decimal half") << 1.005 << 2 << 1.0;
        // The stored double is slightly below 1.015, so judging it by its binary value would give
        // 1.01. As a decimal half it goes to the even 1.02.
        QTest::newRow("1.015 is a decimal half") << 1.015 << 2 << 1.02;
        QTest::newRow("above half") << 1.0051 << 2 << 1.01;
        QTest::newRow("below half") << 1.0049 << 2 << 1.0;
        // 9.99 ends in an odd digit, so the half goes up and the carry runs through both nines
        // into a new digit.
        QTest::newRow("carry through nines") << 9.995 << 2 << 10.0;
        // Negative digits round left of the decimal point: -2 means hundreds. 1250 is halfway
        // between 12 and 13 hundreds, and 12 is even.
        QTest::newRow("tens, half to even") << 1250.0 << -2 << 1200.0;
        QTest::newRow("tens, half up") << 1350.0 << -2 << 1400.0;
        QTest::newRow("thousands of small value") << 499.0 << -3 << 0.0;
        QTest::newRow("exactly half of the unit, even 0") << 0.5 << 0 << 0.0;
        QTest::newRow("half of unit over") << 0.51 << 0 << 1.0;
        QTest::newRow("far below the place") << 0.0001 << 2 << 0.0;
        QTest::newRow("sum noise removed") << 0.1 + 0.2 << 2 << 0.3;
        QTest::newRow("large currency") << 123456789012.345 << 2 << 123456789012.34;
        QTest::newRow("place beyond precision") << 1e20 << 2 << 1e20;
        QTest::newRow("many digits kept") << 3.14159 << 10 << 3.14159;
        QTest::newRow("zero") << 0.0 << 2 << 0.0;
        // The binary value lies just below the decimal half: the half still decides.
        QTest::newRow("0.285 is a decimal half") << 0.285 << 2 << 0.28;
        QTest::newRow("2.675 is a decimal half") << 2.675 << 2 << 2.68;
        QTest::newRow("a levy at a half") << 100100.0 * 0.5 / 100. << 0 << 500.0;
        QTest::newRow("large half to even") << 1e12 + 0.5 << 0 << 1e12;
        QTest::newRow("large, below half") << 123456789.1234 << 3 << 123456789.123;
        // 9999999.99999 ends in an odd 9, so the half at the sixth decimal goes up and carries
        // through the whole number.
        QTest::newRow("near the kept precision") << 9999999.999995 << 5 << 10000000.0;
        QTest::newRow("negative above half") << -7.0051 << 2 << -7.01;
    }
    void roundHalfEven() {
        QFETCH(double, value);
        QFETCH(int, digits);
        QFETCH(double, expected);
        const double got = RoundHalfEven(value, digits);
        QCOMPARE(got, expected); // exact: the result is the double nearest the decimal
        // Negative zero compares equal to zero, so the sign is checked apart: a result of zero
        // must come without a minus.
        QVERIFY(!std::signbit(got) || expected < 0);
    }

    void nonFiniteUnchanged() {
        QVERIFY(std::isnan(RoundHalfEven(std::numeric_limits<double>::quiet_NaN(), 2)));
        QCOMPARE(RoundHalfEven(std::numeric_limits<double>::infinity(), 2),
                 std::numeric_limits<double>::infinity());
        QVERIFY(!std::signbit(RoundHalfEven(-0.001, 2)));
    }

    // The fraction is cut toward zero, values out of range stop at the nearest limit, and NaN
    // gives 0.
    void wholeInt64_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("expected");
        constexpr qint64 kMost = std::numeric_limits<qint64>::max();
        constexpr qint64 kLeast = std::numeric_limits<qint64>::min();
        QTest::newRow("toward zero") << 7.9 << qint64(7);
        QTest::newRow("negative toward zero") << -7.9 << qint64(-7);
        // Doubles just below 2^63 are 1024 apart, so this is the last one that fits. The next,
        // 2^63 itself, is one more than the largest qint64 and must stop at that limit.
        QTest::newRow("largest double below 2^63") << 9223372036854774784.0 << qint64(9223372036854774784);
        QTest::newRow("2^63") << 9223372036854775808.0 << kMost;
        QTest::newRow("1E+20") << 1e20 << kMost;
        QTest::newRow("-2^63") << -9223372036854775808.0 << kLeast;
        QTest::newRow("-1E+20") << -1e20 << kLeast;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << kMost;
        QTest::newRow("-infinity") << -std::numeric_limits<double>::infinity() << kLeast;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
    }
    void wholeInt64() {
        QFETCH(double, value);
        QFETCH(qint64, expected);
        QCOMPARE(qint64(WholeInt64(value)), expected);
    }
};

QTEST_APPLESS_MAIN(TestRounding)
#include "tst_rounding.moc"
