#pragma once

#include <QDialog>
#include <QPointer>

// The use-kind picker "Виды разрешенного использования": it borrows the maximum rates form while
// it is shown. When it closes accepted, the chosen use kind is the current row of adsMaxRates
// (its ID, CategoryID and No).
class TfrmVRI : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVRI(QWidget* parent = nullptr);

    void FormShow();
    void FormHide();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<QWidget> m_home; // where the borrowed form lives otherwise
};

extern TfrmVRI* frmVRI;
