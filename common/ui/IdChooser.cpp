/*
 * Wraps a combo box whose item data are ids and turns the user's actions into calls of Fire. A
 * pick arrives through the activated signal and cbListSelect, the Delete key through the event
 * filter; SelectId goes through neither.
 */
#include "common/ui/IdChooser.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>

TIdChooser::TIdChooser(const QString& hint, QWidget* parent) : QWidget(parent) {
    cbList = new QComboBox(this);
    cbList->setObjectName(QStringLiteral("cbList"));
    cbList->setEditable(false);
    cbList->setToolTip(hint);
    cbList->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cbList->installEventFilter(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cbList);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // activated comes from the user's picks alone, even when the same item is picked again, so
    // Fire may repeat an id.
    connect(cbList, &QComboBox::activated, this, &TIdChooser::cbListSelect);
}

int TIdChooser::SelectedId() const {
    return cbList->currentIndex() < 0 ? -1 : cbList->currentData().toInt();
}

void TIdChooser::SelectId(int id) {
    const QSignalBlocker blocker(cbList);
    cbList->setCurrentIndex(cbList->findData(id));
}

void TIdChooser::cbListSelect(int index) {
    Fire(index < 0 ? -1 : cbList->itemData(index).toInt());
}

bool TIdChooser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cbList && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        {
            // The blocker's scope ends before Fire, so the code called there finds the list's
            // signals working and SelectedId() already -1.
            const QSignalBlocker blocker(cbList);
            cbList->setCurrentIndex(-1);
        }
        Fire(-1);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
