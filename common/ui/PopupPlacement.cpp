/*
 * Works out the rectangle of a pop-up window and the screen area that can serve as its bounds.
 */
#include "common/ui/PopupPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QRect PopupBeside(const QRect& anchor, const QSize& size, const QRect& area) {
    const int roomBelow = area.bottom() - anchor.bottom();
    const int roomAbove = anchor.top() - area.top();
    const bool above = size.height() > roomBelow && roomAbove > roomBelow;
    // With an area of rows 0 to 999 and an anchor of rows 900 to 919, 80 rows are free below and
    // 900 above: a height of 200 goes above, with its top at 700. The inner max keeps the height
    // at least 1 when there is no room.
    const int height = std::min(size.height(), std::max(1, above ? roomAbove : roomBelow));
    const int top = above ? anchor.top() - height : anchor.bottom() + 1;
    // A pop-up wider than the area keeps its left edge inside and runs over the right one.
    const int left = std::max(area.left(), std::min(anchor.left(), area.right() + 1 - size.width()));
    return QRect(left, top, size.width(), height);
}

QRect ScreenAreaAt(const QPoint& point, const QWidget* widget, bool free) {
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen && widget) screen = widget->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return QRect(point, QSize(1, 1));
    return free ? screen->availableGeometry() : screen->geometry();
}
