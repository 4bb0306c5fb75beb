#pragma once

#include <QFrame>
#include <QString>

#include <functional>

class QLineEdit;
class QToolButton;
class TfrmTreeKLADR;

// The address chooser the settings page and the tabs embed: a read-only edit box with the
// address text of the chosen KLADR code and a toggle button that drops the region tree down
// below it. Delete in the edit box clears the choice.
class TfrmKLADR : public QFrame {
    Q_OBJECT
public:
    using ChangeHandler = std::function<void(TfrmKLADR* sender, const QString& code, const QString& address)>;

    explicit TfrmKLADR(QWidget* parent = nullptr);

    QString GetKLADR() const { return KLADR; }
    // Stores the code and its address text and shows the text; fires no OnChange.
    void SetKLADR(const QString& code);
    QString GetAddress() const;

    QLineEdit* edAddress = nullptr;
    QToolButton* sbViewTree = nullptr;
    QString KLADR;
    QString Address;
    // Fired when the user chose a node in the tree or cleared the choice with Delete.
    ChangeHandler OnChange;

    // The tree window the frame drops down; the window of the run (frmTreeKLADR) unless set.
    TfrmTreeKLADR* Tree = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TfrmTreeKLADR* tree() const;
    // Returns true when the press was handled here.
    bool sbViewTreeMouseDown();
    void TreeSelect(const QString& code, const QString& address);
    void edAddressKeyDown(int key);
};
