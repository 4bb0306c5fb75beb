#include "common/ui/WrappingTabBar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace {
constexpr int kTextMargin = 10; // each side of a caption
} // namespace

WrappingTabBar::WrappingTabBar(QTabWidget* tabs, QWidget* parent) : QWidget(parent), m_tabs(tabs) {
    tabs->tabBar()->hide();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::TabFocus);
    connect(tabs, &QTabWidget::currentChanged, this, qOverload<>(&QWidget::update));
}

// As wide as the style makes a tab of the caption (its frame and the padding around the text
// included), and never narrower than the caption with a margin each side.
int WrappingTabBar::tabWidth(int index) const {
    QStyleOptionTab option;
    option.initFrom(this);
    option.text = m_tabs->tabText(index);
    option.shape = QTabBar::RoundedNorth;
    const int text = fontMetrics().horizontalAdvance(option.text);
    const int padding = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this);
    const QSize styled =
        style()->sizeFromContents(QStyle::CT_TabBarTab, &option, QSize(text + padding, kTabHeight), this);
    return std::max(styled.width(), text + 2 * kTextMargin);
}

// Tabs fill a row left to right; a tab that does not fit starts the next row. When there is more
// than one row, each row is stretched to the full width, the spare pixels shared out among its
// tabs.
std::vector<QRect> WrappingTabBar::tabRects(int width) const {
    const int count = m_tabs->count();
    std::vector<QRect> rects(size_t(std::max(0, count)));
    std::vector<std::pair<int, int>> rows; // first tab, tab count
    int x = 0;
    for (int i = 0; i < count; ++i) {
        const int w = tabWidth(i);
        if (rows.empty() || (x > 0 && x + w > width)) {
            rows.push_back({i, 0});
            x = 0;
        }
        ++rows.back().second;
        x += w;
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto [first, n] = rows[r];
        int used = 0;
        for (int i = first; i < first + n; ++i)
            used += tabWidth(i);
        const int spare = rows.size() > 1 ? std::max(0, width - used) : 0;
        int left = 0;
        for (int k = 0; k < n; ++k) {
            const int w = tabWidth(first + k) + spare / n + (k < spare % n ? 1 : 0);
            rects[size_t(first + k)] = QRect(left, int(r) * kTabHeight, w, kTabHeight);
            left += w;
        }
    }
    return rects;
}

int WrappingTabBar::RowCount() const {
    const std::vector<QRect> rects = TabRects();
    return rects.empty() ? 0 : rects.back().bottom() / kTabHeight + 1;
}

int WrappingTabBar::TabAt(const QPoint& pos) const {
    const std::vector<QRect> rects = TabRects();
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(pos)) return int(i);
    return -1;
}

int WrappingTabBar::heightForWidth(int width) const {
    const std::vector<QRect> rects = tabRects(width);
    return rects.empty() ? kTabHeight : rects.back().bottom() + 1;
}

QSize WrappingTabBar::sizeHint() const {
    int width = 0;
    for (int i = 0; i < m_tabs->count(); ++i)
        width += tabWidth(i);
    return QSize(width, heightForWidth(this->width() > 0 ? this->width() : width));
}

// The bar may be as narrow as its widest tab, one tab a row.
QSize WrappingTabBar::minimumSizeHint() const {
    int widest = 0;
    for (int i = 0; i < m_tabs->count(); ++i)
        widest = std::max(widest, tabWidth(i));
    return QSize(widest, kTabHeight);
}

void WrappingTabBar::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    const std::vector<QRect> rects = TabRects();
    const int current = m_tabs->currentIndex();
    for (size_t i = 0; i < rects.size(); ++i) {
        QStyleOptionTab option;
        option.initFrom(this);
        option.rect = rects[i];
        option.text = m_tabs->tabText(int(i));
        option.shape = QTabBar::RoundedNorth;
        const bool first = i == 0 || rects[i - 1].top() != rects[i].top();
        const bool last = i + 1 == rects.size() || rects[i + 1].top() != rects[i].top();
        option.position = first && last ? QStyleOptionTab::OnlyOneTab
                          : first       ? QStyleOptionTab::Beginning
                          : last        ? QStyleOptionTab::End
                                        : QStyleOptionTab::Middle;
        option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        if (int(i) == current) {
            option.state |= QStyle::State_Selected;
            if (hasFocus()) option.state |= QStyle::State_HasFocus;
        }
        if (!m_tabs->isTabEnabled(int(i))) option.state &= ~QStyle::State_Enabled;
        painter.drawControl(QStyle::CE_TabBarTab, option);
    }
}

void WrappingTabBar::select(int index) {
    if (index < 0 || index >= m_tabs->count() || !m_tabs->isTabEnabled(index)) return;
    if (index == m_tabs->currentIndex()) return;
    if (m_leaveGuard && !m_leaveGuard()) return update();
    m_tabs->setCurrentIndex(index);
    update(); // also when the change was refused and the index put back without a signal
}

void WrappingTabBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) select(TabAt(event->position().toPoint()));
}

void WrappingTabBar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left) return select(m_tabs->currentIndex() - 1);
    if (event->key() == Qt::Key_Right) return select(m_tabs->currentIndex() + 1);
    QWidget::keyPressEvent(event);
}

void WrappingTabBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) updateGeometry();
}
