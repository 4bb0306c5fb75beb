#pragma once

#include "common/dialogs/BorrowingDialog.h"

// "Виды разрешенного использования": the picker of an object's functional group. It borrows the
// maximum rates form without its rates; accepted, the chosen group is the current row of
// adsMaxRates (No and Name). Using it ends the form's edit mode.
class TfrmVRI : public TBorrowingDialog {
    Q_OBJECT
public:
    explicit TfrmVRI(QWidget* parent = nullptr);
    ~TfrmVRI() override;

protected:
    QWidget* BorrowedForm() const override;
    void Borrowed() override;
    void Returned() override;

private:
    void FitToNames();
};

extern TfrmVRI* frmVRI;
