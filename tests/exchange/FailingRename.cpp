/*
 * Defines the program's own rename(), which checks each destination against one mutex-guarded
 * target shared by the whole process. A Scope sets that target and clears it when destroyed; a
 * match is counted and fails with the chosen errno. Scopes must not overlap, since a second
 * replaces the first one's target.
 */
#include "FailingRename.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <string>

namespace {

struct State {
    std::mutex mutex;
    std::string target; // absolute; empty while no scope lives
    int error = 0;
    int refused = 0;
};

State& Shared() {
    static State state;
    return state;
}

std::string AbsolutePath(const char* path) {
    return QFileInfo(QString::fromLocal8Bit(path)).absoluteFilePath().toStdString();
}

} // namespace

namespace FailingRename {

Scope::Scope(const QString& target, int error) {
    State& state = Shared();
    const std::lock_guard lock(state.mutex);
    state.target = QFileInfo(target).absoluteFilePath().toStdString();
    state.error = error;
    state.refused = 0;
}

Scope::~Scope() {
    State& state = Shared();
    const std::lock_guard lock(state.mutex);
    // The count stays, so Refused() still answers until the next Scope resets it.
    state.target.clear();
}

int Refused() {
    State& state = Shared();
    const std::lock_guard lock(state.mutex);
    return state.refused;
}

} // namespace FailingRename

extern "C" int rename(const char* from, const char* to) noexcept {
    // RTLD_NEXT finds the definition after this one; calling rename() by name would recurse.
    static const auto next = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
    State& state = Shared();
    {
        const std::lock_guard lock(state.mutex);
        if (!state.target.empty() && AbsolutePath(to) == state.target) {
            ++state.refused;
            errno = state.error;
            return -1;
        }
    }
    return next(from, to);
}
