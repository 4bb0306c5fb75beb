#pragma once

#include "common/core/ReadAhead.h"
#include "common/xml/ListForRatingStream.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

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
// caller then gets each object's list and what was made of it, without its element. Where it
// costs more, several threads can prepare: each takes a batch of parsed objects in its turn, and
// the caller gets the prepared batches in the same turns, so the objects still come in document
// order. What a preparing thread made is freed in that thread.
template <class Made = std::monostate>
class ListForRatingReadAhead {
public:
    using Prepare = std::function<void(ListForRatingObject&, Made&)>;
    enum class Stages { One, Two };

    // Takes a stream whose head has been read (its constructor reads it) and starts reading.
    // `preparingThreads` counts with Stages::Two only; `depth` batches wait in all. Each thread is
    // tried (through `start`); one that cannot start (the system gives no more threads, or no
    // memory for one) leaves its work to those that did: the preparing threads that started take
    // the turns of those that did not, and where none did, or the reading thread did not, the
    // caller's thread does that work as it takes the objects. Thus no thread that cannot start
    // ends the reading.
    explicit ListForRatingReadAhead(std::unique_ptr<ListForRatingStream> stream, int depth = 8,
                                    Prepare prepare = {}, Stages stages = Stages::One,
                                    int preparingThreads = 1, const ThreadStarter& start = {})
        : m_stream(std::move(stream)), m_prepare(std::move(prepare)), m_fileSize(m_stream->FileSize()),
          m_bytesRead(m_stream->BytesRead()), m_readShare(m_stream->ReadShare()),
          m_parsed(stages == Stages::Two ? StartParsing(start) : nullptr),
          m_preparing(m_parsed ? std::size_t(std::max(preparingThreads, 1)) : 1),
          m_turns(m_preparing.size()) {
        StartLanes(std::max<std::size_t>(std::size_t(std::max(depth, 1)) / m_preparing.size(), 1), start);
    }
    // Stops the reading threads (after the object each is making) and waits for them.
    ~ListForRatingReadAhead() {
        {
            const std::lock_guard lock(m_turnMutex);
            m_stopping = true;
        }
        m_turnChanged.notify_all();
        m_lanes.clear(); // before the parsing thread they take from
    }
    ListForRatingReadAhead(const ListForRatingReadAhead&) = delete;
    ListForRatingReadAhead& operator=(const ListForRatingReadAhead&) = delete;

    // The next object and what was made of it; false at the end of the document. Throws what the
    // stream threw, or what `prepare` threw.
    bool NextObject(ListForRatingObject& object, Made& made) {
        // What object and made held goes back to the reading thread, to be freed there.
        Item* next = Next();
        if (!next) return false;
        std::swap(object, next->object);
        std::swap(made, next->made);
        return true;
    }
    // The next object and what was made of it where they wait, for the caller to use and take
    // from without moving them whole; they stay there, with the objects of their batch, until the
    // call after the batch's last one (AtBatchEnd), and are freed in the reading thread after it.
    // Null at the end; throws as NextObject.
    struct Item {
        ListForRatingObject object;
        Made made;
    };
    Item* Next() {
        // A turn's batch holds kBatch objects; only the document's last one holds fewer.
        if (m_takenInTurn == kBatch) NextLane();
        if (m_ended) return nullptr;
        try {
            if (Item* item = m_lanes[m_lane]->Next()) {
                ++m_takenInTurn;
                return item;
            }
            // The document ended in this lane's turn: a failure of it comes in the turn after.
            for (std::size_t i = 1; i < m_lanes.size(); ++i) {
                NextLane();
                if (m_lanes[m_lane]->Next()) throw std::logic_error("objects read after the end of the list");
            }
        } catch (...) {
            m_ended = true;
            throw;
        }
        m_ended = true;
        return nullptr;
    }
    // The item `distance` places after the one Next() gave last, when it is at hand; null
    // otherwise (see ReadAhead::Ahead).
    const Item* Ahead(std::size_t distance) const { return m_lanes[m_lane]->Ahead(distance); }
    // Whether the item Next() gave last is the last of its batch: the next call may free the batch.
    bool AtBatchEnd() const { return Ahead(1) == nullptr; }
    bool NextObject(ListForRatingObject& object) {
        Made made;
        return NextObject(object, made);
    }

