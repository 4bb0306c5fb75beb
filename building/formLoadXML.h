#pragma once

#include "common/exchange/LoadXMLDialog.h"

#include <functional>

class QLabel;
class QTimer;

// The dialog that loads valuation lists into the objects: one file, or every "*.xml" file of the
// chosen file's folder, each by its own worker under the progress dialog. The protocol gets each
// file's heading, its lines and its totals, and after a folder the totals of the run; the dialog
// shows the number of files, the time gone and, for a folder, the time left. A file of a kind
// the program cannot read is passed over with a line and the run goes on. The objects tab reads
// Loaded after the dialog has closed (ShowObjectsXMLImport gives it to the tab).
class TfrmLoadXML : public TLoadXMLDialog {
    Q_OBJECT
public:
    explicit TfrmLoadXML(QWidget* parent = nullptr);

    // Loads one file: its heading (the protocol cleared first for the first file of a run), the
    // worker under the progress dialog. False for an empty path.
    bool LoadFile(const QString& path, int fileNumber, bool first);

    QLabel* lbAllFiles;
    QLabel* lbTime;
    QLabel* lbTimeOst;
    QTimer* Timer;

    qint64 StartTime = 0;      // start of the run, whole seconds of the clock
    qint64 SecondsPerFile = 0; // average seconds a file took so far in a folder run
    int FileCount = 0;         // files of the folder run

    // The clock in whole seconds; tests put their own.
    std::function<qint64()> Now;

    // Height of the dialog during and after a run.
    static constexpr int kProtocolHeight = 454;

public Q_SLOTS:
    void btFormLoadClick() override;
    void TimerTimer();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Stops the clock, showing the time at the stop.
    void StopTimer();
};

// Created by the program at start-up.
extern TfrmLoadXML* frmLoadXML;

// The objects tab's XML import: shows the dialog; true when a run ended (the tab then reloads, or
// compacts the database after more than ten inserted rows).
bool ShowObjectsXMLImport();
