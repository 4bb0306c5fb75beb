#pragma once

#include "common/db/ReplaceRows.h"
#include "common/ui/Worker.h"

#include <exception>
#include <vector>

// "Заменить все" writing the replacements its search gathered, on its own connection, under the
// progress dialog: the rows that really change are counted, a stop keeps what was written, a
// refusal or a failure writes nothing. The failure is not shown from the thread: the starter
// shows it (it may be waiting for the thread without an event loop).
class TReplaceRows : public Worker {
    Q_OBJECT
public:
    TReplaceRows(Pass pass, QObject* owner = nullptr);

    // Inputs, set before start().
    db::ReplacePlan Plan;
    std::vector<db::RowReplacement> Replacements;

    // Read after the end.
    const db::ReplaceOutcome& Outcome() const { return m_outcome; }
    std::exception_ptr Failure() const { return m_failure; }

protected:
    void Execute() override;
    void OnFailure(const std::exception_ptr& error) override;

private:
    db::ReplaceOutcome m_outcome;
    std::exception_ptr m_failure;
};