    // From now on the objects are only read (parsed and checked), without `prepare`: for a caller
    // that only counts the rest. Objects already prepared still come first.
    void StopPreparing() { m_preparingOn = false; }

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
        if (m_prepare && m_preparingOn) m_prepare(item.object, item.made);
        return true;
    }

    // The parsing thread of Stages::Two; where it cannot start, the preparing threads parse each
    // batch when they take it, one at a time.
    std::unique_ptr<ReadAhead<ListForRatingObject>> StartParsing(const ThreadStarter& start) {
        auto parse = [this](ListForRatingObject& object) { return Parse(object); };
        try {
            return std::make_unique<ReadAhead<ListForRatingObject>>(parse, kBatch, kParsedDepth, start);
        } catch (const std::exception&) {
            return std::make_unique<ReadAhead<ListForRatingObject>>(
                parse, kBatch, typename ReadAhead<ListForRatingObject>::InCallerThread{});
        }
    }

    // What a lane makes of each object: the lane's number is its place in the turns.
    auto LaneWork(std::size_t lane) {
        return [this, lane](Item& item) { return m_parsed ? Prepared(m_preparing[lane], lane, item) : Read(item); };
    }

    // Starts the lanes, one a preparing thread (or the one reading thread of Stages::One), trying
    // every one: a lane that fails to start is passed over, and those started after it take the
    // next numbers, so the turns go round the lanes started. The turn may already have come to a
    // number no lane took, and the started ones wait for it until they are told. With no lane
    // started, the caller's thread is the one lane.
    void StartLanes(std::size_t laneDepth, const ThreadStarter& start) {
        m_lanes.reserve(m_preparing.size()); // a lane started is never lost to a failed push
        for (std::size_t tried = 0; tried < m_preparing.size(); ++tried) {
            try {
                m_lanes.push_back(std::make_unique<ReadAhead<Item>>(LaneWork(m_lanes.size()), kBatch, laneDepth, start));
            } catch (const std::exception&) {
                // The system gives no more threads (std::system_error) or no memory for one.
            }
        }
        if (m_lanes.empty())
            m_lanes.push_back(
                std::make_unique<ReadAhead<Item>>(LaneWork(0), kBatch, typename ReadAhead<Item>::InCallerThread{}));
        if (m_lanes.size() == m_preparing.size()) return;
        {
            const std::lock_guard lock(m_turnMutex);
            m_turns = m_lanes.size();
            if (m_turn >= m_turns) m_turn = 0;
        }
        m_turnChanged.notify_all();
    }

    void NextLane() {
        m_lane = (m_lane + 1) % m_lanes.size();
        m_takenInTurn = 0;
    }

    // A preparing thread's batch of parsed objects, which goes back to the parsing thread, to be
    // freed there, once its objects are prepared.
    struct Preparing {
        std::vector<ListForRatingObject> parsed;
        std::size_t next = 0;
    };

    // In a preparing thread: the parsed object stays where it waits, to be freed by its thread.
    bool Prepared(Preparing& preparing, std::size_t lane, Item& item) {
        if (preparing.next == preparing.parsed.size() && !TakeTurn(preparing, lane)) return false;
        const ListForRatingObject& parsed = preparing.parsed[preparing.next++];
        item.object.List = parsed.List;
        if (m_prepare && m_preparingOn) {
            ListForRatingObject object = parsed;
            m_prepare(object, item.made);
        }
        return true;
    }
    // Waits for the lane's turn and takes the next batch of parsed objects; false at the end of the
    // document or when the reading stops.
    bool TakeTurn(Preparing& preparing, std::size_t lane) {
        if (!preparing.parsed.empty()) m_parsed->GiveBack(std::exchange(preparing.parsed, {}));
        preparing.next = 0;
        {
            std::unique_lock lock(m_turnMutex);
            m_turnChanged.wait(lock, [&] { return m_turn == lane || m_stopping; });
            if (m_stopping) return false;
        }
        // The turn passes on whatever the taking gives: the next lane then finds the end too.
        struct PassTurn {
            ListForRatingReadAhead& ahead;
            ~PassTurn() {
                {
                    const std::lock_guard lock(ahead.m_turnMutex);
                    ahead.m_turn = (ahead.m_turn + 1) % ahead.m_turns;
                }
                ahead.m_turnChanged.notify_all();
            }
        } passTurn{*this};
        preparing.parsed = m_parsed->TakeBatch();
        return !preparing.parsed.empty();
    }

    std::unique_ptr<ListForRatingStream> m_stream;
    const Prepare m_prepare;
    const qint64 m_fileSize;
    std::atomic<qint64> m_bytesRead{0};
    std::atomic<double> m_readShare{0};
    std::atomic<qint64> m_objectsRead{0};
    std::atomic<bool> m_preparingOn{true};
    // The parsing thread when the objects are prepared in threads of their own; made before the
    // preparing threads, which take from it, and stopped after them.
    std::unique_ptr<ReadAhead<ListForRatingObject>> m_parsed;
    std::vector<Preparing> m_preparing; // by lane

    std::mutex m_turnMutex; // guards the turn and the stop
    std::condition_variable m_turnChanged;
    std::size_t m_turn = 0; // the lane that takes the next parsed batch
    std::size_t m_turns;    // the lanes that take turns: those started
    bool m_stopping = false;

    // The caller's lane and the objects it has taken of the lane's batch.
    std::size_t m_lane = 0;
    std::size_t m_takenInTurn = 0;
    bool m_ended = false; // the end or a failure was given

    // The lanes of prepared objects, one a preparing thread that started (one in all where the
    // objects are read and prepared in one thread, or in the caller's); last: their threads start
    // once everything above is made.
    std::vector<std::unique_ptr<ReadAhead<Item>>> m_lanes;
};
