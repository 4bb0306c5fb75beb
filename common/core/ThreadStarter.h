#pragma once

#include <functional>
#include <thread>
#include <utility>

// Starts a thread that runs `work`. Where none is given, std::thread's constructor does, which
// throws std::system_error when the system gives no more threads; tests give one that fails, to
// see that a thread that cannot start stops nothing else.
using ThreadStarter = std::function<std::thread(std::function<void()> work)>;

inline std::thread StartThread(const ThreadStarter& start, std::function<void()> work) {
    return start ? start(std::move(work)) : std::thread(std::move(work));
}
