/*
 * Lays out and paints the header rows above the columns, where one cell may span several columns
 * and rows. A span is described by its anchor, the cell at its left column and bottom row, and
 * both measuring and painting go through that cell. Row heights come from the grid; RowTop adds
 * them up, and SpanRect joins them with the column positions to give the rectangle to paint.
 * UpdateHeight has to run after a change of titles or row heights, since it renews the measured
 * heights and the widget's own height. A press is remembered so that the release can tell a click
 * from a drag.
 */
#include "common/grid/VantHeaderView.h"

#include "common/grid/VantDBGrid.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSet>

QPair<int, int> SpanColumnsX(const QHeaderView& header, int left, int right) {
    // The limits start crossed over, so a span with no visible column ends with x1 above x2 and
    // gives (0, 0). Hidden columns are skipped: visible ones at 0 to 100 and 100 to 160 give (0,
    // 160).
    int x1 = INT_MAX, x2 = INT_MIN;
    for (int c = std::max(0, left); c <= right && c < header.count(); ++c) {
        if (header.isSectionHidden(c)) continue;
        const int x = header.sectionViewportPosition(c);
        x1 = std::min(x1, x);
        x2 = std::max(x2, x + header.sectionSize(c));
    }
    return x1 < x2 ? qMakePair(x1, x2) : qMakePair(0, 0);
}

void DrawCellLines(QPainter& p, const QRect& rect, const QStringList& lines, int alignment, int layout) {
    const QFontMetrics fm(p.font());
    const int h = fm.height();
    const int block = int(lines.size()) * h;
    int y = rect.top();
    // Two lines of 15 pixels in a cell 50 high make a block of 30: centred it starts 10 down, at
    // the bottom 20 down. The + 1 is there because QRect::bottom() is the last pixel inside.
    if (block <= rect.height()) {
        if (layout == 2) y += (rect.height() - block) / 2;
        if (layout == 1) y = rect.bottom() + 1 - block;
    }
    for (const QString& line : lines) {
        const int width = fm.horizontalAdvance(line);
        int x = rect.left();
        if (width <= rect.width()) {
            if (alignment == 2) x += (rect.width() - width) / 2;
            if (alignment == 1) x = rect.right() + 1 - width;
        }
        // drawText takes the baseline, so the ascent is added to the line's top.
        p.drawText(QPoint(x, y + fm.ascent()), line);
        y += h;
    }
}

TVantHeaderView::TVantHeaderView(TVantDBGrid* grid) : QHeaderView(Qt::Horizontal), m_grid(grid) {
    // Clicks are worked out in mouseReleaseEvent, which also knows the header row; Qt's sections
    // know only the column.
    setSectionsClickable(false);
    setSectionsMovable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Interactive);
    setMinimumSectionSize(1);
    setDefaultSectionSize(64);
    // Qt repaints a header from a section that changes width (or is hidden) onwards; a merged
    // cell reaching over that section would keep its old text on the part before it.
    connect(this, &QHeaderView::sectionResized, viewport(), qOverload<>(&QWidget::update));
}

QSize TVantHeaderView::sizeHint() const {
    // Never measured from the texts: the rows have the heights the grid gives them.
    return QSize(length(), RowTop(m_grid->GetFixedRows()));
}

// A turned text runs along its cell's height: the cell needs its longest line and the margins of
// the painting (3 pixels each side) plus the border, or its end is cut at the top edge.
constexpr int kTurnedTextMargins = 8;

