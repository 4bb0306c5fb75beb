#include "common/grid/VantFooterView.h"

#include "common/grid/VantDBGrid.h"
#include "common/grid/VantHeaderView.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QSet>
#include <QTableView>

TVantFooterView::TVantFooterView(TVantDBGrid* grid) : QWidget(grid), m_grid(grid) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    UpdateHeight();
}

QSize TVantFooterView::sizeHint() const {
    return QSize(100, m_grid->Footer.RowCount * m_grid->DefaultRowHeight());
}

void TVantFooterView::UpdateHeight() {
    const int h = m_grid->Footer.RowCount * m_grid->DefaultRowHeight();
    setFixedHeight(h);
    setVisible(h > 0);
    update();
}

int TVantFooterView::xOffset() const {
    const QWidget* viewport = m_grid->View()->viewport();
    return viewport->mapTo(m_grid, QPoint(0, 0)).x() - x();
}

QRect TVantFooterView::SpanRect(int left, int right, int top, int bottom) const {
    const auto [x1, x2] = SpanColumnsX(*m_grid->View()->horizontalHeader(), left, right);
    if (x1 >= x2) return QRect();
    const int h = m_grid->DefaultRowHeight();
    return QRect(QPoint(x1 + xOffset(), top * h), QPoint(x2 + xOffset() - 1, (bottom + 1) * h - 1));
}

void TVantFooterView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    if (m_grid->DrawingSuspended() || !m_grid->Footer.Built()) return;
    const QWidget* viewport = m_grid->View()->viewport();
    const QRect visible(xOffset(), 0, viewport->width(), height());
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    QSet<quint64> painted;
    for (int r = 0; r < m_grid->Footer.RowCount; ++r) {
        for (int c = 0; c < m_grid->Footer.ColCount(); ++c) {
            const TVantFooterColumn* cell = m_grid->Footer.Cell(c, r);
            const TVantFooterColumn* anchor = m_grid->Footer.Cell(cell->Left, cell->Bottom);
            if (!anchor) continue;
            const quint64 key = (quint64(quint32(cell->Bottom)) << 32) | quint32(cell->Left);
            if (painted.contains(key)) continue;
            painted.insert(key);
            const QRect rect = SpanRect(cell->Left, anchor->Right, anchor->Top, cell->Bottom);
            if (rect.isEmpty()) continue;
            p.setClipRect(visible);
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(rect.topRight(), rect.bottomRight());
            p.drawLine(rect.bottomLeft(), rect.bottomRight());
            p.drawLine(rect.topLeft(), rect.topRight());
            if (anchor->Text.isEmpty()) continue;
            const QStringList lines =
                QString(anchor->Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
            p.setClipRect(visible.intersected(rect.adjusted(1, 1, -1, -1)));
            p.setPen(palette().color(QPalette::Text));
            DrawCellLines(p, rect.adjusted(3, 0, -3, 0), lines, anchor->Alignment, 2);
        }
    }
}
