#pragma once

#include <QDialog>
#include <QList>

class QListWidget;
class QPushButton;
class QRadioButton;
class TfrmMO;

// The dialog that spreads the rates shown on a rates tab to other municipalities: to every
// municipality of the region, to every other municipality the tab's municipality chooser lists
// (its district), or to those of them the user ticks. The tab writes the rates; the dialog only
// asks where. The chosen kind of target stays from one use to the next.
class TfrmFillRates : public QDialog {
    Q_OBJECT
public:
    enum class Target { Region, District, Selected };

    explicit TfrmFillRates(QWidget* parent = nullptr);
    ~TfrmFillRates() override;

    QRadioButton* rbFillReg = nullptr;
    QRadioButton* rbFillDistrict = nullptr;
    QRadioButton* rbFillSelect = nullptr;
    QListWidget* cbMOs = nullptr; // each item carries its municipality's ID
    QPushButton* BitBtn1 = nullptr; // OK
    QPushButton* btCancel = nullptr;

    // The tab's municipality chooser, whose listed municipalities other than the chosen one the
    // dialog offers; set before the dialog is shown.
    TfrmMO* Source = nullptr;

    void FormShow();
    void rbFillRegClick();
    void cbMOsClickCheck();

    Target ChosenTarget() const;
    // The municipalities of the District and Selected targets: every listed one, or the ticked
    // ones.
    QList<int> TargetMOs() const;

protected:
    void showEvent(QShowEvent* event) override;
};

// Created at start-up and kept for the whole run.
extern TfrmFillRates* frmFillRates;
