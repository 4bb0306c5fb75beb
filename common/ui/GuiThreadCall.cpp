#include "common/ui/GuiThreadCall.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace {

// What the two threads share about one call; both hold it, so neither outlives it.
struct PendingCall {
    enum class State { Queued, Running, Done, Withdrawn };
    std::mutex mutex;
    std::condition_variable changed;
    State state = State::Queued;
    std::exception_ptr error; // what fn threw, rethrown in the waiting thread
};

// How often a waiting worker looks at its interruption request.
constexpr std::chrono::milliseconds kPollInterval{25};

} // namespace

bool InGuiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

bool CallInGuiThread(const std::function<void()>& fn) {
    if (InGuiThread()) {
        fn();
        return true;
    }
    auto call = std::make_shared<PendingCall>();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [call, fn] {
            {
                std::lock_guard lock(call->mutex);
                if (call->state == PendingCall::State::Withdrawn) return;
                call->state = PendingCall::State::Running;
            }
            // An exception must not cross the event loop; it goes back to the caller.
            std::exception_ptr error;
            try {
                fn();
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard lock(call->mutex);
            call->error = error;
            call->state = PendingCall::State::Done;
            call->changed.notify_all();
        },
        Qt::QueuedConnection);

    QThread* self = QThread::currentThread();
    std::unique_lock lock(call->mutex);
    while (call->state != PendingCall::State::Done) {
        if (call->state == PendingCall::State::Queued && self->isInterruptionRequested()) {
            call->state = PendingCall::State::Withdrawn;
            return false;
        }
        call->changed.wait_for(lock, kPollInterval);
    }
    if (call->error) std::rethrow_exception(call->error);
    return true;
}
