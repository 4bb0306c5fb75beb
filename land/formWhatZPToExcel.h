#pragma once

#include <QDialog>

class QRadioButton;

// "Выгрузить в Excel" of the land users' soils tab: the current table, every land user of the
// district from the current one on, or every land user of the region from the current table on.
// Each showing starts at "Текущую таблицу".
class TfrmWhatZPToExcel : public QDialog {
    Q_OBJECT
public:
    explicit TfrmWhatZPToExcel(QWidget* parent = nullptr);

    QRadioButton* rbCurTable = nullptr;
    QRadioButton* rbDistrictAll = nullptr;
    QRadioButton* rbRegionAll = nullptr;

    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
};

extern TfrmWhatZPToExcel* frmWhatZPToExcel;
