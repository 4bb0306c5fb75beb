/*
 * Finds a list item by text, comparing normalised keys once an exact match has failed.
 */
#include "common/core/ListItemText.h"

QString ListItemKey(const QString& text) {
    QString key = text.trimmed().toCaseFolded();
    // Case folding comes first, so a capital Ё is replaced too.
    key.replace(u'ё', u'е');
    return key;
}

int IndexOfListItem(const QStringList& items, const QString& text) {
    const qsizetype exact = items.indexOf(text);
    if (exact >= 0) return int(exact);
    const QString key = ListItemKey(text);
    for (qsizetype i = 0; i < items.size(); ++i)
        if (ListItemKey(items.at(i)) == key) return int(i);
    return -1;
}
