#pragma once

#include "common/core/ThreadStarter.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace excel {

// One long stream deflated on several threads into one raw deflate stream, as a zip entry holds
// it. The data comes in blocks; each block is deflated on its own and ends on a byte boundary
// with an empty stored block (a sync flush), so that the compressed blocks joined in order are
// one valid stream, which the last block ends. The CRC-32 of the whole is combined from the
// blocks'. The compressed blocks reach the sink in order, in the caller's thread; at most a few
// blocks per thread wait, so memory stays bounded whatever the stream's length. When no thread
// can be started, the blocks are deflated in the caller's thread as they come.
class ParallelDeflate {
public:
    using Sink = std::function<void(const char* data, std::size_t size)>;
    using ThreadStarter = ::ThreadStarter;

    // Threads taken by default at most, so that a machine of many processors does not start
    // dozens for one export: the rows come from one thread, which a few compressing threads at
    // the fast level keep up with, and each thread holds a compressor and blocks in wait.
    static constexpr int kMaxDefaultThreads = 8;

    // `level` as zlib takes it; `threads` below 1 takes the machine's processors, at most
    // kMaxDefaultThreads. Every thread is tried: one that fails to start leaves the work to those
    // that did.
    ParallelDeflate(Sink sink, int level, int threads = 0, const ThreadStarter& start = {});
    // Stops the threads; a stream not finished is dropped.
    ~ParallelDeflate();
    ParallelDeflate(const ParallelDeflate&) = delete;
    ParallelDeflate& operator=(const ParallelDeflate&) = delete;

    // Takes the block's data and gives back an empty buffer to fill next (with its capacity).
    // Throws ExcelError when a block could not be compressed or the sink threw.
    void Write(std::string& block);
    // Compresses what is still pending, ends the stream and hands the rest to the sink.
    void Finish();

    std::uint32_t Crc() const { return m_crc; }
    std::uint64_t Size() const { return m_size; }

private:
    class BlockDeflater;
    struct Job {
        std::string in;
        std::string out;
        std::uint32_t crc = 0;
        bool last = false;
        bool done = false;
        std::exception_ptr failure;
    };

    void StartThreads(int threads, const ThreadStarter& start);
    void Submit(std::string& block, bool last);
    // Hands the finished blocks at the head to the sink; with `wait`, waits for the head first.
    void Drain(bool wait);
    void Run();

    Sink m_sink;
    const int m_level;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::shared_ptr<Job>> m_order;   // every block not yet handed to the sink
    std::deque<std::shared_ptr<Job>> m_pending; // the blocks no thread has taken yet
    std::vector<std::string> m_spare;           // emptied buffers, to be filled again
    bool m_stopping = false;
    std::uint32_t m_crc = 0;
    std::uint64_t m_size = 0;
    std::vector<std::thread> m_threads;
    std::unique_ptr<BlockDeflater> m_here; // the caller's compressor, when no thread started
};

} // namespace excel
