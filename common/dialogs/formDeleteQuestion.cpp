/*
 * Builds a dialog that asks how much to delete and keeps its OK button in step with the answer.
 * The optional list is refilled from the ListItems callback when the dialog is shown, so the
 * callback has to be set before that. Radio clicks and row ticks run through two small handlers
 * that decide whether OK is enabled. The dialog deletes nothing: its owner reads the radio buttons
 * and CheckedIds after it closes.
 */
#include "common/dialogs/formDeleteQuestion.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TDeleteQuestion::TDeleteQuestion(const Texts& texts, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8(texts.caption));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Удалить"), this);
    auto* groupLayout = new QVBoxLayout(group);
    const auto radio = [&](const char* name, const char* caption) {
        auto* button = new QRadioButton(QString::fromUtf8(caption), group);
        button->setObjectName(QString::fromLatin1(name));
        groupLayout->addWidget(button);
        // A click signal comes from the user's click, not from setChecked, so showEvent calls the
        // handler itself.
        connect(button, &QRadioButton::clicked, this, [this] { rbDelAllClick(); });
        return button;
    };
    rbDelAll = radio("rbDelAll", texts.all);
    rbDelNoLink = radio("rbDelNoLink", texts.noLink);
    rbDelNoLink->setChecked(true);
    // Without this text rbDelSelect, List and bbSelectAll stay null, which is why the methods
    // below test them first.
    if (texts.select) {
        rbDelSelect = radio("rbDelSelect", texts.select);
        List = new QListWidget(group);
        List->setSortingEnabled(true);
        List->setEnabled(false);
        groupLayout->addWidget(List);
        connect(List, &QListWidget::itemChanged, this, [this] { ListClickCheck(); });
        bbSelectAll = new QPushButton(QStringLiteral("Выделить все"), group);
        bbSelectAll->setObjectName(QStringLiteral("bbSelectAll"));
        groupLayout->addWidget(bbSelectAll, 0, Qt::AlignLeft);
        connect(bbSelectAll, &QPushButton::clicked, this, [this] { bbSelectAllClick(); });
    }
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    BitBtn1 = buttons->button(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TDeleteQuestion::showEvent(QShowEvent* event) {
    if (List && ListItems) {
        List->clear();
        for (const Item& row : ListItems()) {
            auto* item = new QListWidgetItem(row.text);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            item->setData(Qt::UserRole, row.id);
            // The tick state is set before the item joins the list, so filling sends no
            // itemChanged.
            item->setCheckState(Qt::Unchecked);
            List->addItem(item);
        }
    }
    // The new rows are all unticked, so OK goes off here if the choice of rows is still on from
    // last time.
    rbDelAllClick();
    QDialog::showEvent(event);
}

void TDeleteQuestion::rbDelAllClick() {
    const bool select = rbDelSelect && rbDelSelect->isChecked();
    if (List) List->setEnabled(select);
    if (select)
        ListClickCheck();
    else
        BitBtn1->setEnabled(true);
}

void TDeleteQuestion::ListClickCheck() {
    // The button that ticks all rows works under the other choices too; this test keeps such ticks
    // from touching OK.
    if (rbDelSelect && rbDelSelect->isChecked()) BitBtn1->setEnabled(!CheckedIds().isEmpty());
}

void TDeleteQuestion::bbSelectAllClick() {
    for (int i = 0; List && i < List->count(); ++i)
        List->item(i)->setCheckState(Qt::Checked);
}

// The ids come in the list's order, sorted by text, not in the order ListItems gave them. Without
// a list the result is empty.
QList<QVariant> TDeleteQuestion::CheckedIds() const {
    QList<QVariant> ids;
    for (int i = 0; List && i < List->count(); ++i)
        if (List->item(i)->checkState() == Qt::Checked) ids << List->item(i)->data(Qt::UserRole);
    return ids;
}
