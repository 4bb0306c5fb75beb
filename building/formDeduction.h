#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace db {
class Connection;
}

// "Налоговый вычет": the tax deduction, an area in square metres, of rooms, flats and houses,
// set for (or taken from) every object of the database whose purpose is that kind of dwelling.
// It lives for the run and keeps its ticks and numbers between uses.
class TfrmDeduction : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDeduction(QWidget* parent = nullptr);

    QCheckBox* cbRoom = nullptr;
    QLineEdit* edRoom = nullptr;
    QCheckBox* cbApartment = nullptr;
    QLineEdit* edApartment = nullptr;
    QCheckBox* cbHouse = nullptr;
    QLineEdit* edHouse = nullptr;
    QCheckBox* cbDelete = nullptr;
    QPushButton* bbOk = nullptr;
    QPushButton* bbCancel = nullptr;

    // OK needs a ticked kind; an edit takes a number only while its kind is ticked and the
    // deductions are not being removed.
    void cbRoomClick();
    // Closing with OK reads the ticked kinds' numbers (a decimal comma or point); a text that is
    // no number keeps the dialog open with a message and the focus in that edit.
    void done(int result) override;

    // Writes what the dialog was closed with: for every ticked kind the deduction of each object
    // of that purpose (0 when removing), in one transaction. An SQL error passes to the caller
    // with nothing written.
    void Apply(db::Connection& connection) const;

private:
    struct Kind {
        QCheckBox* box;
        QLineEdit* edit;
        const char* assignation; // Buildings.Assignation of the kind
        const char* noun;        // in the message on a wrong number
    };
    std::array<Kind, 3> kinds() const;
};

extern TfrmDeduction* frmDeduction;
