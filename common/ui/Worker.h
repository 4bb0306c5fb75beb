#pragma once

#include "common/db/Connection.h"

#include <QMutex>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>

class TfrmProgress;

// The base of every worker thread. A starter (in the GUI thread) creates the worker, gives it its
// inputs, the database path and the progress dialog, calls start() and shows the dialog modally:
//
//     auto* worker = new TLoadXML(this);   // `this` gets WM_THREAD_DONE too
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
    // `owner` is the QObject parent and receives WM_THREAD_DONE.
    explicit Worker(QObject* owner = nullptr);
    // Asks the thread to stop and waits for it. The members of a derived class are gone by then:
    // its owner calls TerminateAndWait() before deleting it (or its destructor does).
    ~Worker() override;

    // GUI thread, before start().
    void SetDatabasePath(const QString& path) { databasePath_ = path; }
    const QString& DatabasePath() const { return databasePath_; }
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

    // Called in the worker's thread when Execute() threw; the default shows the message as an
    // error (AppMessageBox, flags 16) and waits for the user.
    virtual void OnFailure(const QString& message);

    // The worker's own connection, opened before Execute() when a database path was given.
    db::Connection& Db() { return db_; }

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

    QString databasePath_;
    db::Connection db_;
    QPointer<TfrmProgress> dialog_;
    std::atomic<bool>* dialogCancelled_ = nullptr;

    mutable QMutex mutex_; // guards what follows
    Progress progress_;
    QStringList pendingLines_;
    QString errorText_;

    QTimer deliveryTimer_;
};
