#include "common/dialogs/ThreadReplace.h"

namespace {

// Rows written between two looks at the stop and two reports of progress.
constexpr qint64 kRowsPerReport = 500;

} // namespace

TReplaceRows::TReplaceRows(Pass pass, QObject* owner) : Worker(pass, owner) {}

void TReplaceRows::Execute() {
    const int count = int(Replacements.size());
    ReportRange(0, count);
    m_outcome = db::ReplaceRows(Db(), Plan, Replacements, [this](qint64 done) {
        if (done % kRowsPerReport != 0) return true;
        ReportProgress(int(done));
        return !Cancelled();
    });
    ReportProgress(count);
}

void TReplaceRows::OnFailure(const std::exception_ptr& error) {
    m_failure = error;
}
