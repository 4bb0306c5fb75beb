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
    const auto dropCallback =
        qScopeGuard([this] { sqlite3_progress_handler(Db().handle(), 0, nullptr, nullptr); });
    try {
        Db().vacuumInto(Target);
    } catch (const db::SqlError& error) {
        // Only the interruption the stop asked for is a stop. Any other failure (a full disk
        // above all) is one the user must hear of, also when the button was pressed meanwhile.
        if ((error.code() & 0xff) == SQLITE_INTERRUPT && Cancelled()) m_wasCancelled = true;
        throw;
    }
    // A stop asked for once the copy was written still ends the run without it.
    if (Cancelled()) {
        m_wasCancelled = true;
        return;
    }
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
