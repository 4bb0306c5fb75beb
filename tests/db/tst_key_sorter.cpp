/*
 * Checks the order in which KeySorter returns keys, covering nulls, ties and texts of several
 * megabytes. Each test fills a sorter through its add calls and drains it through one shared
 * helper. The result is compared with a handwritten list or with a reference sort.
 */
#include "common/db/KeySorter.h"
#include "common/db/SqlFunctions.h"

#include <QtTest>
#include <string>

using namespace db;

class TestKeySorter : public QObject {
    Q_OBJECT

    static std::vector<qint64> sorted(KeySorter& sorter, bool ascending) {
        std::vector<qint64> out{-1, -2, -3}; // stale contents are replaced
        sorter.takeSortedKeys(ascending, out);
        return out;
    }

private Q_SLOTS:
    // Ascending order puts nulls before the empty text, and ties keep the order of adding: b (10)
    // stays ahead of B (13).
    void nullsEmptyTextsAndTies() {
        KeySorter texts(KeySorter::Values::Texts);
        texts.addText(10, "b", 1);
        texts.addNull(11);
        texts.addText(12, "", 0);
        texts.addText(13, "B", 1);
        texts.addNull(14);
        QCOMPARE(sorted(texts, true), (std::vector<qint64>{11, 14, 12, 10, 13}));
        QCOMPARE(texts.size(), std::size_t(0)); // the buffers were released

        KeySorter numbers(KeySorter::Values::Numbers, 2);
        numbers.addNumber(1, 2.5);
        numbers.addNull(2);
        numbers.addNumber(3, -0.0);
        numbers.addNumber(4, 0.0);
        numbers.addNumber(5, 2.5);
        // Descending moves the null last without reversing ties: 1 stays before 5, and 3 before 4
        // because -0.0 equals 0.0.
        QCOMPARE(sorted(numbers, false), (std::vector<qint64>{1, 5, 3, 4, 2}));

        KeySorter empty(KeySorter::Values::Numbers);
        QVERIFY(sorted(empty, true).empty());
    }

    // Texts fill several blocks, and one text is larger than a block: every text must still be
    // read whole where it was stored.
    void textsSpanningManyBlocks() {
        std::vector<std::string> values;
        // Keys 0 and 26 are both runs of the letter a, so comparing them must read past 40000
        // equal characters.
        for (int i = 0; i < 300; ++i)
            values.push_back(std::string(40000 + i, char('a' + i % 26)) + std::to_string(i));
        values.push_back(std::string(5 << 20, 'm') + "Я");
        values.push_back(std::string(5 << 20, 'm') + "я"); // equal to the one before
        KeySorter sorter(KeySorter::Values::Texts);
        for (std::size_t i = 0; i < values.size(); ++i)
            sorter.addText(qint64(i), values[i].data(), values[i].size());
        std::vector<qint64> expected(values.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            expected[i] = qint64(i);
        // Stable sorting from ascending keys leaves the equal texts 300 and 301 in the order they
        // were added.
        std::stable_sort(expected.begin(), expected.end(), [&](qint64 a, qint64 b) {
            const std::string& x = values[std::size_t(a)];
            const std::string& y = values[std::size_t(b)];
            return compareRuNoCaseUtf8(x.data(), int(x.size()), y.data(), int(y.size())) < 0;
        });
        QCOMPARE(sorted(sorter, true), expected);
    }
};

QTEST_GUILESS_MAIN(TestKeySorter)
#include "tst_key_sorter.moc"
