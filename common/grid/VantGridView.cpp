/*
 * Turns the table view's input and scrolling into calls on the grid, and paints the cells from the
 * model. Presses, double-clicks and keys reach the grid before the table view can act on them, so
 * the view does not move its current cell on its own while a dataset is attached. Scrolling and
 * new geometry both end in PlaceEditor, which keeps the cell editor in step with the contents. The
 * delegate takes its colours from the current index and the model's roles, and the text from the
 * grid.
 */
#include "common/grid/VantGridView.h"

#include "common/grid/FittedText.h"
#include "common/grid/VantDBGrid.h"
#include "common/grid/VantGridModel.h"
#include "common/grid/VantInplaceEdit.h"

#include <QHeaderView>

#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

TVantGridView::TVantGridView(TVantDBGrid* grid) : QTableView(grid), m_grid(grid) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    setMouseTracking(true);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Lets rows be as low as the grid asks; the style's own minimum could otherwise hold them
    // higher.
    verticalHeader()->setMinimumSectionSize(1);
}

void TVantGridView::keyPressEvent(QKeyEvent* event) {
    // The order matters: the grid's own keys come first, then Enter, and only what neither took
    // can start typing in a cell.
    if (m_grid->KeyDown(event->key(), event->modifiers())) return event->accept();
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_grid->EnterPressed())
        return event->accept();
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        m_grid->GetOptions().testFlag(goEditing)) {
        m_grid->ShowEditor();
        // ShowEditor may leave the editor closed, so this is asked before the key is passed on.
        // The same key event goes to the editor, or the first character typed would be lost.
        if (m_grid->EditorVisible()) {
            m_grid->Editor()->StartTyping(event);
            return event->accept();
        }
    }
    // With a dataset the remaining keys end here, because the table view would move its current
    // cell without moving the record. Without one the table view moves the cell and the grid is
    // told afterwards.
    if (m_grid->GetDataSource()) return;
    QTableView::keyPressEvent(event);
    m_grid->StringCellMoved();
}

void TVantGridView::mousePressEvent(QMouseEvent* event) {
    // The base class is not called: it would change the current cell and the selection by itself.
    m_grid->MousePress(event);
}

void TVantGridView::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    m_grid->MouseRelease(event);
}

void TVantGridView::mouseDoubleClickEvent(QMouseEvent* event) {
    m_grid->MouseDoubleClick(event);
}

void TVantGridView::mouseMoveEvent(QMouseEvent* event) {
    // No drag selection: the dataset has one current record.
    if (event->buttons() != Qt::NoButton) return;
    QTableView::mouseMoveEvent(event);
}

bool TVantGridView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QPoint at;
        const QString hint = m_grid->HintAt(help->pos(), &at);
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(viewport()->mapToGlobal(at), hint, viewport(),
                               visualRect(indexAt(help->pos())));
        return true;
    }
    return QTableView::viewportEvent(event);
}

void TVantGridView::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    m_grid->PlaceEditor();
}

void TVantGridView::updateGeometries() {
    QTableView::updateGeometries();
    // Sideways the grid scrolls by whole columns (TVantDBGrid::LeftCol), never by pixels.
    horizontalScrollBar()->setRange(0, 0);
    // These calls follow the base class, which has just worked out its own scroll ranges and would
    // overwrite anything set earlier.
    m_grid->UpdateHorizontalScroll();
    m_grid->keepCurrentRowInView();
    m_grid->PlaceEditor();
}

void TVantGridView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (m_grid->KeepsView()) return;
    QTableView::scrollTo(index, hint);
    // The base class can only bring the row into view, since the horizontal range is held at 0;
    // the column is left to the grid.
    if (index.isValid()) m_grid->ScrollColumnIntoView(index.column());
}

void TVantGridView::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    // The larger part of the turn decides: (120, 0) goes sideways, while (0, 120) or equal parts
    // count as vertical.
    if (std::abs(delta.x()) > std::abs(delta.y())) return m_grid->ScrollSideways(event);
    m_grid->wheelTurned(event);
    event->accept();
}

void TVantGridView::paintEvent(QPaintEvent* event) {
    // While drawing is suspended the area is only filled, so no cell is read from the model.
    if (m_grid->DrawingSuspended()) {
        QPainter p(viewport());
        p.fillRect(viewport()->rect(), palette().base());
        return;
    }
    QTableView::paintEvent(event);
}

TVantCellDelegate::TVantCellDelegate(TVantDBGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

void TVantCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const QPalette& pal = option.palette;
    const QModelIndex current = m_grid->View()->currentIndex();
    const bool fixed = index.data(TVantGridModel::FixedRole).toBool();
    const bool marked = index.data(TVantGridModel::MarkRole).toBool();
    const bool currentRow = current.isValid() && current.row() == index.row();
    const bool rowSelect = m_grid->OptionsCopy.testFlag(goRowSelect);
    // With goRowSelect the highlight covers the whole current row except its fixed cells,
    // otherwise just the current cell.
    const bool selected = currentRow && (index.column() == current.column() || rowSelect) && !fixed;
    QColor background, foreground;
    if (fixed && !currentRow) { // in the current row a fixed cell is drawn as a normal one
        background = pal.color(QPalette::Button);
        foreground = pal.color(QPalette::ButtonText);
    } else if (selected) {
        background = pal.color(QPalette::Highlight);
        foreground = marked ? QColor(Qt::red) : pal.color(QPalette::HighlightedText);
    } else if (currentRow) {
        background = pal.color(QPalette::ToolTipBase);
        foreground = marked ? QColor(Qt::darkGreen) : pal.color(QPalette::ToolTipText);
    } else {
        background = pal.color(QPalette::Base);
        foreground = marked ? QColor(Qt::darkGreen) : pal.color(QPalette::Text);
    }
    painter->save();
    painter->fillRect(option.rect, background);
    const QString text = m_grid->ShownCellText(index);
    if (!text.isEmpty()) {
        const auto align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
        // Text too long for the cell would run into its neighbours without the clip; restore lifts
        // it again for the next cell.
        painter->setClipRect(option.rect);
        painter->setPen(foreground);
        painter->setFont(option.font);
        painter->drawText(option.rect.adjusted(kCellTextMargin, 0, -kCellTextMargin, 0),
                          int(align | Qt::TextSingleLine), text);
    }
    painter->restore();
}
