#pragma once

#include "common/core/ReadAhead.h"
#include "common/xml/ListForRatingStream.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <variant>

// Reads the objects of a valuation list in a thread of its own, a bounded number ahead of its
// caller, so that parsing the list and writing what it holds overlap. The objects come in document
// order as the stream gives them; a failure of the stream comes after the objects read before it,
// as the stream itself would raise it. Each object's document is its own, so an object handed over
// belongs to the caller alone. Memory stays bounded: at most `depth` batches of objects wait.
//
// What the caller makes of an object without its own resources (reading its values, checking
// them) can be made in that thread too: `prepare` gets each object as it is read and fills the
// `Made` that comes with it. A `prepare` that has taken all the caller needs of the object may
// clear its element, so that the object's document is freed in the reading thread that made it
// (freeing it in the caller's thread costs both threads the allocator's contention).
//
// Where preparing costs as much as parsing, it can have a thread of its own (Stages::Two): it
// takes each object where it waits in the parsing thread's batches and prepares it from a handle
// of its own, so that the object's document is still freed by the thread that parsed it. The
// caller then gets each object's list and what was made of it, without its element.
template <class Made = std::monostate>
class ListForRatingReadAhead {
public:
    using Prepare = std::function<void(ListForRatingObject&, Made&)>;
    enum class Stages { One, Two };

    // Takes a stream whose head has been read (its constructor reads it) and starts reading.
    explicit ListForRatingReadAhead(std::unique_ptr<ListForRatingStream> stream, int depth = 8,
                                    Prepare prepare = {}, Stages stages = Stages::One)
        : m_stream(std::move(stream)), m_prepare(std::move(prepare)), m_fileSize(m_stream->FileSize()),
          m_bytesRead(m_stream->BytesRead()), m_readShare(m_stream->ReadShare()),
          m_parsed(stages == Stages::Two ? std::make_unique<ReadAhead<ListForRatingObject>>(
                                               [this](ListForRatingObject& object) { return Parse(object); },
                                               kBatch, kParsedDepth)
                                         : nullptr),
          m_ahead([this](Item& item) { return m_parsed ? Prepared(item) : Read(item); }, kBatch,
                  std::size_t(std::max(depth, 1))) {}
    // Stops the reading threads (after the object each is making) and waits for them.
    ~ListForRatingReadAhead() = default;
    ListForRatingReadAhead(const ListForRatingReadAhead&) = delete;
    ListForRatingReadAhead& operator=(const ListForRatingReadAhead&) = delete;

    // The next object and what was made of it; false at the end of the document. Throws what the
    // stream threw, or what `prepare` threw.
    bool NextObject(ListForRatingObject& object, Made& made) {
        // What object and made held goes back to the reading thread, to be freed there.
        Item* next = m_ahead.Next();
        if (!next) return false;
        std::swap(object, next->object);
        std::swap(made, next->made);
        return true;
    }
    // The next object and what was made of it where they wait, for the caller to use and take
    // from without moving them whole; valid until the next call, and freed in the reading thread
    // after it. Null at the end; throws as NextObject.
    struct Item {
        ListForRatingObject object;
        Made made;
    };
    Item* Next() { return m_ahead.Next(); }
    // The item `distance` places after the one Next() gave last, when it is at hand; null
    // otherwise (see ReadAhead::Ahead).
    const Item* Ahead(std::size_t distance) const { return m_ahead.Ahead(distance); }
    bool NextObject(ListForRatingObject& object) {
        Made made;
        return NextObject(object, made);
    }

    // From now on the objects are only read (parsed and checked), without `prepare`: for a caller
    // that only counts the rest. Objects already prepared still come first.
    void StopPreparing() { m_preparing = false; }

    // As the stream gives them, as of the last object read ahead, and the objects read so far.
    qint64 BytesRead() const { return m_bytesRead; }
    qint64 FileSize() const { return m_fileSize; }
    double ReadShare() const { return m_readShare; }
    qint64 ObjectsRead() const { return m_objectsRead; }

    // Objects handed over at a time: the two threads meet once a batch, not once an object.
    static constexpr std::size_t kBatch = 64;

private:
    // Batches of parsed objects waiting for the preparing thread (a few megabytes of documents).
    static constexpr std::size_t kParsedDepth = 4;

    // In the reading (parsing) thread.
    bool Parse(ListForRatingObject& object) {
        if (!m_stream->NextObject(object)) return false;
        ++m_objectsRead;
        m_bytesRead = m_stream->BytesRead();
        m_readShare = m_stream->ReadShare();
        return true;
    }
    bool Read(Item& item) {
        if (!Parse(item.object)) return false;
        if (m_prepare && m_preparing) m_prepare(item.object, item.made);
        return true;
    }
    // In the preparing thread: the parsed object stays where it waits, to be freed by its thread.
    bool Prepared(Item& item) {
        const ListForRatingObject* parsed = m_parsed->Next();
        if (!parsed) return false;
        item.object.List = parsed->List;
        if (m_prepare && m_preparing) {
            ListForRatingObject object = *parsed;
            m_prepare(object, item.made);
        }
        return true;
    }

    std::unique_ptr<ListForRatingStream> m_stream;
    const Prepare m_prepare;
    const qint64 m_fileSize;
    std::atomic<qint64> m_bytesRead{0};
    std::atomic<double> m_readShare{0};
    std::atomic<qint64> m_objectsRead{0};
    std::atomic<bool> m_preparing{true};
    // The parsing thread when the objects are prepared in a thread of their own; made before the
    // preparing thread, which takes from it, and stopped after it.
    std::unique_ptr<ReadAhead<ListForRatingObject>> m_parsed;
    ReadAhead<Item> m_ahead; // last: its thread starts once everything above is made
};
