#pragma once

#include <QRect>
#include <QWidget>

#include <functional>
#include <vector>

class QTabWidget;

// The tabs of a QTabWidget in as many rows as its width needs, as a multi-line page control
// shows them: each tab as wide as its caption, a row filled left to right and then stretched to
// the full width, so that no tab hides behind scroll arrows. The tab widget's own bar is hidden;
// the pages, the current index and its signals stay the tab widget's. Place it right above the
// tab widget.
class WrappingTabBar : public QWidget {
    Q_OBJECT
public:
    explicit WrappingTabBar(QTabWidget* tabs, QWidget* parent = nullptr);

    // Asked before a click or a key changes the page: false keeps the current page (the guard
    // has told the user why).
    void SetLeaveGuard(std::function<bool()> guard) { m_leaveGuard = std::move(guard); }

    // Height of every tab row.
    static constexpr int kTabHeight = 22;

    // The tabs' rectangles at the bar's present width, by tab index.
    std::vector<QRect> TabRects() const { return tabRects(width()); }
    int RowCount() const;
    int TabAt(const QPoint& pos) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int tabWidth(int index) const;
    std::vector<QRect> tabRects(int width) const;
    void select(int index);

    QTabWidget* m_tabs;
    std::function<bool()> m_leaveGuard;
};
