/*
 * Asks how much an Excel export should take: the current table, the rest of the district or the
 * rest of the region. The caller reads the three radio buttons after the dialog is accepted. Each
 * showing goes through showEvent, which resets the choice so that a wide export is not repeated by
 * accident.
 */
#include "land/formWhatZPToExcel.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmWhatZPToExcel* frmWhatZPToExcel = nullptr;

TfrmWhatZPToExcel::TfrmWhatZPToExcel(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmWhatZPToExcel"));
    setWindowTitle(QStringLiteral("Выгрузить в Excel"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Что выгружать?"), this);
    auto* groupLayout = new QVBoxLayout(group);
    rbCurTable = new QRadioButton(QStringLiteral("Текущую таблицу"), group);
    rbDistrictAll = new QRadioButton(QStringLiteral("Все по району, начиная с текущей таблицы"), group);
    rbRegionAll = new QRadioButton(QStringLiteral("Все по региону, начиная с текущей таблицы"), group);
    // The buttons share one parent, so Qt keeps them mutually exclusive without a button group.
    for (QRadioButton* button : {rbCurTable, rbDistrictAll, rbRegionAll})
        groupLayout->addWidget(button);
    rbCurTable->setChecked(true);
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    if (!frmWhatZPToExcel) frmWhatZPToExcel = this;
}

void TfrmWhatZPToExcel::FormShow() {
    rbCurTable->setChecked(true);
}

void TfrmWhatZPToExcel::showEvent(QShowEvent* event) {
    // The reset comes before the base handling, so the dialog appears with the first item already
    // chosen.
    FormShow();
    QDialog::showEvent(event);
}
