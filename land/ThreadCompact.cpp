#include "land/ThreadCompact.h"

#include <sqlite3.h>

namespace {
// Virtual machine steps between two looks at the stop request.
constexpr int kStepsBetweenChecks = 10000;
} // namespace

void TThreadCompact::Execute() {
    wasCancelled_ = false;
    ReportRange(0, 0);
    // The copy is one statement: a progress callback lets the stop button interrupt it.
    sqlite3_progress_handler(
        Db().handle(), kStepsBetweenChecks,
        [](void* self) -> int { return static_cast<TThreadCompact*>(self)->Cancelled() ? 1 : 0; }, this);
    try {
        Db().vacuumInto(Target);
    } catch (...) {
        sqlite3_progress_handler(Db().handle(), 0, nullptr, nullptr);
        if (Cancelled()) wasCancelled_ = true;
        throw;
    }
    sqlite3_progress_handler(Db().handle(), 0, nullptr, nullptr);
    if (Cancelled()) wasCancelled_ = true;
}

void TThreadCompact::OnFailure(const QString&) {}
