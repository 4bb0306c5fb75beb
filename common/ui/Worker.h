#pragma once

#include "common/db/Connection.h"

#include <QMutex>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class TfrmProgress;
class Worker;

// Makes a worker of class T (T's constructor takes Worker::Pass first). The object it returns
// stops and waits for its thread before T's members are destroyed, whoever deletes it: its owner,
// a unique_ptr or a derived class that never thought of it.
template <typename T, typename... Args> T* NewWorker(Args&&... args);

// The base of every worker thread. A starter (in the GUI thread) creates the worker, gives it its
// inputs, the database path and the progress dialog, calls start() and shows the dialog modally:
//
//     auto* worker = NewWorker<TLoadXML>(this);   // `this` gets WM_THREAD_DONE too
//     worker->SetDatabasePath(path);
//     worker->SetProgressDialog(frmProgress);
//     worker->start();
//     frmProgress->exec();
//
// In its own thread the worker opens its own connection, runs Execute(), reports progress and
// protocol lines (gathered here and handed to the GUI thread a few times a second; no protocol
// line is ever dropped), and polls Cancelled() once per record. Whatever happens in Execute() —
// normal end, cancel, failure, exception — WM_THREAD_DONE is posted to the progress dialog and to
// the owner afterwards, after the last progress and protocol lines have been delivered.
class Worker : public QThread {
    Q_OBJECT
public:
    // Only NewWorker hands it out, so every worker is made there.
    class Pass {
        Pass() = default;
        template <typename T, typename... Args> friend T* NewWorker(Args&&... args);
    };

    // `owner` is the QObject parent and receives WM_THREAD_DONE.
    explicit Worker(Pass, QObject* owner = nullptr);
    ~Worker() override;

    // GUI thread, before start().
    void SetDatabasePath(const QString& path) { m_databasePath = path; }
    const QString& DatabasePath() const { return m_databasePath; }
    // The dialog gets the progress, closes on this worker's end and its button cancels the work.
    void SetProgressDialog(TfrmProgress* dialog);

    // Asks the thread to stop at its next record and waits until it has ended.
    void TerminateAndWait();

    // The message of the failure that ended Execute(), empty after a normal end. Read it after
    // WM_THREAD_DONE (it is also the event's ErrorText).
    QString ErrorText() const;

    // How often progress reaches the GUI thread.
    static constexpr int kDeliveryIntervalMs = 200;

Q_SIGNALS:
    // GUI thread, throttled; the state as it is now (minimum, maximum, position, label).
    void ProgressChanged(int minimum, int maximum, int position, const QString& label);
    // GUI thread: protocol lines in the order they were reported, several at a time.
    void ProtocolLinesAdded(const QStringList& lines);

protected:
    // The work, in the worker's thread. May throw: the base reports the failure.
    virtual void Execute() = 0;

    // Called in the worker's thread when Execute() threw; the default shows the failure through
    // the error routine (ShowError) and waits for the user.
    virtual void OnFailure(const std::exception_ptr& error);

    // The worker's own connection, opened before Execute() when a database path was given.
    db::Connection& Db() { return m_db; }

    // True when the user pressed the progress dialog's button or the owner asked the thread to
    // stop. Poll it once per record.
    bool Cancelled() const;

    // Worker's thread: progress for the dialog's bar and label, and protocol lines.
    void ReportRange(int minimum, int maximum);
    void ReportProgress(int position);
    void ReportProgress(int position, const QString& label);
    void ReportLabel(const QString& label);
    void ReportProtocolLine(const QString& line);

    // Runs `fn` in the GUI thread and waits for it, after handing over the progress and lines
    // reported so far. False when the thread was asked to stop before `fn` could run.
    bool Synchronize(const std::function<void()>& fn);

private:
    void run() final;
    void Deliver();          // GUI thread
    void DeliverAndNotify(); // GUI thread, once at the end

    struct Progress {
        int minimum = 0;
        int maximum = 100;
        int position = 0;
        QString label;
        bool rangeChanged = false;
        bool positionChanged = false;
        bool labelChanged = false;
    };

    QString m_databasePath;
    db::Connection m_db;
    QPointer<TfrmProgress> m_dialog;
    // A share of the dialog's flag: valid also after the dialog is gone.
    std::shared_ptr<const std::atomic<bool>> m_dialogCancelled;

    mutable QMutex m_mutex; // guards what follows
    Progress m_progress;
    QStringList m_pendingLines;
    QString m_errorText;

    QTimer m_deliveryTimer;
};

namespace worker_detail {
// The most derived class of every worker: its destructor runs first, while the members of the
// worker's own class still exist, and ends the thread that may be using them.
template <typename T> class Waiting final : public T {
public:
    using T::T;
    ~Waiting() override { this->TerminateAndWait(); }
};
} // namespace worker_detail

template <typename T, typename... Args> T* NewWorker(Args&&... args) {
    static_assert(std::is_base_of_v<Worker, T>);
    return new worker_detail::Waiting<T>(Worker::Pass(), std::forward<Args>(args)...);
}