void TVantHeaderView::measureTurnedTexts() {
    const int rows = m_grid->GetFixedRows();
    m_turnedHeights.assign(size_t(rows), 0);
    const QFontMetrics fm(viewport()->font());
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < m_grid->GetColCount(); ++c) {
            const TVantHeaderColumn* anchor = m_grid->Header.Cell(c, r);
            // Only the anchor cell is measured, so a span counts once, in its bottom row.
            if (!anchor || !anchor->Vertical || anchor->Left != c || anchor->Bottom != r) continue;
            int longest = 0;
            for (const QString& line : CellLines(*anchor, c, r))
                longest = std::max(longest, fm.horizontalAdvance(line));
            if (longest == 0) continue;
            // The span's other rows keep their heights; the row of the anchor takes what is missing.
            int others = 0;
            const auto& heights = m_grid->m_headerRowHeights;
            for (int above = std::max(0, anchor->Top); above < r && above < int(heights.size()); ++above)
                others += heights[size_t(above)];
            // A longest line of 90 with 40 pixels in the rows above needs 90 + 8 - 40 = 58 here.
            // The list starts at 0, so a span that already fits, with a negative need, changes
            // nothing.
            m_turnedHeights[size_t(r)] = std::max(m_turnedHeights[size_t(r)], longest + kTurnedTextMargins - others);
        }
    }
}

int TVantHeaderView::TurnedTextHeight(int row) const {
    return row >= 0 && row < int(m_turnedHeights.size()) ? m_turnedHeights[size_t(row)] : 0;
}

void TVantHeaderView::UpdateHeight() {
    // Measuring comes first, so that TurnedTextHeight has the new values by the time the row
    // heights are added up.
    measureTurnedTexts();
    const int h = RowTop(m_grid->GetFixedRows());
    // setFixedHeight sets both limits; comparing them first avoids a new layout when the height is
    // unchanged.
    if (h != maximumHeight() || h != minimumHeight()) {
        setFixedHeight(h);
        updateGeometry();
    }
    viewport()->update();
}

QStringList TVantHeaderView::CellLines(const TVantHeaderColumn& anchor, int col, int row) const {
    QString text = anchor.Text;
    if (text.isEmpty() && row == m_grid->Header.TitleRow) text = m_grid->Column(col).Field.GetTitle();
    // split would turn an empty text into one empty line, where callers expect no lines at all.
    if (text.isEmpty()) return {};
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
}

int TVantHeaderView::RowTop(int row) const {
    int y = 0;
    // A row equal to the number of fixed rows gives the height of the whole header.
    for (int r = 0; r < row && r < m_grid->GetFixedRows(); ++r)
        y += m_grid->RowHeight(r);
    return y;
}

int TVantHeaderView::RowAt(int y) const {
    int top = 0;
    for (int r = 0; r < m_grid->GetFixedRows(); ++r) {
        const int h = m_grid->RowHeight(r);
        // The lower edge belongs to the next row: with heights 20 and 30, y = 20 is row 1 and y =
        // 50 is outside.
        if (y >= top && y < top + h) return r;
        top += h;
    }
    return -1;
}

QRect TVantHeaderView::SpanRect(int left, int right, int top, int bottom) const {
    const auto [x1, x2] = SpanColumnsX(*this, left, right);
    if (x1 >= x2) return QRect();
    const int y1 = RowTop(top);
    const int y2 = RowTop(bottom) + m_grid->RowHeight(bottom);
    // QRect takes its corner points as inside the rectangle, hence the - 1: x1 = 10 and x2 = 110
    // give a width of 100.
    return QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
}

void TVantHeaderView::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    p.fillRect(event->rect(), palette().button());
    if (m_grid->DrawingSuspended()) return;
    QSet<quint64> painted;
    const int first = std::max(0, logicalIndexAt(event->rect().left()));
    int last = logicalIndexAt(event->rect().right());
    // logicalIndexAt gives -1 to the right of the last column, so painting then runs to the last
    // one.
    if (last < 0) last = count() - 1;
    for (int r = 0; r < m_grid->GetFixedRows(); ++r) {
        for (int c = first; c <= last; ++c) {
            const TVantHeaderColumn* cell = m_grid->Header.Cell(c, r);
            if (!cell || isSectionHidden(c)) continue;
            const int ac = cell->Left, ar = cell->Bottom;
            if (!m_grid->Header.Cell(ac, ar)) continue;
            // Row and column share one key, the row in the upper half. Each cell of a span leads
            // to the same key, so the span is painted once, and whole, even if only part of it
            // needs repainting.
            const quint64 key = (quint64(quint32(ar)) << 32) | quint32(ac);
            if (painted.contains(key)) continue;
            painted.insert(key);
            const TVantHeaderColumn& anchor = *m_grid->Header.Cell(ac, ar);
            const QRect rect = SpanRect(ac, anchor.Right, anchor.Top, ar);
            if (!rect.isEmpty()) paintCell(p, rect, anchor, ac, ar);
        }
    }
}

