#pragma once

#include "common/ui/Worker.h"

// Writes a compacted copy of a database (the worker's own connection to DatabasePath()) into
// Target, which must not exist, and checks the copy: it must open as a project database and pass
// the engine's consistency check, so that no damaged copy ever takes the database's place. The
// work can be stopped from the progress dialog; a stopped or failed copy may leave a partial
// Target, which the starter removes.
class TThreadCompact : public Worker {
    Q_OBJECT
public:
    explicit TThreadCompact(Pass pass, QObject* owner = nullptr) : Worker(pass, owner) {}

    QString Target;

    // True when the run ended because it was stopped: the stop's own interruption of the copy, or
    // a stop asked for once the copy was written. A failure is never a stop.
    bool WasCancelled() const { return m_wasCancelled; }

protected:
    void Execute() override;
    // The starter reports the failure in its own words.
    void OnFailure(const std::exception_ptr& error) override;

private:
    void VerifyCopy() const;

    std::atomic<bool> m_wasCancelled{false};
};
