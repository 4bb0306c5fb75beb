#include "common/core/Plural.h"

int PluralFormIndex(qint64 count) {
    // The remainders are taken of the count's size: the sign does not matter.
    const qint64 lastTwo = count % 100 < 0 ? -(count % 100) : count % 100;
    const qint64 last = lastTwo % 10;
    if (lastTwo >= 11 && lastTwo <= 14) return 2;
    if (last == 1) return 0;
    if (last >= 2 && last <= 4) return 1;
    return 2;
}

QString PluralForm(qint64 count, const QString& one, const QString& few, const QString& many) {
    switch (PluralFormIndex(count)) {
    case 0:
        return one;
    case 1:
        return few;
    default:
        return many;
    }
}
