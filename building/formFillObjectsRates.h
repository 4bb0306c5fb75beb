#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QListWidget;
class QPushButton;
class QRadioButton;

namespace db {
class Connection;
}

// "Распространить налоги": which municipalities' objects receive the rates of their rate rows,
// every municipality or those ticked in a list of the municipalities of the rates tab's
// territory. The choice of kind stays from one showing to the next; the list is rebuilt.
class TfrmFillObjectsRates : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFillObjectsRates(QWidget* parent = nullptr);
    ~TfrmFillObjectsRates() override;

    QRadioButton* rbFillAllMO = nullptr;
    QRadioButton* rbFillSelectMO = nullptr;
    QListWidget* cbMOs = nullptr; // each item carries its municipality's ID
    QPushButton* BitBtn1 = nullptr; // OK
    QPushButton* BitBtn2 = nullptr; // "Отмена"

    // Set by the tab before showing: its connection, territory and chosen municipality (-1: none).
    db::Connection* Connection = nullptr;
    QString TerritoryKLADR;
    int ChosenMO = -1;

    void FormShow();
    void rbFillAllMOClick();
    void cbMOsClickCheck();

    // The ticked municipalities in list order (the list is by name).
    QList<int> CheckedMOs() const;

protected:
    void showEvent(QShowEvent* event) override;
};

extern TfrmFillObjectsRates* frmFillObjectsRates;
