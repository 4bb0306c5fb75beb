/*
 * Lets the user choose which grid columns are visible. FillFromGrid lists the columns, the user
 * changes the check marks, and ApplyToGrid writes them back as widths, where -1 means hidden. The
 * grid stays unchanged until ApplyToGrid is called, as OK only closes the dialog. Each item stores
 * its column index, so the list may start at a later column than the grid.
 */
#include "common/dialogs/formTableView.h"

#include "common/core/TitleText.h"
#include "common/grid/VantDBGrid.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TfrmTableView* frmTableView = nullptr;

namespace {
constexpr int kWidth = 336;
constexpr int kHeight = 348;
} // namespace

TfrmTableView::TfrmTableView(QWidget* parent)
    : QDialog(parent), clbColumns(new QListWidget(this)),
      btSelectAll(new QPushButton(QStringLiteral("Выделить все"), this)),
      btOk(new QPushButton(QStringLiteral("OK"), this)),
      btCancel(new QPushButton(QStringLiteral("Отмена"), this)) {
    setWindowTitle(QStringLiteral("Отображение столбцов в таблице"));
    setFixedSize(kWidth, kHeight); // a dialog border: not sizable
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btSelectAll);
    buttons->addStretch();
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(clbColumns);
    layout->addLayout(buttons);
    btOk->setDefault(true);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btSelectAll, &QPushButton::clicked, this, &TfrmTableView::btSelectAllClick);
}

void TfrmTableView::showEvent(QShowEvent* event) {
    // The width is measured at showing time, when the list is filled: widest item, both frame
    // edges and room for a vertical scroll bar.
    const int listed = clbColumns->sizeHintForColumn(0) + 2 * clbColumns->frameWidth() +
                       clbColumns->verticalScrollBar()->sizeHint().width();
    const QMargins margins = layout()->contentsMargins();
    const int around = margins.left() + margins.right();
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // With 1920 pixels available the limit is 1728: a need of 200 gives kWidth, 500 stays 500 and
    // 3000 becomes 1728. On a very narrow screen the max below keeps the upper bound from falling
    // under kWidth, which std::clamp does not allow.
    const int widest = screen ? screen->availableGeometry().width() * 9 / 10 : 1200;
    setFixedSize(std::clamp(listed + around, kWidth, std::max(kWidth, widest)), kHeight);
    QDialog::showEvent(event);
}

void TfrmTableView::btSelectAllClick() {
    for (int i = 0; i < clbColumns->count(); ++i)
        clbColumns->item(i)->setCheckState(Qt::Checked);
}

void TfrmTableView::AddColumn(const QString& text, int col, bool checked) {
    // Constructing the item with the list as its parent appends it and makes the list its owner.
    auto* item = new QListWidgetItem(text, clbColumns);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setData(Qt::UserRole, col);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TfrmTableView::FillFromGrid(const TVantDBGrid& grid, int firstCol) {
    // The dialog is reused, so the items of the previous grid have to go first.
    clbColumns->clear();
    for (int c = std::max(0, firstCol); c < grid.GetColCount(); ++c) {
        AddColumn(OneLineTitle(grid.Column(c).Field.GetTitle()), c, grid.GetColWidth(c) != -1);
    }
}

// item must lie between 0 and count() - 1; outside that range the list returns null, which is
// dereferenced here. The same holds for ColumnOf.
bool TfrmTableView::IsChecked(int item) const {
    return clbColumns->item(item)->checkState() == Qt::Checked;
}

int TfrmTableView::ColumnOf(int item) const {
    return clbColumns->item(item)->data(Qt::UserRole).toInt();
}

void TfrmTableView::ApplyToGrid(TVantDBGrid& grid) const {
    for (int i = 0; i < clbColumns->count(); ++i) {
        const int col = ColumnOf(i);
        // AddColumn accepts any index and the grid may have fewer columns than were listed, so
        // indexes that do not fit are skipped.
        if (col < 0 || col >= grid.GetColCount()) continue;
        // A checked column gets its default width, for example 8 pixels times 15 characters = 120,
        // even if it was visible at another width before.
        grid.SetColWidth(col,
                         IsChecked(i) ? grid.CharWidth() * grid.Column(col).Field.GetDisplayWidth() : -1);
    }
}
