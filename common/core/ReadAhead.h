#pragma once

#include "common/core/ThreadStarter.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// Makes items in a thread of its own, a bounded number ahead of the caller that takes them, so
// that making the items (reading and converting) and using them (writing) overlap. Items come in
// the order they were made; a failure of the producer comes after the items made before it, as
// the producer itself raised it. Memory stays bounded: at most `depth` batches wait, and about as
// many that the caller is done with wait to be freed.
//
// The items the caller has taken go back to the producer's thread, a batch at a time, and are
// freed there: memory one thread allocates and another frees costs both threads a lock of the
// allocator for every block, which made the two threads wait on each other more than they worked.
//
// While a ReadAhead lives, what its producer reads (a file, a connection and its statements)
// belongs to the producer's thread alone.
//
// Where no thread could be started for it, a ReadAhead made InCallerThread makes the items in the
// thread that takes them, a batch at a time, with the same order, failures and lifetimes.
template <class T>
class ReadAhead {
public:
    // Fills the next item and returns true, or returns false at the end. Runs in the thread.
    using Producer = std::function<bool(T&)>;

    // Starts making items at once. `batch` items are handed over at a time: the two threads meet
    // once a batch, not once an item. Throws what `start` throws when the thread cannot start.
    ReadAhead(Producer produce, std::size_t batch, std::size_t depth = 4, const ThreadStarter& start = {})
        : m_produce(std::move(produce)), m_batch(std::max<std::size_t>(batch, 1)),
          m_depth(std::max<std::size_t>(depth, 1)), m_thread(StartThread(start, [this] { Run(); })) {}
    struct InCallerThread {};
    ReadAhead(Producer produce, std::size_t batch, InCallerThread)
        : m_produce(std::move(produce)), m_batch(std::max<std::size_t>(batch, 1)), m_depth(1), m_here(true) {}

