#pragma once

#include <QDialog>

class QButtonGroup;
class QRadioButton;

// "Выгрузить в Excel" of the land users tab: the current district only, or every district from
// the current one on. The choice is kept between uses.
class TfrmWhatDistrictToExcel : public QDialog {
    Q_OBJECT
public:
    explicit TfrmWhatDistrictToExcel(QWidget* parent = nullptr);

    // The radio group "Что выгружать?": item 0 "Текущий район", item 1 "Все, начиная с текущего
    // района".
    QButtonGroup* rgWhat = nullptr;
    int ItemIndex() const;
    void SetItemIndex(int index);
};

extern TfrmWhatDistrictToExcel* frmWhatDistrictToExcel;
