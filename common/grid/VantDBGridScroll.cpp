// Scrolling. Up and down the dataset scrolls, not the view: the wheel and the vertical scroll bar
// move the current record, and the view only follows it, so the current record stays on screen.
// Sideways by whole columns: the fixed columns stay in place; right of them the columns from
// LeftCol on are shown, and those between are hidden in the view while the grid keeps their
// widths, so that the header, the data and the footer, which all follow the view's sections,
// move together. The view itself never scrolls sideways.
#include "common/db/DataSet.h"
#include "common/grid/VantDBGrid.h"
#include "common/grid/VantDataLink.h"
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

// ---------------------------------------------------------------------------------------------
// up and down: the records

// The bar stands for the records: its position is RecNo, its page the rows on screen, so the
// thumb shows where the current record is. A grid without a dataset scrolls its view instead.
void TVantDBGrid::updateScrollBar() {
    if (!m_vbar || !m_view || !m_link) return; // being built or destroyed
    db::TDataSet* ds = GetDataSource();
    if (!ds) {
        m_vbar->hide();
        return;
    }
    if (!m_link->Active()) return;
    const int count = ds->recordCount();
    const int page = visibleRows();
    const QSignalBlocker block(m_vbar);
    m_vbar->setRange(1, std::max(1, count + page - 1));
    m_vbar->setPageStep(page);
    if (ds->state() != db::TDataSet::State::Insert && ds->recNo() > 0) m_vbar->setValue(ds->recNo());
    m_vbar->setVisible(count > 1);
}

// A step of the bar: its arrows a record, its track a screenful, its ends the first and the last
// record, the thumb let go (or "scroll here") the record at that position. While the thumb is
// dragged nothing moves.
void TVantDBGrid::verticalScrollAction(int action) {
    db::TDataSet* ds = GetDataSource();
    if (!ds || !m_link->Active() || m_drawingSuspended) return updateScrollBar();
    m_view->setFocus(Qt::MouseFocusReason);
    const int count = ds->recordCount();
    const int recNo = std::max(1, ds->recNo());
    int distance = 0;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        distance = 1;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        distance = -1;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        distance = visibleRows();
        break;
    case QAbstractSlider::SliderPageStepSub:
        distance = -visibleRows();
        break;
    case QAbstractSlider::SliderToMinimum:
        distance = -count;
        break;
    case QAbstractSlider::SliderToMaximum:
        distance = count;
        break;
    case QAbstractSlider::SliderMove:
        if (m_vbar->isSliderDown()) return; // following the thumb: nothing moves yet
        distance = std::clamp(m_vbar->sliderPosition(), 1, std::max(1, count)) - recNo;
        break;
    default:
        break;
    }
    if (distance != 0 && UpdateData()) moveRecord(distance);
    updateScrollBar();
    m_vbar->setSliderPosition(m_vbar->value()); // the action ends where the record is
}

// A turn of the wheel towards the user moves one record forward, away from the user one back
// (a step of 120, as a mouse's notch gives). A grid without a dataset moves its current row,
// never into the header or the footer; a closed dataset does not move.
void TVantDBGrid::wheelTurned(QWheelEvent* event) {
    if (m_drawingSuspended) return;
    m_wheelDelta += event->angleDelta().y();
    const int steps = m_wheelDelta / 120;
    m_wheelDelta %= 120;
    if (steps == 0) return;
    db::TDataSet* ds = GetDataSource();
    if (!ds) {
        const int row = std::clamp(m_stringRow - steps, 0, std::max(0, m_stringRows - 1));
        if (row == m_stringRow || !selectCell(m_col, row)) return;
        m_stringRow = row;
        updateActiveRow();
        return;
    }
    if (m_link->Active() && UpdateData()) moveRecord(-steps);
}

// After the view changed its height the current row may lie out of it: the view follows it.
void TVantDBGrid::keepCurrentRowInView() {
    if (!m_view || !m_link || !GetDataSource()) return;
    updateScrollBar();
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid()) return;
    const int top = m_view->rowViewportPosition(current.row());
    if (top + m_view->rowHeight(current.row()) <= 0 || top >= m_view->viewport()->height())
        m_view->QTableView::scrollTo(current);
}
