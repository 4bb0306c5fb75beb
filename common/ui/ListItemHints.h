#pragma once

#include <QString>

class QListWidget;
class QPoint;

// The text of the list's row at a point of its viewport when the list cuts it (wider than the
// room the viewport gives it, or scrolled partly out of sight); empty otherwise.
QString CutListItemText(const QListWidget& list, const QPoint& viewportPos);

// From now on a row the list cuts shows its whole text as a hint under the pointer.
void HintCutListItems(QListWidget* list);
