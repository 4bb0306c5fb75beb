#pragma once

class QWidget;

// Gives a window shown centred the width its contents want, at least `narrowest` and at most nine
// tenths of its screen's free area, keeping its centre where it was and its frame on the screen.
void WidenWithinScreen(QWidget* window, int wanted, int narrowest);
