/*
 * Asks where a set of rates should be copied and keeps the answer in its radio buttons and check
 * list. On being shown it rebuilds the list from the combo box of Source, then turns off the
 * choices that have nothing to offer. Changes of the radio buttons and ticks update the OK button.
 * After OK the caller asks ChosenTarget first and then, for the two targets within the district,
 * TargetMOs.
 */
#include "common/dialogs/formFillRates.h"

#include "common/db/SqlFunctions.h"
#include "common/dialogs/frameMO.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

TfrmFillRates* frmFillRates = nullptr;

TfrmFillRates::TfrmFillRates(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFillRates"));
    setWindowTitle(QStringLiteral("Распространить налоги"));
    rbFillReg = new QRadioButton(QStringLiteral("На весь регион"), this);
    rbFillDistrict = new QRadioButton(QStringLiteral("На весь район"), this);
    rbFillSelect = new QRadioButton(QStringLiteral("На указанные МО района"), this);
    rbFillDistrict->setChecked(true);
    cbMOs = new QListWidget(this);
    cbMOs->setEnabled(false);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    btCancel = new QPushButton(QStringLiteral("Отмена"), this);
    BitBtn1->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rbFillReg);
    layout->addWidget(rbFillDistrict);
    layout->addWidget(rbFillSelect);
    layout->addWidget(cbMOs);
    layout->addLayout(buttons);
    resize(360, 380);

    for (QRadioButton* rb : {rbFillReg, rbFillDistrict, rbFillSelect})
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            // One change of choice toggles two buttons, the one going off and the one coming on;
            // the second is enough.
            if (on) rbFillRegClick();
        });
    connect(cbMOs, &QListWidget::itemChanged, this, [this] { cbMOsClickCheck(); });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmFillRates::~TfrmFillRates() {
    if (frmFillRates == this) frmFillRates = nullptr;
}

void TfrmFillRates::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show event comes from the window system, as when a minimized window is
    // restored; refilling the list then would lose the user's ticks.
    if (!event->spontaneous()) FormShow();
}

void TfrmFillRates::FormShow() {
    {
        // Each item is created inside the list, so setting its tick state would send itemChanged
        // for a half-filled list.
        const QSignalBlocker blocker(cbMOs);
        cbMOs->clear();
        const QComboBox* list = Source ? Source->cbList : nullptr;
        const int chosen = list ? list->currentIndex() : -1;
        // The frame lists its municipalities by id; here they are found by name.
        QList<int> byName;
        for (int i = 0; list && i < list->count(); ++i)
            if (i != chosen) byName << i;
        // The combo's indexes are sorted, not its texts, so each still leads to its ID: entries
        // "В", "А", "Б" with the last one chosen give {0, 1}, sorted to {1, 0}.
        std::stable_sort(byName.begin(), byName.end(), [list](int a, int b) {
            return db::compareRuNoCase(list->itemText(a), list->itemText(b)) < 0;
        });
        for (int i : byName) {
            auto* item = new QListWidgetItem(list->itemText(i), cbMOs);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            item->setCheckState(Qt::Unchecked);
            item->setData(Qt::UserRole, list->itemData(i));
        }
        const bool listed = list && list->count() > 0;
        rbFillDistrict->setEnabled(listed);
        rbFillSelect->setEnabled(listed);
    }
    // A disabled button that stayed checked would still be reported by ChosenTarget, so the choice
    // moves to one that is enabled.
    if (!rbFillSelect->isEnabled() && rbFillSelect->isChecked())
        (rbFillDistrict->isEnabled() ? rbFillDistrict : rbFillReg)->setChecked(true);
    if (!rbFillDistrict->isEnabled() && rbFillDistrict->isChecked()) rbFillReg->setChecked(true);
    // Called directly because no button may have toggled, while the ticks are new in any case.
    rbFillRegClick();
}

void TfrmFillRates::rbFillRegClick() {
    cbMOs->setEnabled(rbFillSelect->isChecked());
    if (rbFillSelect->isChecked())
        cbMOsClickCheck();
    else
        BitBtn1->setEnabled(true);
}

void TfrmFillRates::cbMOsClickCheck() {
    BitBtn1->setEnabled(!TargetMOs().isEmpty() || !rbFillSelect->isChecked());
}

TfrmFillRates::Target TfrmFillRates::ChosenTarget() const {
    if (rbFillReg->isChecked()) return Target::Region;
    return rbFillSelect->isChecked() ? Target::Selected : Target::District;
}

// With the whole region chosen this still returns the listed municipalities, which are just the
// district's, so the target has to be checked before the list is used.
QList<int> TfrmFillRates::TargetMOs() const {
    QList<int> ids;
    for (int i = 0; i < cbMOs->count(); ++i) {
        const QListWidgetItem* item = cbMOs->item(i);
        if (rbFillSelect->isChecked() && item->checkState() != Qt::Checked) continue;
        ids << item->data(Qt::UserRole).toInt();
    }
    return ids;
}
