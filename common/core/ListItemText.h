#pragma once

#include <QString>
#include <QStringList>

// How a typed or pasted text names an item of a list a value is chosen from (a grid's pick list
// or looked-up column): blanks around the text, the letter case and the difference between "ё"
// and "е" do not count, so that "помещение " names "Помещение" and "Объект незавершенного
// строительства" names "Объект незавершённого строительства". The item chosen keeps its own
// spelling; the text only finds it.

// The text as the rule compares it.
QString ListItemKey(const QString& text);

// The item of `items` that `text` names, -1 for none: an item spelt exactly as the text first
// (two items the rule cannot tell apart stay apart), else the first the rule finds.
int IndexOfListItem(const QStringList& items, const QString& text);
