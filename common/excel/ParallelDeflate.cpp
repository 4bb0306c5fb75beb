#include "common/excel/ParallelDeflate.h"

#include "common/excel/ExcelError.h"

#include <zlib.h>

#include <algorithm>

namespace excel {

namespace {

// A raw stream, without zlib's header and trailer: a zip entry carries its own.
constexpr int kRawWindowBits = -15;
constexpr int kMemLevel = 8;

[[noreturn]] void deflateFailed(int code) {
    throw ExcelError(QStringLiteral("Ошибка сжатия данных книги Excel (zlib %1)").arg(code));
}

// Deflates one block with a stream made ready for it; the block ends the whole stream when `last`.
void deflateBlock(z_stream& z, std::string& in, std::string& out, bool last) {
    z.next_in = reinterpret_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    // Room for the block as deflate may grow it, and for the flush's marker.
    out.resize(deflateBound(&z, uLong(in.size())) + 64);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    for (;;) {
        const int code = deflate(&z, flush);
        if (code == Z_STREAM_ERROR) deflateFailed(code);
        if (last ? code == Z_STREAM_END : z.avail_in == 0 && z.avail_out > 0) break;
        const std::size_t used = out.size() - z.avail_out;
        out.resize(out.size() * 2);
        z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
        z.avail_out = uInt(out.size() - used);
    }
    out.resize(out.size() - z.avail_out);
}

} // namespace

// One compressor, made ready at its first block and reset for each next one.
class ParallelDeflate::BlockDeflater {
public:
    explicit BlockDeflater(int level) : m_level(level) {}
    ~BlockDeflater() {
        if (m_ready) deflateEnd(&m_z);
    }
    BlockDeflater(const BlockDeflater&) = delete;
    BlockDeflater& operator=(const BlockDeflater&) = delete;

    // Deflates the job's block into its output, or keeps the failure in it.
    void Deflate(Job& job) {
        try {
            if (!m_ready) {
                const int code = deflateInit2(&m_z, m_level, Z_DEFLATED, kRawWindowBits, kMemLevel, Z_DEFAULT_STRATEGY);
                if (code != Z_OK) deflateFailed(code);
                m_ready = true;
            } else {
                deflateReset(&m_z);
            }
            job.crc = std::uint32_t(crc32_z(0L, reinterpret_cast<const Bytef*>(job.in.data()), job.in.size()));
            deflateBlock(m_z, job.in, job.out, job.last);
        } catch (...) {
            job.failure = std::current_exception();
        }
    }

private:
    const int m_level;
    z_stream m_z{};
    bool m_ready = false;
};

ParallelDeflate::ParallelDeflate(Sink sink, int level, int threads, const ThreadStarter& start)
    : m_sink(std::move(sink)), m_level(level) {
    if (threads < 1)
        threads = std::clamp(int(std::thread::hardware_concurrency()), 1, kMaxDefaultThreads);
    m_crc = std::uint32_t(crc32_z(0L, Z_NULL, 0));
    StartThreads(threads, start);
    if (m_threads.empty()) m_here = std::make_unique<BlockDeflater>(m_level);
}

void ParallelDeflate::StartThreads(int threads, const ThreadStarter& start) {
    m_threads.reserve(std::size_t(threads));
    for (int i = 0; i < threads; ++i) {
        try {
            m_threads.push_back(StartThread(start, [this] { Run(); }));
        } catch (const std::exception&) {
            // The system gives no thread now (std::system_error) or no memory for one; another
            // may still start once a thread of the system ends. Those started do the work, or the
            // caller's thread when none did.
        }
    }
}

ParallelDeflate::~ParallelDeflate() {
    {
        const std::lock_guard lock(m_mutex);
        m_pending.clear();
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void ParallelDeflate::Run() {
    BlockDeflater deflater(m_level);
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
            if (m_pending.empty()) break;
            job = std::move(m_pending.front());
            m_pending.pop_front();
        }
        deflater.Deflate(*job);
        {
            const std::lock_guard lock(m_mutex);
            job->done = true;
        }
        m_changed.notify_all();
    }
}

void ParallelDeflate::Submit(std::string& block, bool last) {
    auto job = std::make_shared<Job>();
    job->in.swap(block);
    job->last = last;
    if (m_here) {
        m_here->Deflate(*job);
        job->done = true;
    }
    {
        const std::lock_guard lock(m_mutex);
        if (!m_spare.empty()) {
            block = std::move(m_spare.back());
            m_spare.pop_back();
        }
        m_order.push_back(job);
        if (!m_here) m_pending.push_back(std::move(job));
    }
    m_changed.notify_all();
    Drain(false);
    const std::size_t most = 2 * m_threads.size() + 1;
    for (;;) {
        {
            const std::lock_guard lock(m_mutex);
            if (m_order.size() <= most) break;
        }
        Drain(true);
    }
}

void ParallelDeflate::Write(std::string& block) {
    Submit(block, false);
}

void ParallelDeflate::Finish() {
    std::string end;
    Submit(end, true);
    for (;;) {
        {
            const std::lock_guard lock(m_mutex);
            if (m_order.empty()) break;
        }
        Drain(true);
    }
}

void ParallelDeflate::Drain(bool wait) {
    for (;;) {
        std::shared_ptr<Job> head;
        {
            std::unique_lock lock(m_mutex);
            if (m_order.empty()) return;
            if (wait) m_changed.wait(lock, [this] { return m_order.front()->done; });
            else if (!m_order.front()->done) return;
            head = std::move(m_order.front());
            m_order.pop_front();
        }
        wait = false;
        if (head->failure) std::rethrow_exception(head->failure);
        m_crc = std::uint32_t(crc32_combine64(m_crc, head->crc, z_off64_t(head->in.size())));
        m_size += head->in.size();
        m_sink(head->out.data(), head->out.size());
        head->in.clear();
        const std::lock_guard lock(m_mutex);
        m_spare.push_back(std::move(head->in));
    }
}

} // namespace excel
