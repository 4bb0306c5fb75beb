/*
 * Asks whether an Excel export takes the current district or all districts from it on. The
 * buttons' ids in the group are the item numbers, which ItemIndex and SetItemIndex use directly.
 * Nothing resets the choice on showing, so it lasts as long as the dialog object.
 */
#include "land/formWhatDistrictToExcel.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmWhatDistrictToExcel* frmWhatDistrictToExcel = nullptr;

TfrmWhatDistrictToExcel::TfrmWhatDistrictToExcel(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmWhatDistrictToExcel"));
    setWindowTitle(QStringLiteral("Выгрузить в Excel"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Что выгружать?"), this);
    auto* groupLayout = new QVBoxLayout(group);
    rgWhat = new QButtonGroup(this);
    const char* items[] = {"Текущий район", "Все, начиная с текущего района"};
    for (int i = 0; i < 2; ++i) {
        auto* button = new QRadioButton(QString::fromUtf8(items[i]), group);
        // The loop index becomes the id, so reordering the texts would change what ItemIndex()
        // means.
        rgWhat->addButton(button, i);
        groupLayout->addWidget(button);
    }
    // With one item checked from the start, checkedId() does not return -1.
    rgWhat->button(0)->setChecked(true);
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    if (!frmWhatDistrictToExcel) frmWhatDistrictToExcel = this;
}

int TfrmWhatDistrictToExcel::ItemIndex() const {
    return rgWhat->checkedId();
}

void TfrmWhatDistrictToExcel::SetItemIndex(int index) {
    // An index without a button, such as 2, leaves the choice unchanged.
    if (QAbstractButton* button = rgWhat->button(index)) button->setChecked(true);
}