void TVantHeaderView::paintCell(QPainter& p, const QRect& rect, const TVantHeaderColumn& anchor, int col,
                                int row) const {
    p.save();
    p.fillRect(rect, palette().button());
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(rect.topRight(), rect.bottomRight());
    p.drawLine(rect.bottomLeft(), rect.bottomRight());
    p.setPen(palette().color(QPalette::Light));
    // The light lines stop one pixel short, leaving the corner pixels to the darker right and
    // bottom lines.
    p.drawLine(rect.topLeft(), rect.topRight() - QPoint(1, 0));
    p.drawLine(rect.topLeft(), rect.bottomLeft() - QPoint(0, 1));

    const QStringList lines = CellLines(anchor, col, row);
    p.setPen(QColor::fromRgb(anchor.FontColor & 0xFFFFFF));
    p.setClipRect(rect.adjusted(1, 1, -1, -1));
    if (!lines.isEmpty()) {
        if (anchor.Vertical) {
            // Rising from bottom to top: the rotated frame's top is the cell's left side, its
            // left the cell's bottom, where a turned text starts.
            p.translate(rect.left(), rect.bottom() + 1);
            p.rotate(-90);
            // Width and height change places: a cell 20 wide and 80 high becomes a frame of 80 by
            // 20. Alignment then runs along the cell's height and layout across its width.
            const QRect turned(0, 0, rect.height(), rect.width());
            DrawCellLines(p, turned.adjusted(3, 1, -3, -1), lines, anchor.Alignment, anchor.Layout);
        } else {
            DrawCellLines(p, rect.adjusted(3, 2, -3, -2), lines, anchor.Alignment, anchor.Layout);
        }
    }
    // The sort mark is drawn after this, free of the text's clip and rotation.
    p.restore();
    if (row == m_grid->Header.TitleRow && !m_grid->SortFieldName.isEmpty() &&
        m_grid->SortNameOf(col) == m_grid->SortFieldName)
        paintSortMark(p, rect, m_grid->SortAscending);
}

void TVantHeaderView::paintSortMark(QPainter& p, const QRect& rect, bool ascending) const {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::Shadow));
    const int x = rect.right() - 9, y = rect.bottom() - 9;
    QPolygon mark;
    if (ascending)
        mark << QPoint(x, y + 5) << QPoint(x + 7, y + 5) << QPoint(x + 3, y) << QPoint(x + 4, y);
    else
        mark << QPoint(x, y) << QPoint(x + 7, y) << QPoint(x + 4, y + 5) << QPoint(x + 3, y + 5);
    p.drawPolygon(mark);
    p.restore();
}

void TVantHeaderView::mousePressEvent(QMouseEvent* event) {
    m_pressPos = event->position().toPoint();
    // The split cursor shows that the pointer is on a column border. It is read before the base
    // class handles the press, and the release then does not count as a click.
    m_pressOnBorder = cursor().shape() == Qt::SplitHCursor;
    QHeaderView::mousePressEvent(event);
}

void TVantHeaderView::mouseReleaseEvent(QMouseEvent* event) {
    QHeaderView::mouseReleaseEvent(event);
    const QPoint pos = event->position().toPoint();
    // A small slip is still a click: 2 right and 2 down makes 4 and passes, 3 and 2 makes 5 and
    // does not.
    if (event->button() != Qt::LeftButton || m_pressOnBorder || (pos - m_pressPos).manhattanLength() > 4)
        return;
    const int col = logicalIndexAt(pos.x());
    const int row = RowAt(pos.y());
    // Both are -1 outside the cells, so a click beyond the last column or below the rows is
    // dropped.
    if (col >= 0 && row >= 0) m_grid->FixedCellClick(col, row);
}
