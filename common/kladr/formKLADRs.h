#pragma once

#include <QDialog>

class QPushButton;
class QTableWidget;
class TfrmTreeKLADR;

// The list of the region's address objects with their KLADR codes, in tree order, that can be
// saved as a text file of "name=code" lines.
class TfrmKLADRs : public QDialog {
    Q_OBJECT
public:
    explicit TfrmKLADRs(QWidget* parent = nullptr);

    void FormShow();
    // Returns false when the user cancelled or the file could not be written (then with a message).
    bool btSaveClick();
    // The saved text: one "name=code" line per row, CR LF line ends, windows-1251.
    QByteArray ListText() const;

    QTableWidget* vle = nullptr;
    QPushButton* btSave = nullptr;
    QPushButton* btClose = nullptr;
    // The tree window the list is read from; the window of the run (frmTreeKLADR) unless set.
    TfrmTreeKLADR* Tree = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TfrmTreeKLADR* tree() const;
};

extern TfrmKLADRs* frmKLADRs;
