/*
 * Asks which municipalities the rates should go to: all of them or the ticked ones. Each showing
 * runs FormShow, which reads the list through Connection, narrowed by TerritoryKLADR and
 * pre-ticked by ChosenMO, so the caller sets these three first. A change of radio button or tick
 * ends in cbMOsClickCheck, which decides whether OK can be pressed. The dialog itself writes
 * nothing to the database; after OK the caller reads the radio buttons and CheckedMOs.
 */
#include "building/formFillObjectsRates.h"

#include "common/core/Kladr.h"
#include "common/db/Connection.h"
#include "common/db/KladrCondition.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/ui/ErrorMessage.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

TfrmFillObjectsRates* frmFillObjectsRates = nullptr;

TfrmFillObjectsRates::TfrmFillObjectsRates(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFillRates"));
    setWindowTitle(QStringLiteral("Распространить налоги"));
    rbFillAllMO = new QRadioButton(QStringLiteral("На объекты недвижимости по всем МО"), this);
    rbFillSelectMO = new QRadioButton(QStringLiteral("На объекты недвижимости указанных МО"), this);
    // Checked before the toggled signals are connected below, so no handler runs on a list that
    // has not been filled yet.
    rbFillSelectMO->setChecked(true);
    cbMOs = new QListWidget(this);
    cbMOs->setObjectName(QStringLiteral("cbMOs"));
    cbMOs->setEnabled(false);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn2 = new QPushButton(QStringLiteral("Отмена"), this);
    BitBtn1->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rbFillAllMO);
    layout->addWidget(rbFillSelectMO);
    layout->addWidget(cbMOs);
    layout->addLayout(buttons);
    resize(273, 252);

    // Switching the choice makes both buttons emit toggled, one going off and one going on. The
    // test of "on" lets one of the two through.
    for (QRadioButton* rb : {rbFillAllMO, rbFillSelectMO})
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on) rbFillAllMOClick();
        });
    connect(cbMOs, &QListWidget::itemChanged, this, [this] { cbMOsClickCheck(); });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    if (!frmFillObjectsRates) frmFillObjectsRates = this;
}

TfrmFillObjectsRates::~TfrmFillObjectsRates() {
    if (frmFillObjectsRates == this) frmFillObjectsRates = nullptr;
}

void TfrmFillObjectsRates::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Refilling the list then would throw away the user's ticks.
    if (!event->spontaneous()) FormShow();
}

void TfrmFillObjectsRates::FormShow() {
    {
        // Setting an item's flags, check state or data emits itemChanged. The blocker holds that
        // back for the whole fill; the call at the end of FormShow updates the buttons once.
        const QSignalBlocker blocker(cbMOs);
        cbMOs->clear();
        // With a territory: the municipalities with a settlement in it, each once.
        const bool territory = KLADRToLikeMask(TerritoryKLADR).size() > 3;
        const db::SqlCondition under = territory ? db::KLADRCondition(QStringLiteral("Posels.KLADR"), TerritoryKLADR)
                                                 : db::SqlCondition{};
        // Without a territory, municipalities that have no settlements are listed too. With one,
        // the join gives a row per matching settlement, so three settlements of one municipality
        // would list it three times but for DISTINCT.
        const QString sql =
            under.sql.isEmpty()
                ? QStringLiteral("SELECT ID, Name FROM MOs ORDER BY Name COLLATE RU_NOCASE")
                : QStringLiteral(
                      "SELECT DISTINCT MOs.ID, MOs.Name FROM MOs JOIN Posels ON Posels.MOsID = MOs.ID "
                      "WHERE ") +
                      under.sql + QStringLiteral(" ORDER BY MOs.Name COLLATE RU_NOCASE");
        RunShowingError([&] {
            if (Connection && Connection->isOpen()) {
                db::Statement query(*Connection, sql);
                query.bindAll(under.params);
                while (query.step()) {
                    auto* item = new QListWidgetItem(query.columnText(1), cbMOs);
                    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
                    item->setCheckState(query.columnInt(0) == ChosenMO ? Qt::Checked : Qt::Unchecked);
                    item->setData(Qt::UserRole, query.columnInt(0));
                }
            }
        });
    }
    rbFillAllMO->setEnabled(true);
    rbFillSelectMO->setEnabled(cbMOs->count() > 0);
    // An empty list has nothing to tick, so the choice by list could never enable OK; the dialog
    // falls back to all municipalities.
    if (!rbFillSelectMO->isEnabled() && rbFillSelectMO->isChecked()) rbFillAllMO->setChecked(true);
    // Called directly because toggled does not fire when the choice stays as it was, while the
    // list's contents have changed.
    rbFillAllMOClick();
}

void TfrmFillObjectsRates::rbFillAllMOClick() {
    cbMOs->setEnabled(rbFillSelectMO->isChecked());
    cbMOsClickCheck();
}

void TfrmFillObjectsRates::cbMOsClickCheck() {
    BitBtn1->setEnabled(!rbFillSelectMO->isChecked() || !CheckedMOs().isEmpty());
}

// Ticks survive while the list is disabled and are returned even when all municipalities are
// chosen, so a caller has to look at the radio buttons first.
QList<int> TfrmFillObjectsRates::CheckedMOs() const {
    QList<int> ids;
    for (int i = 0; i < cbMOs->count(); ++i)
        if (cbMOs->item(i)->checkState() == Qt::Checked) ids << cbMOs->item(i)->data(Qt::UserRole).toInt();
    return ids;
}
