#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QPushButton;
class TLoadOKS;

// "Загрузка данных из базы ОКС": takes a building database (*.oks) and fills the plots' names and
// purposes of the buildings standing on them, by a worker under the progress dialog, with a
// protocol of the plots changed. Path, protocol and buttons stay from one showing to the next.
class TfrmLoadOKS : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLoadOKS(QWidget* parent = nullptr);
    ~TfrmLoadOKS() override;

    int ShowModal() { return exec(); }

    QLineEdit* edPath;
    QPushButton* btGetPath;
    QPushButton* btFormLoad;
    QListWidget* lbProtocol;
    QPushButton* bbClose;
    QPushButton* bbSaveProtocol;

    TLoadOKS* Worker = nullptr;

    QStringList ProtocolLines() const;

public Q_SLOTS:
    void btGetPathClick();
    void btFormLoadClick();
    void bbSaveProtocolClick();

private:
    void AddProtocolLines(const QStringList& lines);
    void FreeWorker();
    bool m_running = false;
};

extern TfrmLoadOKS* frmLoadOKS;
