#pragma once

#include <QDialog>
#include <QString>

#include <array>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// "Ставка налога": one rate text edited as a scale of up to ten bands, each with its lower bound
// (the previous band's upper bound, 0 for the first), upper bound and rate, on the cadastral cost
// or on the area. On OK the text is composed anew: a single band as its rate alone, two or more
// after "КС: " or "ПЛ: ", each band with a bound as rate, "-", bound and "; ".
class TfrmEditRates : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRows = 10;

    explicit TfrmEditRates(QWidget* parent = nullptr);
    ~TfrmEditRates() override;

    QLabel* Label1 = nullptr;
    QComboBox* cbParam = nullptr; // "Кадастровая стоимость" (0) or "Площадь" (1)
    QLabel* lb1 = nullptr;
    QLabel* lb2 = nullptr;
    QLabel* lb3 = nullptr;
    QFrame* Line = nullptr;
    QPushButton* bbOk = nullptr;
    QPushButton* BitBtn2 = nullptr; // "Отмена"

    std::array<QLineEdit*, kRows> FromEdits{};
    std::array<QLineEdit*, kRows> ToEdits{};
    std::array<QLineEdit*, kRows> RateEdits{};

    // Set with the caption before showing; read after OK.
    QString RateText;

    void FormShow();
    void cbParamSelect();
    void EditChange(QLineEdit* sender);
    // Checks the shown rows and composes RateText; false (a message shown, the box focused) when
    // a number is wrong.
    bool FormCloseQuery();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowRow(int row, bool shown);
    // The dialog's height from the last shown row.
    void FitHeight(int lastRow);
    int LastShownRow() const;
    void ConnectEdits(bool connected);
};

extern TfrmEditRates* frmEditRates;
