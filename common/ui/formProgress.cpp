#include "common/ui/formProgress.h"

#include "common/ui/AppEvents.h"
#include "common/ui/ProgressAnimation.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>

TfrmProgress* frmProgress = nullptr;

namespace {
const QString kAnimationFile = QStringLiteral("progress.gif");
}

TfrmProgress::TfrmProgress(QWidget* parent, ButtonCaption caption) : QDialog(parent) {
    RegisterAppEvents();
    // Modal to the application however it is shown: a loop of the GUI thread shows it without
    // exec() and handles events meanwhile, which must not reach the windows behind it.
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    Animate = new ProgressAnimation(this);
    pb = new QProgressBar(this);
    pb->setTextVisible(false);
    pb2 = new QProgressBar(this);
    pb2->setTextVisible(false);
    pb2->hide();
    Label = new QLabel(this);
    Label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bt = new QPushButton(
        caption == ButtonCaption::Stop ? QStringLiteral("Остановить") : QStringLiteral("Отмена"), this);
    bt->setAutoDefault(false);
    connect(bt, &QPushButton::clicked, this, &TfrmProgress::btClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bt);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Animate, 0, Qt::AlignHCenter);
    layout->addWidget(pb);
    layout->addWidget(pb2);
    layout->addWidget(Label);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    const QString animation = FindAnimationFile(QCoreApplication::applicationDirPath());
    if (!animation.isEmpty()) Animate->Open(animation);
}

TfrmProgress::~TfrmProgress() {
    if (frmProgress == this) frmProgress = nullptr;
}

QString TfrmProgress::FindAnimationFile(const QString& programFolder) {
    if (programFolder.isEmpty()) return QString();
    QDir folder(programFolder);
    for (int level = 0; level < 2; ++level) {
        const QFileInfo file(folder.filePath(kAnimationFile));
        if (file.isFile()) return file.absoluteFilePath();
        if (!folder.cdUp()) break;
    }
    return QString();
}

void TfrmProgress::Watch(QThread* thread) {
    StopWatching();
    Cancelled = false;
    if (!thread) return;
    m_watching = true;
    m_watched = thread;
    // Queued: the signal comes from the ending thread, the dialog lives in the GUI thread. A call
    // already queued survives the disconnect of the next Watch, so the call names its Watch and a
    // late one of an earlier worker cannot close the dialog shown for the next. The thread's
    // address cannot name it: the next worker is often made where the freed one stood.
    const quint64 watch = ++m_watchCount;
    m_watchConnection = connect(
        thread, &QThread::finished, this, [this, watch] { WatchedThreadFinished(watch); },
        Qt::QueuedConnection);
}

void TfrmProgress::StopWatching() {
    disconnect(m_watchConnection);
    m_watching = false;
    m_watched.clear();
}

void TfrmProgress::WatchedThreadFinished(quint64 watch) {
    if (m_watching && watch == m_watchCount && isVisible()) FinishWork();
}

void TfrmProgress::FinishWork() {
    pb->setValue(std::clamp(0, pb->minimum(), pb->maximum()));
    if (isVisible()) done(QDialog::Accepted);
}

void TfrmProgress::btClick() {
    Cancelled = true;
    bt->setEnabled(false);
}

void TfrmProgress::reject() {}

bool TfrmProgress::event(QEvent* event) {
    if (event->type() == WM_THREAD_DONE) {
        FinishWork();
        return true;
    }
    return QDialog::event(event);
}

void TfrmProgress::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A worker attached by Watch had the flag cleared then, before it started: a request made
    // since belongs to that worker and must survive the dialog coming up after it.
    if (!m_watching) Cancelled = false;
    bt->setEnabled(true);
    Animate->Start();
    // The watched worker may have ended before the dialog came up. Closing must wait for the
    // modal loop to run, or exec() would start a loop nobody ends.
    if (m_watching && (!m_watched || m_watched->isFinished()))
        QMetaObject::invokeMethod(this, &TfrmProgress::FinishWork, Qt::QueuedConnection);
}

void TfrmProgress::hideEvent(QHideEvent* event) {
    Animate->Stop();
    if (!event->spontaneous()) // minimising is no end of the work
        StopWatching();
    QDialog::hideEvent(event);
}

void TfrmProgress::closeEvent(QCloseEvent* event) {
    // The title bar's close button is refused; a program closing a dialog it showed without
    // modality may.
    if (event->spontaneous())
        event->ignore();
    else
        QWidget::closeEvent(event);
}
