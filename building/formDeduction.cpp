/*
 * Sets one area deduction per kind of dwelling, or zeroes it, on the Buildings rows whose
 * Assignation names that kind. The tick boxes and edits are the only state: cbRoomClick keeps
 * their enabling in step, done refuses to close on a wrong number, and Apply reads the same
 * widgets again when it writes. Apply therefore belongs after an accepted close, before anyone
 * changes the widgets.
 */
#include "building/formDeduction.h"

#include "common/core/FloatFormat.h"
#include "common/db/Connection.h"
#include "common/db/Statement.h"
#include "common/db/Transaction.h"
#include "common/ui/AppMessageBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmDeduction* frmDeduction = nullptr;

TfrmDeduction::TfrmDeduction(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDeduction"));
    setWindowTitle(QStringLiteral("Налоговый вычет"));
    auto* rows = new QGridLayout;
    int row = 0;
    // Takes the member pointers by reference, so one call both builds a grid row and fills the two
    // fields that kinds() later reads.
    auto addKind = [&](const char* caption, const char* text, QCheckBox*& box, QLineEdit*& edit) {
        box = new QCheckBox(QString::fromUtf8(caption), this);
        edit = new QLineEdit(QString::fromUtf8(text), this);
        edit->setEnabled(false);
        rows->addWidget(box, row, 0);
        rows->addWidget(edit, row, 1);
        rows->addWidget(new QLabel(QStringLiteral("м2"), this), row, 2);
        ++row;
        // The signal clicked comes from the user's action and not from setChecked, so code that
        // ticks a box itself has to call cbRoomClick afterwards.
        connect(box, &QCheckBox::clicked, this, [this] { cbRoomClick(); });
    };
    addKind("Для комнат:", "10", cbRoom, edRoom);
    addKind("Для квартир:", "20", cbApartment, edApartment);
    addKind("Для жилых домов:", "50", cbHouse, edHouse);
    cbDelete = new QCheckBox(QStringLiteral("Удалить налоговые вычеты"), this);
    connect(cbDelete, &QCheckBox::clicked, this, [this] { cbRoomClick(); });
    bbOk = new QPushButton(QStringLiteral("OK"), this);
    bbOk->setDefault(true);
    bbOk->setEnabled(false);
    bbCancel = new QPushButton(QStringLiteral("Отмена"), this);
    connect(bbOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbOk);
    buttons->addWidget(bbCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows);
    layout->addWidget(cbDelete);
    layout->addLayout(buttons);
    resize(250, 152);
}

// Pairs each kind's widgets with its database value, so the loops treat the three alike. The
// assignation text is compared for equality in Apply's WHERE clause, so changing a letter of it
// makes the update match other rows or none.
std::array<TfrmDeduction::Kind, 3> TfrmDeduction::kinds() const {
    return {Kind{cbRoom, edRoom, "Комната", "комнат!!!"}, Kind{cbApartment, edApartment, "Квартира", "квартир!!!"},
            Kind{cbHouse, edHouse, "Жилой дом", "жилых домов!!!"}};
}

void TfrmDeduction::cbRoomClick() {
    bool anyKind = false;
    for (const Kind& k : kinds()) {
        anyKind |= k.box->isChecked();
        k.edit->setEnabled(k.box->isChecked() && !cbDelete->isChecked());
    }
    // Removal also needs to know which kinds it concerns: with cbDelete alone ticked, anyKind
    // stays false and OK stays disabled.
    bbOk->setEnabled(anyKind);
}

// Returning without calling QDialog::done is what keeps the dialog open. Cancelling skips the
// check, and so does removal, which uses no numbers.
void TfrmDeduction::done(int result) {
    if (result == Accepted && !cbDelete->isChecked()) {
        for (const Kind& k : kinds()) {
            // A deduction is an area: a negative one would tax more than the cost.
            const std::optional<double> area = ParseFloatText(k.edit->text());
            // An unticked kind may hold any text. For a ticked one "0" passes, while "-5" stops at
            // the message.
            if (!k.box->isChecked() || (area && *area >= 0)) continue;
            AppMessageBox(QStringLiteral("Укажите правильно налоговый вычет для ") + QString::fromUtf8(k.noun),
                          AppMsg::Error);
            k.edit->setFocus();
            return;
        }
    }
    QDialog::done(result);
}

void TfrmDeduction::Apply(db::Connection& connection) const {
    // Bulk: up to every object of the project.
    db::Transaction transaction(connection, db::Transaction::Bulk);
    db::Statement update(connection, QStringLiteral("UPDATE Buildings SET Deduction = ? WHERE Assignation = ?"));
    for (const Kind& k : kinds()) {
        if (!k.box->isChecked()) continue;
        // Removing writes 0, not NULL, whatever the edit holds.
        const double area = cbDelete->isChecked() ? 0. : ParseFloatText(k.edit->text()).value_or(0.);
        // One prepared statement serves all ticked kinds, so it is reset before the next pair of
        // values is bound.
        update.reset();
        update.bind(1, area);
        update.bind(2, QString::fromUtf8(k.assignation));
        update.step();
    }
    transaction.commit();
}
