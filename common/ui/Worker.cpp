/*
 * Runs a job in its own thread and carries its reports to the GUI thread. The reporting methods
 * only fill a record under the mutex and flag what changed; a timer in the GUI thread empties it
 * through Deliver, so progress reported several times between two ticks merges into the latest
 * values, while protocol lines queue up in order. When the job ends, run() queues
 * DeliverAndNotify, which flushes what is left before it announces the end.
 */
#include "common/ui/Worker.h"

#include "common/ui/AppEvents.h"
#include "common/ui/ErrorMessage.h"
#include "common/ui/GuiThreadCall.h"
#include "common/ui/formProgress.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMutexLocker>
#include <QProgressBar>

#include <exception>

Worker::Worker(Pass, QObject* owner) : QThread(owner) {
    RegisterAppEvents();
    m_deliveryTimer.setInterval(kDeliveryIntervalMs);
    connect(&m_deliveryTimer, &QTimer::timeout, this, &Worker::Deliver);
    // started() comes from the new thread; the timer lives in the GUI thread.
    connect(this, &QThread::started, &m_deliveryTimer, qOverload<>(&QTimer::start), Qt::QueuedConnection);
}

Worker::~Worker() {
    TerminateAndWait();
}

void Worker::SetProgressDialog(TfrmProgress* dialog) {
    m_dialog = dialog;
    // Cancelled() is polled in the worker's thread, so it reads this shared atomic flag and does
    // not touch the dialog, which belongs to the GUI thread.
    m_dialogCancelled = dialog ? dialog->Cancelled.Share() : nullptr;
    if (dialog) dialog->Watch(this);
}

void Worker::TerminateAndWait() {
    // Waiting for a thread that never started or has already ended returns at once, so the base
    // destructor may repeat the call a derived one made.
    requestInterruption();
    wait();
}

QString Worker::ErrorText() const {
    QMutexLocker lock(&m_mutex);
    return m_errorText;
}

bool Worker::Cancelled() const {
    return isInterruptionRequested() || (m_dialogCancelled && m_dialogCancelled->load());
}

void Worker::OnFailure(const std::exception_ptr& error) {
    ShowError(error);
}

void Worker::run() {
    {
        QMutexLocker lock(&m_mutex);
        m_errorText.clear();
    }
    std::exception_ptr error;
    try {
        if (!m_databasePath.isEmpty()) m_db.open(m_databasePath);
        Execute();
    } catch (...) {
        error = std::current_exception();
    }
    // Closed in the thread that opened it, and before OnFailure, which may wait long for the user.
    m_db.close();
    if (error) {
        {
            // The lock ends before OnFailure is called: the GUI thread takes the same mutex in
            // Deliver and would freeze while the user is being asked.
            QMutexLocker lock(&m_mutex);
            m_errorText = ::ErrorText(error);
        }
        try {
            OnFailure(error);
        } catch (...) {
            // Reporting the failure must not keep the end from being announced.
        }
    }
    // The end is announced from the GUI thread, behind everything reported so far.
    QMetaObject::invokeMethod(this, &Worker::DeliverAndNotify, Qt::QueuedConnection);
}

void Worker::ReportRange(int minimum, int maximum) {
    QMutexLocker lock(&m_mutex);
    m_progress.minimum = minimum;
    m_progress.maximum = maximum;
    m_progress.rangeChanged = true;
}

void Worker::ReportProgress(int position) {
    QMutexLocker lock(&m_mutex);
    m_progress.position = position;
    m_progress.positionChanged = true;
}

void Worker::ReportProgress(int position, const QString& label) {
    QMutexLocker lock(&m_mutex);
    m_progress.position = position;
    m_progress.label = label;
    m_progress.positionChanged = m_progress.labelChanged = true;
}

void Worker::ReportLabel(const QString& label) {
    QMutexLocker lock(&m_mutex);
    m_progress.label = label;
    m_progress.labelChanged = true;
}

void Worker::ReportProtocolLine(const QString& line) {
    QMutexLocker lock(&m_mutex);
    m_pendingLines.append(line);
}

bool Worker::Synchronize(const std::function<void()>& fn) {
    return CallInGuiThread([&] {
        Deliver();
        fn();
    });
}

void Worker::Deliver() {
    Progress progress;
    QStringList lines;
    {
        QMutexLocker lock(&m_mutex);
        progress = m_progress;
        // Only the flags are reset. The values stay, so after a mere label change the signal still
        // carries the last range and position.
        m_progress.rangeChanged = m_progress.positionChanged = m_progress.labelChanged = false;
        lines.swap(m_pendingLines);
    }
    // Emitted without the lock, since a slot that called ErrorText() would deadlock on the
    // non-recursive mutex.
    if (!lines.isEmpty()) Q_EMIT ProtocolLinesAdded(lines);
    if (!progress.rangeChanged && !progress.positionChanged && !progress.labelChanged) return;
    if (m_dialog) {
        if (progress.rangeChanged) m_dialog->pb->setRange(progress.minimum, progress.maximum);
        if (progress.positionChanged) m_dialog->pb->setValue(progress.position);
        if (progress.labelChanged) m_dialog->Label->setText(progress.label);
    }
    Q_EMIT ProgressChanged(progress.minimum, progress.maximum, progress.position, progress.label);
}

void Worker::DeliverAndNotify() {
    // The timer's queued start was posted before this call, so it cannot set the timer going again
    // afterwards.
    m_deliveryTimer.stop();
    Deliver();
    const QString error = ErrorText();
    // Already in the GUI thread: the dialog is told at once. Posting would queue the event behind
    // the thread's `finished`, which closes the dialog too, and the late event would then close
    // the dialog shown for the next worker.
    if (m_dialog) {
        AppEvent done(WM_THREAD_DONE, error);
        QCoreApplication::sendEvent(m_dialog, &done);
    }
    PostAppEvent(parent(), WM_THREAD_DONE, error);
}
