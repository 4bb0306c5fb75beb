// The numbers an import may update: every entry found again after any mix of adds and removes,
// across the table's growth, the first row of a key kept, the day part of the key counted.
#include "common/exchange/ExistingNumbers.h"

#include <QtTest>

#include <map>
#include <random>
#include <utility>

class TestExistingNumbers : public QObject {
    Q_OBJECT

    static CadastralNumber Number(int block, int plot) { return {7, 1, block, plot}; }

private Q_SLOTS:
    void firstRowOfAKeyIsKept() {
        TExistingNumbers numbers;
        QVERIFY(!numbers.Find(Number(1, 1)));
        QVERIFY(numbers.Add(Number(1, 1), 10));
        QVERIFY(!numbers.Add(Number(1, 1), 11));
        QVERIFY(numbers.Add(Number(1, 1), 3, 12)); // the same number on another day
        QCOMPARE(numbers.Find(Number(1, 1)), std::optional<qint64>(10));
        QCOMPARE(numbers.Find(Number(1, 1), 3), std::optional<qint64>(12));
        QVERIFY(!numbers.Find(Number(1, 1), 4));
        QCOMPARE(numbers.Count(), 2);
        numbers.Remove(Number(1, 1));
        numbers.Remove(Number(9, 9)); // never listed
        QVERIFY(!numbers.Find(Number(1, 1)));
        QCOMPARE(numbers.Find(Number(1, 1), 3), std::optional<qint64>(12));
        QVERIFY(numbers.Add(Number(1, 1), 13));
        QCOMPARE(numbers.Find(Number(1, 1)), std::optional<qint64>(13));
    }

    // Random adds and removes over a small pool of keys (so that the same keys come back and
    // removals leave holes in runs of neighbours), checked against a plain map after every step.
    void agreesWithAMapThroughAddsAndRemoves() {
        std::mt19937 random(20261214);
        TExistingNumbers numbers;
        std::map<std::pair<int, int>, qint64> expected; // (plot, day) -> id
        const auto key = [&] { return std::pair(int(random() % 5000), int(random() % 3)); };
        for (int step = 0; step < 60000; ++step) {
            const auto [plot, day] = key();
            if (random() % 3 == 0) {
                numbers.Remove(Number(plot / 100, plot % 100), day);
                expected.erase({plot, day});
            } else {
                const bool added = numbers.Add(Number(plot / 100, plot % 100), day, step);
                QCOMPARE(added, expected.emplace(std::pair(plot, day), step).second);
            }
            if (step % 1000 == 0 || step > 59000) {
                QCOMPARE(numbers.Count(), int(expected.size()));
                for (int p = 0; p < 5000; p += 7)
                    for (int d = 0; d < 3; ++d) {
                        const auto found = expected.find({p, d});
                        QCOMPARE(numbers.Find(Number(p / 100, p % 100), d),
                                 found == expected.end() ? std::nullopt : std::optional<qint64>(found->second));
                    }
            }
        }
    }

    // A region's worth of numbers in the order a list gives them: all found, none invented.
    void holdsARegion() {
        TExistingNumbers numbers;
        for (int i = 0; i < 300000; ++i) {
            // Made ready for the rest once part of it is listed: the entries so far stay.
            if (i == 1000) numbers.Reserve(300000);
            QVERIFY(numbers.Add(Number(i / 1000 + 1, i % 1000 + 1), i + 1));
        }
        QCOMPARE(numbers.Count(), 300000);
        for (int i = 0; i < 300000; i += 997)
            QCOMPARE(numbers.Find(Number(i / 1000 + 1, i % 1000 + 1)), std::optional<qint64>(i + 1));
        QVERIFY(!numbers.Find(Number(301, 1)));
        QVERIFY(!numbers.Find(Number(1, 1001)));
    }
};

QTEST_GUILESS_MAIN(TestExistingNumbers)
#include "tst_existingnumbers.moc"
