#pragma once

#include "common/ui/CancelFlag.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;
class QThread;
class ProgressAnimation;

// The one progress dialog of a program, created at start-up and reused for every long operation.
// The starter sets the caption, the bar and the label, starts its worker and shows the dialog
// modally (exec); the worker closes it with WM_THREAD_DONE. The dialog also closes when the
// worker's thread has ended (see Watch), so a worker that ends without a word cannot leave it open.
// The user cannot close it: the button only asks the worker to stop.
// A loop of the GUI thread may instead show() it, move the bar itself (calling PumpMessages so
// that the button works) and close() it. Either way it is modal to the application: while it
// shows, no other window of the program takes input.
class TfrmProgress : public QDialog {
    Q_OBJECT
public:
    // The button's caption: "Отмена" in the land program, "Остановить" in the building program.
    enum class ButtonCaption { Cancel, Stop };

    explicit TfrmProgress(QWidget* parent = nullptr, ButtonCaption caption = ButtonCaption::Cancel);
    ~TfrmProgress() override;

    // Set by the button, cleared when a worker is attached (or the dialog is shown without one); workers
    // read it once per record from their own thread through a share of it (CancelFlag::Share).
    CancelFlag Cancelled;

    ProgressAnimation* Animate;
    QProgressBar* pb;
    QProgressBar* pb2; // hidden unless a caller shows it
    QLabel* Label;
    QPushButton* bt;

    // Closes the dialog (result OK) when `thread` finishes while it is shown, also when that
    // happened before the dialog came up. Holds for the next showing only; clears Cancelled.
    void Watch(QThread* thread);

    // The animated image the dialog plays: "progress.gif" in `programFolder`, else in its parent
    // folder; empty when there is none.
    static QString FindAnimationFile(const QString& programFolder);

    // Sets the bar to 0 (within its range) and, when shown, closes the dialog with result OK.
    void FinishWork();

public Q_SLOTS:
    void reject() override; // Esc does not close the dialog
    void btClick();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void WatchedThreadFinished(quint64 watch);

    void StopWatching();

    bool m_watching = false;
    QPointer<QThread> m_watched;
    QMetaObject::Connection m_watchConnection;
    quint64 m_watchCount = 0; // names each Watch: a freed worker's address can come back for the next one
};

// Created by the program at start-up; null before that.
extern TfrmProgress* frmProgress;
