/*
 * Paints the merged footer cells under the grid and shows a tooltip where a text is cut. Painting,
 * hit testing and ShownText all go from a cell to its span's anchor and take the rectangle from
 * SpanRect, so they agree on what is where. Horizontal positions come from the view's header and
 * are shifted by xOffset into this widget. While drawing is suspended or the footer is not built,
 * only the background is painted and no hint is found.
 */
#include "common/grid/VantFooterView.h"

#include "common/grid/FittedText.h"
#include "common/grid/VantDBGrid.h"
#include "common/grid/VantHeaderView.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSet>
#include <QTableView>
#include <QToolTip>

#include <algorithm>

TVantFooterView::TVantFooterView(TVantDBGrid* grid) : QWidget(grid), m_grid(grid) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    UpdateHeight();
}

QSize TVantFooterView::sizeHint() const {
    return QSize(100, m_grid->Footer.RowCount * m_grid->DefaultRowHeight());
}

// The height is fixed at the time of the call, so a later change of Footer.RowCount or the row
// height needs another call. With no rows the widget hides itself.
void TVantFooterView::UpdateHeight() {
    const int h = m_grid->Footer.RowCount * m_grid->DefaultRowHeight();
    setFixedHeight(h);
    setVisible(h > 0);
    update();
}

int TVantFooterView::xOffset() const {
    const QWidget* viewport = m_grid->View()->viewport();
    // Both terms are in grid coordinates, as this widget is a child of the grid. A viewport
    // starting at 41 and a footer at 1 give an offset of 40.
    return viewport->mapTo(m_grid, QPoint(0, 0)).x() - x();
}

QRect TVantFooterView::SpanRect(int left, int right, int top, int bottom) const {
    const auto [x1, x2] = SpanColumnsX(*m_grid->View()->horizontalHeader(), left, right);
    // An empty range means that no part of the span has any width, and callers get an empty
    // rectangle.
    if (x1 >= x2) return QRect();
    const int h = m_grid->DefaultRowHeight();
    // QRect corners are inclusive, hence the two subtractions of 1. With rows 20 pixels high, top
    // 1 and bottom 2 cover y from 20 to 59.
    return QRect(QPoint(x1 + xOffset(), top * h), QPoint(x2 + xOffset() - 1, (bottom + 1) * h - 1));
}

QFont TVantFooterView::textFont() const {
    QFont bold = font();
    bold.setBold(true);
    return bold;
}

QStringList TVantFooterView::textLines(const TVantFooterColumn& anchor) {
    // CR LF is reduced to a line feed first, so no carriage return is left at the end of a line
    // and a lone line feed also splits.
    return QString(anchor.Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
}

QStringList TVantFooterView::shownLines(const TVantFooterColumn& anchor, const QRect& rect,
                                        const QFontMetrics& metrics) const {
    QStringList lines = textLines(anchor);
    const int room = rect.width() - 2 * kTextMargin;
    for (QString& line : lines)
        line = FittedCellText(line, metrics, room);
    return lines;
}

const TVantFooterColumn* TVantFooterView::anchorAt(const QPoint& pos, QRect* spanRect) const {
    if (m_grid->DrawingSuspended() || !m_grid->Footer.Built()) return nullptr;
    const int h = m_grid->DefaultRowHeight();
    const int row = h > 0 ? pos.y() / h : -1;
    if (row < 0 || row >= m_grid->Footer.RowCount) return nullptr;
    // Beyond the last column the header returns -1, for which Cell gives null, so such a point has
    // no anchor.
    const int col = m_grid->View()->horizontalHeader()->logicalIndexAt(pos.x() - xOffset());
    const TVantFooterColumn* cell = m_grid->Footer.Cell(col, row);
    const TVantFooterColumn* anchor = cell ? m_grid->Footer.Cell(cell->Left, cell->Bottom) : nullptr;
    if (!anchor) return nullptr;
    // Left and Bottom are the same in every cell of a span, but a covered cell holds its own
    // column and row as Right and Top. Those two have to come from the anchor.
    if (spanRect) *spanRect = SpanRect(cell->Left, anchor->Right, anchor->Top, cell->Bottom);
    return anchor;
}

QString TVantFooterView::ShownText(int col, int row) const {
    const TVantFooterColumn* cell = m_grid->Footer.Cell(col, row);
    const TVantFooterColumn* anchor = cell ? m_grid->Footer.Cell(cell->Left, cell->Bottom) : nullptr;
    if (!anchor) return QString();
    const QRect rect = SpanRect(cell->Left, anchor->Right, anchor->Top, cell->Bottom);
    return shownLines(*anchor, rect, QFontMetrics(textFont())).join(u'\n');
}

QString TVantFooterView::HintAt(const QPoint& pos) const {
    QRect rect;
    const TVantFooterColumn* anchor = anchorAt(pos, &rect);
    if (!anchor || anchor->Text.isEmpty()) return QString();
    const QStringList whole = textLines(*anchor);
    const QFontMetrics metrics(textFont());
    // Measured against the same room as shownLines uses. One line that does not fit is enough to
    // show the whole text, all lines included.
    const bool cut = std::any_of(whole.begin(), whole.end(), [&](const QString& line) {
        return !TextFits(line, metrics, rect.width() - 2 * kTextMargin);
    });
    return cut ? whole.join(u'\n') : QString();
}

bool TVantFooterView::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString hint = HintAt(help->pos());
    // Moving onto a span that fits also removes the hint left over from the previous one.
    if (hint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), hint, this);
    return true;
}

void TVantFooterView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    if (m_grid->DrawingSuspended() || !m_grid->Footer.Built()) return;
    const QWidget* viewport = m_grid->View()->viewport();
    // Limits drawing to the viewport's width, so spans scrolled partly out do not paint over the
    // area beside it.
    const QRect visible(xOffset(), 0, viewport->width(), height());
    p.setFont(textFont());
    QSet<quint64> painted;
    for (int r = 0; r < m_grid->Footer.RowCount; ++r) {
        for (int c = 0; c < m_grid->Footer.ColCount(); ++c) {
            // The cell is used without a null check, so Footer.RowCount has to match the rows last
            // built: after changing it, rebuild before the next paint.
            const TVantFooterColumn* cell = m_grid->Footer.Cell(c, r);
            const TVantFooterColumn* anchor = m_grid->Footer.Cell(cell->Left, cell->Bottom);
            if (!anchor) continue;
            // A span is met once for each cell it covers but painted once. The key packs the
            // anchor's row above its column: row 1, column 3 gives 0x100000003.
            const quint64 key = (quint64(quint32(cell->Bottom)) << 32) | quint32(cell->Left);
            if (painted.contains(key)) continue;
            painted.insert(key);
            const QRect rect = SpanRect(cell->Left, anchor->Right, anchor->Top, cell->Bottom);
            if (rect.isEmpty()) continue;
            // Resets the narrower clip that the previous span's text left behind, which would cut
            // off these border lines.
            p.setClipRect(visible);
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(rect.topRight(), rect.bottomRight());
            p.drawLine(rect.bottomLeft(), rect.bottomRight());
            p.drawLine(rect.topLeft(), rect.topRight());
            if (anchor->Text.isEmpty()) continue;
            p.setClipRect(visible.intersected(rect.adjusted(1, 1, -1, -1)));
            p.setPen(palette().color(QPalette::Text));
            DrawCellLines(p, rect.adjusted(kTextMargin, 0, -kTextMargin, 0), shownLines(*anchor, rect, p.fontMetrics()),
                          anchor->Alignment, 2);
        }
    }
}
