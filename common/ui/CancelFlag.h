#pragma once

#include <atomic>
#include <memory>

// A request to stop, set by whoever asks (the progress dialog's button) and read by whoever stops
// (a worker, once per record, from its own thread). Both sides hold a share of one flag, so a
// worker that outlives the dialog it was started under still reads a live flag.
class CancelFlag {
public:
    CancelFlag() = default;
    CancelFlag(const CancelFlag&) = delete;
    CancelFlag& operator=(const CancelFlag&) = delete;

    CancelFlag& operator=(bool requested) {
        m_requested->store(requested);
        return *this;
    }
    operator bool() const { return m_requested->load(); }

    // The reader's share: the same flag, which it cannot set.
    std::shared_ptr<const std::atomic<bool>> Share() const { return m_requested; }

private:
    std::shared_ptr<std::atomic<bool>> m_requested = std::make_shared<std::atomic<bool>>(false);
};
