#include "common/dialogs/ThreadReplace.h"

#include <algorithm>

namespace {

// Rows written between two reports of progress; the stop is looked at before every row.
constexpr qint64 kRowsPerReport = 500;

} // namespace

TReplaceRows::TReplaceRows(Pass pass, QObject* owner) : Worker(pass, owner) {}

void TReplaceRows::Execute() {
    // In the order of their keys, the order the table keeps its rows in: each page of the table
    // and of an index on the column is then read and written once, not once per row.
    std::sort(Replacements.begin(), Replacements.end(),
              [](const db::RowReplacement& a, const db::RowReplacement& b) { return a.key < b.key; });
    const int count = int(Replacements.size());
    ReportRange(0, count);
    m_outcome = db::ReplaceRows(Db(), Plan, Replacements, [this](qint64 done) {
        if (done % kRowsPerReport == 0) ReportProgress(int(done));
        return !Cancelled();
    });
    ReportProgress(count);
}

void TReplaceRows::OnFailure(const std::exception_ptr& error) {
    m_failure = error;
}
