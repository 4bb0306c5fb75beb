// Sideways scrolling by whole columns. The fixed columns stay in place; right of them the columns
// from LeftCol on are shown, and those between are hidden in the view while the grid keeps their
// widths, so that the header, the data and the footer, which all follow the view's sections,
// move together. The view itself never scrolls sideways.
#include "common/grid/VantDBGrid.h"
#include "common/grid/VantFooterView.h"
#include "common/grid/VantGridView.h"
#include "common/grid/VantHeaderView.h"

#include <QCoreApplication>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <algorithm>

// Shown columns right of the fixed ones, left to right.
std::vector<int> TVantDBGrid::scrollableColumns() const {
    std::vector<int> out;
    for (int c = m_fixedCols; c < GetColCount(); ++c)
        if (m_colWidths[size_t(c)] > 0) out.push_back(c);
    return out;
}

// The leftmost column from which all the remaining columns fit beside the fixed ones; the last
// column when even it alone does not fit.
int TVantDBGrid::maxLeftCol() const {
    const std::vector<int> cols = scrollableColumns();
    if (cols.empty()) return m_fixedCols;
    int room = m_view->viewport()->width();
    for (int c = 0; c < std::min(m_fixedCols, GetColCount()); ++c)
        room -= std::max(0, m_colWidths[size_t(c)]);
    int left = cols.back(), used = 0;
    for (auto it = cols.rbegin(); it != cols.rend(); ++it) {
        used += m_colWidths[size_t(*it)];
        if (used > room) break;
        left = *it;
    }
    return left;
}

void TVantDBGrid::applyColumnHiding() {
    if (m_applyingHiding) return;
    QScopedValueRollback guard(m_applyingHiding, true);
    for (int c = 0; c < GetColCount(); ++c) {
        const bool hide = m_colWidths[size_t(c)] <= 0 || (c >= m_fixedCols && c < m_leftCol);
        if (m_view->isColumnHidden(c) != hide) m_view->setColumnHidden(c, hide);
    }
}

void TVantDBGrid::SetLeftCol(int col) {
    if (!m_view || !m_hbar || !m_footer) return;
    const std::vector<int> cols = scrollableColumns();
    int left = m_fixedCols;
    int position = 0;
    if (!cols.empty()) {
        const auto at = std::lower_bound(cols.begin(), cols.end(), col);
        left = std::min(at == cols.end() ? cols.back() : *at, maxLeftCol());
        position = int(std::lower_bound(cols.begin(), cols.end(), left) - cols.begin());
        if (left == cols.front()) left = m_fixedCols; // not scrolled
    }
    const bool moved = left != m_leftCol;
    m_leftCol = left;
    applyColumnHiding();
    {
        const QSignalBlocker block(m_hbar);
        m_hbar->setValue(position);
    }
    if (!moved) return;
    m_header->viewport()->update();
    m_footer->update();
    PlaceEditor();
}

void TVantDBGrid::UpdateHorizontalScroll() {
    if (m_applyingHiding || !m_view || !m_hbar || !m_footer) return; // being built or destroyed
    const std::vector<int> cols = scrollableColumns();
    const int last = maxLeftCol();
    const int maxPosition =
        cols.empty() ? 0 : int(std::lower_bound(cols.begin(), cols.end(), last) - cols.begin());
    {
        const QSignalBlocker block(m_hbar);
        m_hbar->setRange(0, maxPosition);
        m_hbar->setPageStep(std::max(1, int(cols.size()) - maxPosition));
    }
    m_hbar->setVisible(maxPosition > 0);
    SetLeftCol(m_leftCol); // a wider view may show more columns on the left
}

// The current column is brought fully into sight, moving LeftCol as little as possible.
void TVantDBGrid::ScrollColumnIntoView(int col) {
    if (!m_view || !m_hbar || !m_footer) return;
    if (col < m_fixedCols || col >= GetColCount() || m_colWidths[size_t(col)] <= 0) return;
    if (col < m_leftCol) return SetLeftCol(col);
    int room = m_view->viewport()->width();
    for (int c = 0; c < std::min(m_fixedCols, GetColCount()); ++c)
        room -= std::max(0, m_colWidths[size_t(c)]);
    const std::vector<int> cols = scrollableColumns();
    auto first = std::lower_bound(cols.begin(), cols.end(), m_leftCol);
    const auto target = std::lower_bound(cols.begin(), cols.end(), col);
    int used = 0;
    for (auto it = first; it <= target && it != cols.end(); ++it)
        used += m_colWidths[size_t(*it)];
    while (used > room && first < target) {
        used -= m_colWidths[size_t(*first)];
        ++first;
    }
    if (first != cols.end() && *first > m_leftCol) SetLeftCol(*first);
}

void TVantDBGrid::ScrollSideways(QWheelEvent* event) {
    QCoreApplication::sendEvent(m_hbar, event);
}
