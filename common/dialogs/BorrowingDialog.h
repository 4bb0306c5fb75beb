#pragma once

#include <QDialog>
#include <QPointer>

// A modal picker that borrows a tab form while it is shown, so that the user works in the whole
// form (its grid, its commands), and gives it back to where it lived when it hides. The form is
// told through Borrowed and Returned, which a picker overrides to show or hide the form's picker
// controls. A picker's destructor calls FormHide, so that the form goes home before the picker.
class TBorrowingDialog : public QDialog {
    Q_OBJECT
public:
    ~TBorrowingDialog() override;

    void FormShow();
    void FormHide();

protected:
    explicit TBorrowingDialog(QWidget* parent = nullptr);

    // The form to borrow (nullptr: nothing is borrowed).
    virtual QWidget* BorrowedForm() const = 0;
    // The form has just come in, or is about to go home.
    virtual void Borrowed() {}
    virtual void Returned() {}

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<QWidget> m_home; // where the form lives between pickings
};
