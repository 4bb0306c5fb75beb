#pragma once

#include "common/dialogs/BorrowingDialog.h"

// The use-kind picker "Виды разрешенного использования": it borrows the maximum rates form while
// it is shown. When it closes accepted, the chosen use kind is the current row of adsMaxRates
// (its ID, CategoryID and No).
class TfrmVRI : public TBorrowingDialog {
    Q_OBJECT
public:
    explicit TfrmVRI(QWidget* parent = nullptr);
    ~TfrmVRI() override;

protected:
    QWidget* BorrowedForm() const override;
    void Borrowed() override;
    void Returned() override;
};

extern TfrmVRI* frmVRI;
