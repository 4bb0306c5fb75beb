#include "common/ui/Worker.h"

#include "common/db/SqlError.h"
#include "common/ui/AppEvents.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/GuiThreadCall.h"
#include "common/ui/formProgress.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMutexLocker>
#include <QProgressBar>

#include <exception>

namespace {

QString MessageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const db::SqlError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Непредвиденная ошибка.");
    }
}

} // namespace

Worker::Worker(QObject* owner) : QThread(owner) {
    RegisterAppEvents();
    deliveryTimer_.setInterval(kDeliveryIntervalMs);
    connect(&deliveryTimer_, &QTimer::timeout, this, &Worker::Deliver);
    // started() comes from the new thread; the timer lives in the GUI thread.
    connect(this, &QThread::started, &deliveryTimer_, qOverload<>(&QTimer::start), Qt::QueuedConnection);
}

Worker::~Worker() {
    TerminateAndWait();
}

void Worker::SetProgressDialog(TfrmProgress* dialog) {
    dialog_ = dialog;
    dialogCancelled_ = dialog ? &dialog->Cancelled : nullptr;
    if (dialog) dialog->Watch(this);
}

void Worker::TerminateAndWait() {
    requestInterruption();
    wait();
}

QString Worker::ErrorText() const {
    QMutexLocker lock(&mutex_);
    return errorText_;
}

bool Worker::Cancelled() const {
    return isInterruptionRequested() || (dialogCancelled_ && dialogCancelled_->load());
}

void Worker::OnFailure(const QString& message) {
    AppMessageBox(message, AppMsg::Error);
}

void Worker::run() {
    {
        QMutexLocker lock(&mutex_);
        errorText_.clear();
    }
    std::exception_ptr error;
    try {
        if (!databasePath_.isEmpty()) db_.open(databasePath_);
        Execute();
    } catch (...) {
        error = std::current_exception();
    }
    db_.close();
    if (error) {
        const QString message = MessageOf(error);
        {
            QMutexLocker lock(&mutex_);
            errorText_ = message;
        }
        try {
            OnFailure(message);
        } catch (...) {
            // Reporting the failure must not keep the end from being announced.
        }
    }
    // The end is announced from the GUI thread, behind everything reported so far.
    QMetaObject::invokeMethod(this, &Worker::DeliverAndNotify, Qt::QueuedConnection);
}

void Worker::ReportRange(int minimum, int maximum) {
    QMutexLocker lock(&mutex_);
    progress_.minimum = minimum;
    progress_.maximum = maximum;
    progress_.rangeChanged = true;
}

void Worker::ReportProgress(int position) {
    QMutexLocker lock(&mutex_);
    progress_.position = position;
    progress_.positionChanged = true;
}

void Worker::ReportProgress(int position, const QString& label) {
    QMutexLocker lock(&mutex_);
    progress_.position = position;
    progress_.label = label;
    progress_.positionChanged = progress_.labelChanged = true;
}

void Worker::ReportLabel(const QString& label) {
    QMutexLocker lock(&mutex_);
    progress_.label = label;
    progress_.labelChanged = true;
}

void Worker::ReportProtocolLine(const QString& line) {
    QMutexLocker lock(&mutex_);
    pendingLines_.append(line);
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
        QMutexLocker lock(&mutex_);
        progress = progress_;
        progress_.rangeChanged = progress_.positionChanged = progress_.labelChanged = false;
        lines.swap(pendingLines_);
    }
    if (!lines.isEmpty()) Q_EMIT ProtocolLinesAdded(lines);
    if (!progress.rangeChanged && !progress.positionChanged && !progress.labelChanged) return;
    if (dialog_) {
        if (progress.rangeChanged) dialog_->pb->setRange(progress.minimum, progress.maximum);
        if (progress.positionChanged) dialog_->pb->setValue(progress.position);
        if (progress.labelChanged) dialog_->Label->setText(progress.label);
    }
    Q_EMIT ProgressChanged(progress.minimum, progress.maximum, progress.position, progress.label);
}

void Worker::DeliverAndNotify() {
    deliveryTimer_.stop();
    Deliver();
    const QString error = ErrorText();
    // Already in the GUI thread: the dialog is told at once. Posting would queue the event behind
    // the thread's `finished`, which closes the dialog too, and the late event would then close
    // the dialog shown for the next worker.
    if (dialog_) {
        AppEvent done(WM_THREAD_DONE, error);
        QCoreApplication::sendEvent(dialog_, &done);
    }
    PostAppEvent(parent(), WM_THREAD_DONE, error);
}
