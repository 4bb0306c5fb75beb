// The read-ahead of the imports: items come in order, a failure after the items made before it,
// and what the caller is done with is freed in the producer's thread, not the caller's.
#include "common/core/ReadAhead.h"

#include <QtTest>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

class TestReadAhead : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void itemsComeInOrderAndAreFreedByTheProducer() {
        struct Item {
            int value = -1;
            std::shared_ptr<void> block; // notes the thread that frees it
        };
        constexpr int kItems = 1000;
        constexpr std::size_t kBatch = 8;
        constexpr std::size_t kDepth = 2;
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<int> freedByCaller{0};
        std::atomic<int> freedElsewhere{0};
        const auto noteFree = [&](void*) {
            (std::this_thread::get_id() == caller ? freedByCaller : freedElsewhere)++;
        };
        int taken = 0;
        {
            int made = 0;
            ReadAhead<Item> ahead(
                [&](Item& item) {
                    if (made == kItems) return false;
                    item.value = made++;
                    item.block = std::shared_ptr<void>(nullptr, noteFree);
                    return true;
                },
                kBatch, kDepth);
            Item item;
            for (; ahead.Next(item); ++taken)
                QCOMPARE(item.value, taken);
            QCOMPARE(freedByCaller.load(), 0);
        }
        QCOMPARE(taken, kItems);
        QCOMPARE(freedByCaller + freedElsewhere, kItems);
        // Only the batches still waiting or taken when the caller stopped are freed by the caller.
        QVERIFY2(freedByCaller <= int((kDepth + 2) * kBatch) + 1, qPrintable(QString::number(freedByCaller)));
    }

    void failureComesAfterTheItemsBeforeIt() {
        int made = 0;
        ReadAhead<int> ahead(
            [&](int& item) {
                if (made == 5) throw std::runtime_error("damaged");
                item = made++;
                return true;
            },
            2);
        int item = 0;
        for (int i = 0; i < 5; ++i) {
            QVERIFY(ahead.Next(item));
            QCOMPARE(item, i);
        }
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ahead.Next(item));
    }

    // Where no thread could start, the items are made in the thread that takes them, as it comes
    // to them: in order, by batch or by item, with a failure after the items before it.
    void inTheCallersThreadTheSameItemsAndFailure() {
        const std::thread::id caller = std::this_thread::get_id();
        const auto producer = [&](int& made) {
            return [&made, caller](int& item) {
                if (std::this_thread::get_id() != caller) throw std::logic_error("made in another thread");
                if (made == 5) throw std::runtime_error("damaged");
                item = made++;
                return true;
            };
        };
        int made = 0;
        ReadAhead<int> ahead(producer(made), 2, ReadAhead<int>::InCallerThread{});
        QCOMPARE(made, 0); // nothing before it is asked for
        int item = 0;
        for (int i = 0; i < 5; ++i) {
            QVERIFY(ahead.Next(item));
            QCOMPARE(item, i);
        }
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ahead.Next(item));

        int batched = 0;
        ReadAhead<int> batches(producer(batched), 2, ReadAhead<int>::InCallerThread{});
        QCOMPARE(batches.TakeBatch(), std::vector<int>({0, 1}));
        QCOMPARE(batches.TakeBatch(), std::vector<int>({2, 3}));
        QCOMPARE(batches.TakeBatch(), std::vector<int>({4}));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, batches.TakeBatch());
    }
};

QTEST_APPLESS_MAIN(TestReadAhead)
#include "tst_readahead.moc"