    // Stops the producer (after the item it is making) and waits for it.
    ~ReadAhead() {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next item; false at the end. Throws what the producer threw. What `item` held before
    // is freed in the producer's thread.
    bool Next(T& item) {
        T* next = Next();
        if (!next) return false;
        using std::swap;
        swap(item, *next);
        return true;
    }
    // The next item where it waits, for the caller to use or take from without moving it whole;
    // valid until the next call, and freed in the producer's thread after it. Null at the end.
    T* Next() {
        if (m_next == m_taken.size() && m_here) {
            m_taken.clear(); // freed where it was made, here
            m_next = 0;
            MakeHere(m_taken);
            if (m_taken.empty()) {
                if (m_failure) std::rethrow_exception(std::exchange(m_failure, nullptr));
                return nullptr;
            }
        } else if (m_next == m_taken.size()) {
            std::unique_lock lock(m_mutex);
            WaitForBatch(lock);
            if (m_ready.empty()) {
                if (m_failure) std::rethrow_exception(std::exchange(m_failure, nullptr));
                return nullptr;
            }
            if (!m_taken.empty()) m_spent.push_back(std::move(m_taken));
            m_taken = std::move(m_ready.front());
            m_ready.pop_front();
            m_next = 0;
            WakeProducerIfRoom(lock);
        }
        return &m_taken[m_next++];
    }
    // For callers that share the items out among threads of their own, a batch at a time: the
    // next batch whole, empty at the end; throws what the producer threw, once. Safe from several
    // threads at a time, but not beside Next(). Each batch taken goes back by GiveBack, so that
    // its items are freed in the producer's thread (InCallerThread: the takers make the batches
    // one at a time, and free what was given back).
    std::vector<T> TakeBatch() {
        std::unique_lock lock(m_mutex);
        if (m_here) {
            m_spent.clear();
            Batch batch;
            MakeHere(batch);
            if (batch.empty() && m_failure) std::rethrow_exception(std::exchange(m_failure, nullptr));
            return batch;
        }
        WaitForBatch(lock);
        if (m_ready.empty()) {
            if (m_failure) std::rethrow_exception(std::exchange(m_failure, nullptr));
            return {};
        }
        Batch batch = std::move(m_ready.front());
        m_ready.pop_front();
        WakeProducerIfRoom(lock);
        return batch;
    }
    void GiveBack(std::vector<T>&& batch) {
        const std::lock_guard lock(m_mutex);
        m_spent.push_back(std::move(batch));
    }
    // The item `distance` places after the one Next() gave last, when it has been handed over
    // with it; null otherwise. For a caller that starts loading what that item will need.
    const T* Ahead(std::size_t distance) const {
        const std::size_t at = m_next + distance - 1;
        return distance > 0 && at < m_taken.size() ? &m_taken[at] : nullptr;
    }

private:
    using Batch = std::vector<T>;

    void Run() {
        Batch batch;
        batch.reserve(m_batch);
        try {
            for (T item; m_produce(item); item = T()) {
                batch.push_back(std::move(item));
                if (batch.size() == m_batch && !Hand(batch)) return;
            }
        } catch (...) {
            const std::lock_guard lock(m_mutex);
            m_failure = std::current_exception();
        }
        // What was made before the end or the failure goes first.
        if (!batch.empty() && !Hand(batch)) return;
        {
            const std::lock_guard lock(m_mutex);
            m_ended = true;
        }
        m_changed.notify_all();
    }

    // InCallerThread: the next batch, made where it is taken; a failure ends the items and comes
    // after those made before it.
    void MakeHere(Batch& batch) {
        if (m_ended) return;
        batch.reserve(m_batch);
        try {
            for (T item; batch.size() < m_batch; item = T()) {
                if (!m_produce(item)) {
                    m_ended = true;
                    return;
                }
                batch.push_back(std::move(item));
            }
        } catch (...) {
            m_failure = std::current_exception();
            m_ended = true;
        }
    }

    // A thread waits only for what it cannot go on without, and is woken only when it can go on:
    // on a virtual machine, waking a thread costs about as much as making a batch. A producer that
    // found the line full goes on once half of it has been taken, so that it is woken once for
    // several batches rather than for each.
    void WaitForBatch(std::unique_lock<std::mutex>& lock) {
        ++m_takersWaiting;
        m_changed.wait(lock, [this] { return !m_ready.empty() || m_ended; });
        --m_takersWaiting;
    }
    void WakeProducerIfRoom(std::unique_lock<std::mutex>& lock) {
        const bool wake = m_producerWaits && m_ready.size() <= m_depth / 2;
        lock.unlock();
        if (wake) m_changed.notify_all();
    }

    // Puts a batch in line for the caller and takes back a batch the caller is done with, whose
    // items are freed here and whose room the next batch reuses; false when the caller is gone.
    bool Hand(Batch& batch) {
        std::unique_lock lock(m_mutex);
        if (m_ready.size() >= m_depth) {
            m_producerWaits = true;
            m_changed.wait(lock, [this] { return m_stopping || m_ready.size() <= m_depth / 2; });
            m_producerWaits = false;
        }
        if (m_stopping) return false;
        m_ready.push_back(std::exchange(batch, {}));
        if (!m_spent.empty()) {
            batch = std::move(m_spent.back());
            m_spent.pop_back();
        }
        const bool wake = m_takersWaiting > 0;
        lock.unlock();
        if (wake) m_changed.notify_all();
        batch.clear();
        batch.reserve(m_batch);
        return true;
    }

    const Producer m_produce;
    const std::size_t m_batch;
    const std::size_t m_depth;

    std::mutex m_mutex; // guards what follows
    std::condition_variable m_changed;
    std::deque<Batch> m_ready;
    std::vector<Batch> m_spent; // taken by the caller, to be freed by the producer (a few at most)
    bool m_ended = false;
    bool m_stopping = false;
    bool m_producerWaits = false; // for room in the line
    int m_takersWaiting = 0;      // callers waiting for a batch
    std::exception_ptr m_failure;
    const bool m_here = false; // InCallerThread

    Batch m_taken; // the caller's batch, taken from m_next on (the items before it are spent)
    std::size_t m_next = 0;

    std::thread m_thread; // last: started once everything above is made (none InCallerThread)
};
