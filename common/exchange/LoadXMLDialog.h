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
class Worker;

// The frame of the dialog that loads valuation lists: one file, or every "*.xml" file of the
// chosen file's folder, each by its own worker under the progress dialog, with the protocol of
// every file in its list. Each program derives its TfrmLoadXML from it and says how a run goes
// (btFormLoadClick): what each file's worker is and which totals the protocol gets.
class TLoadXMLDialog : public QDialog {
    Q_OBJECT
public:
    // protocolHeight: the dialog's height while the protocol shows.
    TLoadXMLDialog(int protocolHeight, QWidget* parent);
    ~TLoadXMLDialog() override;

    int ShowModal() { return exec(); }

    // The protocol as shown, one line per item.
    QStringList ProtocolLines() const;
    // Appends lines to the protocol and selects the last one.
    void AddProtocolLines(const QStringList& lines);

    // The worker of the last file; kept until the next file or the dialog's end.
    ::Worker* Worker = nullptr;
    // Set when a run has ended so that the tab must reload.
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

    // Height of the dialog before a run (only the choice of files).
    static constexpr int kChoiceHeight = 150;

public Q_SLOTS:
    void edPathChange();
    void btGetPathClick();
    virtual void btFormLoadClick() = 0;
    void bbSaveProtocolClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

    // The files the run takes, as the radio buttons say.
    QStringList RunFiles() const;
    // Frees the last file's worker after its thread has ended.
    void FreeWorker();
    // Shows the protocol (the dialog's full height).
    void ShowProtocol();
    // Refuses a file whose prolog holds a document type definition, before its kind is looked at,
    // with `prefix` and the reason as a line of the protocol; true when it did.
    bool RefusedForDoctype(const QString& path, const QString& prefix);
    // Runs a worker the caller made and filled for path under the progress dialog, taking its
    // protocol lines, and keeps it as Worker until the next file.
    void RunWorker(::Worker* worker, const QString& path);

    // Bottom of the protocol list; the derived dialog places what it adds below it.
    int ProtocolBottom() const;

private:
    void SetHeight(int height);

    int m_protocolHeight;
};
