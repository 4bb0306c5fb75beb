#pragma once

#include <QRect>

class QWidget;

// Where a pop-up window of `size` opens for `anchor` (a cell or a field, in screen coordinates)
// within `area` of the screen: under the anchor, or above it when it does not fit under it and
// there is more room above, as the toolkit's own lists open; cut to the room on that side when it
// fits on neither, and moved sideways no further than needed to stay on the screen.
QRect PopupBeside(const QRect& anchor, const QSize& size, const QRect& area);

// The area of the screen that shows `point`, or else `widget`'s screen: the whole screen, or
// with `free` the part that task bars and panels leave.
QRect ScreenAreaAt(const QPoint& point, const QWidget* widget, bool free);
