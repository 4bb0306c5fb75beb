#include "land/frameCategory.h"

#include "common/db/Statement.h"
#include "land/DataMode.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>

TfrmCategory::TfrmCategory(QWidget* parent) : QWidget(parent) {
    cbList = new QComboBox(this);
    cbList->setEditable(false);
    cbList->setToolTip(QStringLiteral("Категория земель (Del - очистить выбор)"));
    cbList->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cbList->installEventFilter(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cbList);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(cbList, &QComboBox::activated, this, &TfrmCategory::cbListSelect);
}

void TfrmCategory::FillList() {
    if (dm && dm->IsConnected()) FillList(dm->ADOKadastrConnection);
}

void TfrmCategory::FillList(db::Connection& connection) {
    if (!connection.isOpen()) return;
    const QSignalBlocker blocker(cbList);
    cbList->clear();
    db::Statement query(connection, QStringLiteral("SELECT ID, Name FROM Categories ORDER BY ID"));
    while (query.step())
        cbList->addItem(query.columnText(1), query.columnInt(0));
    cbList->setCurrentIndex(-1);
}

void TfrmCategory::AddItem(const QString& text, int categoryId) {
    cbList->addItem(text, categoryId);
}

int TfrmCategory::GetCategoryID() const {
    return cbList->currentIndex() < 0 ? -1 : cbList->currentData().toInt();
}

void TfrmCategory::SetCategoryID(int categoryId) {
    const QSignalBlocker blocker(cbList);
    cbList->setCurrentIndex(cbList->findData(categoryId));
}

void TfrmCategory::cbListSelect(int index) {
    Fire(index < 0 ? -1 : cbList->itemData(index).toInt());
}

void TfrmCategory::Fire(int categoryId) {
    if (OnChange) OnChange(this, categoryId);
}

bool TfrmCategory::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cbList && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        {
            const QSignalBlocker blocker(cbList);
            cbList->setCurrentIndex(-1);
        }
        Fire(-1);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
