#pragma once

#include <functional>
#include <system_error>
#include <thread>
#include <utility>

// Starts a thread that runs `work`. Where none is given, std::thread's constructor does, which
// throws std::system_error when the system gives no more threads; tests give one that fails, to
// see that a thread that cannot start stops nothing else.
using ThreadStarter = std::function<std::thread(std::function<void()> work)>;

// A thread the system did not start, with the system's reason (`code()`): what failed is told to
// the user in words of our own, the system's text beside them.
class ThreadStartError : public std::system_error {
public:
    explicit ThreadStartError(std::error_code code) : std::system_error(code) {}
};

inline std::thread StartThread(const ThreadStarter& start, std::function<void()> work) {
    try {
        return start ? start(std::move(work)) : std::thread(std::move(work));
    } catch (const ThreadStartError&) {
        throw;
    } catch (const std::system_error& e) {
        throw ThreadStartError(e.code());
    }
}
