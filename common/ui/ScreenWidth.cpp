#include "common/ui/ScreenWidth.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

QRect FreeArea(const QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1366, 728);
}

} // namespace

void WidenWithinScreen(QWidget* window, int wanted, int narrowest) {
    const QRect area = FreeArea(window);
    const int width = std::clamp(wanted, narrowest, std::max(narrowest, area.width() * 9 / 10));
    if (width == window->width()) return;
    const QPoint centre = window->geometry().center();
    window->resize(width, window->height());
    KeepWithinScreen(window, centre);
}

void KeepWithinScreen(QWidget* window, const QPoint& centre) {
    // A dialog not placed yet is centred on its parent as it shows, in its new size.
    if (!window->testAttribute(Qt::WA_Moved)) return;
    const QRect area = FreeArea(window);
    const QPoint frameOffset = window->geometry().topLeft() - window->pos(); // move() places the frame
    QRect placed = window->geometry();
    placed.moveCenter(centre);
    const int rightmost = std::max(area.left() + frameOffset.x(), area.right() - frameOffset.x() - placed.width());
    placed.moveLeft(std::clamp(placed.left(), area.left() + frameOffset.x(), rightmost));
    // The frame's lower edge is about as thick as its sides.
    const int lowest = std::max(area.top() + frameOffset.y(), area.bottom() - frameOffset.x() - placed.height());
    placed.moveTop(std::clamp(placed.top(), area.top() + frameOffset.y(), lowest));
    window->move(placed.topLeft() - frameOffset);
}
