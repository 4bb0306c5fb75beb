#include "common/dialogs/ThreadCompact.h"

#include "common/db/SqlError.h"

#include <QScopeGuard>

#include <sqlite3.h>

namespace {
// Virtual machine steps between two looks at the stop request.
constexpr int kStepsBetweenChecks = 10000;
} // namespace

void TThreadCompact::Execute() {
    m_wasCancelled = false;
    ReportRange(0, 0);
    // The copy is one statement: a progress callback lets the stop button interrupt it.
    sqlite3_progress_handler(
        Db().handle(), kStepsBetweenChecks,
        [](void* self) -> int { return static_cast<TThreadCompact*>(self)->Cancelled() ? 1 : 0; }, this);
    // Whether the copy ends or fails (a stop makes it fail), the callback goes and a stop is noted.
    const auto finish = qScopeGuard([this] {
        sqlite3_progress_handler(Db().handle(), 0, nullptr, nullptr);
        if (Cancelled()) m_wasCancelled = true;
    });
    Db().vacuumInto(Target);
    VerifyCopy();
}

void TThreadCompact::VerifyCopy() const {
    db::Connection copy;
    copy.open(Target, db::OpenMode::ReadOnly, QStringLiteral("ProjectData"));
    const QString verdict = copy.scalar(QStringLiteral("PRAGMA quick_check")).toString();
    if (verdict != QLatin1String("ok"))
        throw db::SqlError(SQLITE_CORRUPT, QStringLiteral("Копия базы данных повреждена: ") + verdict);
}

void TThreadCompact::OnFailure(const std::exception_ptr&) {}
