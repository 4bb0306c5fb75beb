#pragma once

class QPoint;
class QWidget;

// Gives a dialog the width its contents want, at least `narrowest` and at most nine tenths of its
// screen's free area. Called as it shows, before the dialog centres itself; a dialog placed
// already keeps its centre where it was and its frame on the screen.
void WidenWithinScreen(QWidget* window, int wanted, int narrowest);

// After a window placed already changed its size: puts its centre back at `centre`, where it was
// before, as far as its frame stays on its screen's free area. A window not placed yet is left as
// it is, to centre itself as it shows.
void KeepWithinScreen(QWidget* window, const QPoint& centre);
