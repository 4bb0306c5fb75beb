#pragma once

class QWidget;

// Gives a dialog the width its contents want, at least `narrowest` and at most nine tenths of its
// screen's free area. Called as it shows, before the dialog centres itself; a dialog placed
// already keeps its centre where it was and its frame on the screen.
void WidenWithinScreen(QWidget* window, int wanted, int narrowest);
