#pragma once

#include "common/dialogs/BorrowingDialog.h"

#include <QSize>

#include <functional>

class TTabForm;

// "Населенные пункты": the modal settlement picker of the plots or objects tab and of find and
// replace. It borrows the settlements tab form while it is shown, so the user works in the whole
// tab (its filters, grid, add, edit and delete), and gives it back to its sheet when it hides.
// Accepted: the chosen settlement is the current row of the settlements dataset.
class TfrmPosels2 : public TBorrowingDialog {
    Q_OBJECT
public:
    // settlements: the program's settlements tab (read when the picker shows); size: the window's
    // client area.
    TfrmPosels2(std::function<TTabForm*()> settlements, QSize size, QWidget* parent = nullptr);
    ~TfrmPosels2() override;

    // A pending settlement edit is posted before the window closes; a refused post keeps it open.
    bool FormCloseQuery();

    void done(int result) override;

protected:
    QWidget* BorrowedForm() const override;
    void Borrowed() override;
    void Returned() override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<TTabForm*()> m_settlements;
};

extern TfrmPosels2* frmPosels2;

// The settlements tab's confirmation in the picker (tbEnter, a double click on its grid): the
// picker closes with OK when it is shown; otherwise nothing happens.
void ConfirmPickedSettlement();
