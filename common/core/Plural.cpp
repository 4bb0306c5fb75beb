#include "common/core/Plural.h"

int PluralFormIndex(qint64 count) {
    const int last = static_cast<int>(count % 10 < 0 ? -(count % 10) : count % 10);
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
