/*
 * A reading thread parses objects into batches while the caller takes them one at a time. Read()
 * fills a batch and Hand() queues it, waiting while the queue is full; NextObject() takes a whole
 * batch and then serves from it without locking. One mutex guards the queue and the stop, end and
 * failure state.
 */
#include "common/xml/ListForRatingReadAhead.h"

#include <algorithm>

// A depth below 1 becomes 1, as Hand() could never queue a batch at 0.
ListForRatingReadAhead::ListForRatingReadAhead(std::unique_ptr<ListForRatingStream> stream, int depth)
    : m_stream(std::move(stream)), m_depth(std::size_t(std::max(depth, 1))), m_fileSize(m_stream->FileSize()),
      m_bytesRead(m_stream->BytesRead()), m_readShare(m_stream->ReadShare()), m_thread([this] { Read(); }) {}

ListForRatingReadAhead::~ListForRatingReadAhead() {
    {
        const std::lock_guard lock(m_mutex);
        // Set under the lock, so a Hand() about to wait cannot miss the wake-up.
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

// Puts a batch in line for the caller; false when the caller is gone.
bool ListForRatingReadAhead::Hand(Batch& batch) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_stopping || m_ready.size() < m_depth; });
    if (m_stopping) return false;
    m_ready.push_back(std::exchange(batch, {}));
    lock.unlock();
    m_changed.notify_all();
    batch.reserve(kBatch);
    return true;
}

void ListForRatingReadAhead::Read() {
    Batch batch;
    batch.reserve(kBatch);
    try {
        for (ListForRatingObject object; m_stream->NextObject(object);) {
            batch.push_back(std::move(object));
            ++m_objectsRead;
            m_bytesRead = m_stream->BytesRead();
            m_readShare = m_stream->ReadShare();
            if (batch.size() == kBatch && !Hand(batch)) return;
        }
    } catch (...) {
        const std::lock_guard lock(m_mutex);
        m_failure = std::current_exception();
    }
    // What was read before the end or the failure goes first.
    if (!batch.empty() && !Hand(batch)) return;
    {
        const std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_changed.notify_all();
}

bool ListForRatingReadAhead::NextObject(ListForRatingObject& object) {
    if (m_next == m_taken.size()) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_ready.empty() || m_ended; });
        if (m_ready.empty()) {
            // Clearing the failure makes it surface once; later calls return false.
            if (m_failure) std::rethrow_exception(std::exchange(m_failure, nullptr));
            return false;
        }
        m_taken = std::move(m_ready.front());
        m_ready.pop_front();
        m_next = 0;
        lock.unlock();
        m_changed.notify_all();
    }
    object = std::move(m_taken[m_next++]);
    return true;
}
