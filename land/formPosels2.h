#pragma once

#include "common/dialogs/BorrowingDialog.h"

// "Населенные пункты": the modal settlement picker of the plots tab and of find and replace. It
// borrows the settlements tab form while it is shown, so the user works in the whole tab (its
// filters, grid, add, edit and delete), and gives it back to its sheet when it hides. Accepted:
// the chosen settlement is the current row of adsPosels.
class TfrmPosels2 : public TBorrowingDialog {
    Q_OBJECT
public:
    explicit TfrmPosels2(QWidget* parent = nullptr);
    ~TfrmPosels2() override;

    // A pending settlement edit is posted before the window closes; a refused post keeps it open.
    bool FormCloseQuery();

    void done(int result) override;

protected:
    QWidget* BorrowedForm() const override;
    void Borrowed() override;
    void Returned() override;
    void closeEvent(QCloseEvent* event) override;
};

extern TfrmPosels2* frmPosels2;
