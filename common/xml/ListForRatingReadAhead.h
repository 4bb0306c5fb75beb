#pragma once

#include "common/xml/ListForRatingStream.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Reads the objects of a valuation list in a thread of its own, a bounded number ahead of its
// caller, so that parsing the list and writing what it holds overlap. The objects come in document
// order as the stream gives them; a failure of the stream comes after the objects read before it,
// as the stream itself would raise it. Each object's document is its own, so an object handed over
// belongs to the caller alone. Memory stays bounded: at most `depth` batches of objects wait.
class ListForRatingReadAhead {
public:
    // Takes a stream whose head has been read (its constructor reads it) and starts reading.
    explicit ListForRatingReadAhead(std::unique_ptr<ListForRatingStream> stream, int depth = 8);
    // Stops the reading thread (after the object it is parsing) and waits for it.
    ~ListForRatingReadAhead();
    ListForRatingReadAhead(const ListForRatingReadAhead&) = delete;
    ListForRatingReadAhead& operator=(const ListForRatingReadAhead&) = delete;

    // The next object; false at the end of the document. Throws what the stream threw.
    bool NextObject(ListForRatingObject& object);

    // As the stream gives them, as of the last object read ahead, and the objects read so far.
    qint64 BytesRead() const { return m_bytesRead; }
    qint64 FileSize() const { return m_fileSize; }
    double ReadShare() const { return m_readShare; }
    qint64 ObjectsRead() const { return m_objectsRead; }

    // Objects handed over at a time: the two threads meet once a batch, not once an object.
    static constexpr std::size_t kBatch = 64;

private:
    using Batch = std::vector<ListForRatingObject>;
    void Read();
    bool Hand(Batch& batch);

    std::unique_ptr<ListForRatingStream> m_stream;
    const std::size_t m_depth;
    const qint64 m_fileSize;
    std::atomic<qint64> m_bytesRead{0};
    std::atomic<double> m_readShare{0};
    std::atomic<qint64> m_objectsRead{0};

    std::mutex m_mutex; // guards what follows
    std::condition_variable m_changed;
    std::deque<Batch> m_ready;
    bool m_ended = false;
    bool m_stopping = false;
    std::exception_ptr m_failure;

    Batch m_taken; // the caller's batch, read from m_next on
    std::size_t m_next = 0;

    std::thread m_thread;
};
