#pragma once

#include "common/exchange/LoadXMLDialog.h"

class TLoadXML;

// The dialog that loads valuation lists into the land plots: one file, or every "*.xml" file of
// the chosen file's folder, each by its own worker under the progress dialog, with the protocol
// of every file in its list. After it closes, the plots tab reloads when Loaded is set:
//
//     frmLoadXML->ShowModal();
//     if (frmLoadXML->Loaded) { MarkTablesChanged(); /* reload the plots tab */ }
class TfrmLoadXML : public TLoadXMLDialog {
    Q_OBJECT
public:
    explicit TfrmLoadXML(QWidget* parent = nullptr);

    // Loads one file: writes its heading (clearing the protocol first when asked), runs the
    // worker under the progress dialog and waits for it. False when the file is refused (a
    // document kind this program does not know: the run stops there).
    bool LoadFile(const QString& path, bool clearProtocol);

    // Height of the dialog during and after a run.
    static constexpr int kProtocolHeight = 440;

public Q_SLOTS:
    void btFormLoadClick() override;
};

// Created by the program at start-up.
extern TfrmLoadXML* frmLoadXML;
