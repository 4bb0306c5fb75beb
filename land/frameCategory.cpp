#include "land/frameCategory.h"

#include "common/db/Statement.h"
#include "land/DataMode.h"

#include <QComboBox>

namespace {
// The characters of a name the list always shows: where a tool bar is short of room it narrows
// to them rather than push the tools beside it out of sight. The longest names run to some two
// hundred characters; the open list shows them whole.
constexpr int kShownCharacters = 24;
} // namespace

TfrmCategory::TfrmCategory(QWidget* parent)
    : TIdChooser(QStringLiteral("Категория земель (Del - очистить выбор)"), parent) {
    cbList->setMinimumContentsLength(kShownCharacters);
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

void TfrmCategory::Fire(int categoryId) {
    if (OnChange) OnChange(this, categoryId);
}
