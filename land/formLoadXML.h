#pragma once

#include <QDialog>
#include <QStringList>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QWidget;
class TLoadXML;

// The dialog that loads valuation lists into the land plots: one file, or every "*.xml" file of
// the chosen file's folder, each by its own worker under the progress dialog, with the protocol
// of every file in its list. After it closes, the plots tab reloads when Loaded is set:
//
//     frmLoadXML->ShowModal();
//     if (frmLoadXML->Loaded) { MarkTablesChanged(); /* reload the plots tab */ }
class TfrmLoadXML : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLoadXML(QWidget* parent = nullptr);
    ~TfrmLoadXML() override;

    int ShowModal() { return exec(); }

    // Loads one file: writes its heading (clearing the protocol first when asked), runs the
    // worker under the progress dialog and waits for it. False when the file is refused (a
    // document kind this program does not know: the run stops there).
    bool LoadFile(const QString& path, bool clearProtocol);

    // The protocol as shown, one line per item.
    QStringList ProtocolLines() const;
    // Appends lines to the protocol and selects the last one.
    void AddProtocolLines(const QStringList& lines);

    // The worker of the last file; kept until the next file or the dialog's end.
    TLoadXML* Worker = nullptr;
    // Set when the last run completed or wrote anything: the plots tab must reload.
    bool Loaded = false;

    QGroupBox* gbLoad;
    QLabel* Label1;
    QLineEdit* edPath;
    QPushButton* btGetPath;
    QWidget* Panel3;
    QRadioButton* rbFile;
    QRadioButton* RadioButton2;
    QPushButton* btFormLoad;
    QListWidget* lbProtocol;
    QPushButton* bbClose;
    QPushButton* bbSaveProtocol;

    // Heights of the dialog before a run (only the choice of files) and during and after one.
    static constexpr int kChoiceHeight = 150;
    static constexpr int kProtocolHeight = 440;

public Q_SLOTS:
    void edPathChange();
    void btGetPathClick();
    void btFormLoadClick();
    void bbSaveProtocolClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void FreeWorker();
    void SetHeight(int height);
};

// Created by the program at start-up.
extern TfrmLoadXML* frmLoadXML;
