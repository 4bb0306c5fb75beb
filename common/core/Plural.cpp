/*
 * Picks the Russian word form that fits a count. PluralFormIndex reduces the count to 0 (one), 1
 * (few) or 2 (many), and both PluralForm and PluralNoun::agreeing choose by that index; Participle
 * and FutureParticiple build the verb forms.
 */
#include "common/core/Plural.h"

// Negating the remainder instead of the count avoids overflow at the smallest qint64.
int PluralFormIndex(qint64 count) {
    // The remainders are taken of the count's size: the sign does not matter.
    const qint64 lastTwo = count % 100 < 0 ? -(count % 100) : count % 100;
    const qint64 last = lastTwo % 10;
    // The teens must come before the last digit: 11 gives 2, while 21 gives 0.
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

AgreedVerb Participle(const QString& masculine) {
    return {masculine, masculine + u'а', masculine + u'о', masculine + u'ы'};
}

AgreedVerb FutureParticiple(const QString& masculine) {
    const AgreedVerb now = Participle(masculine);
    const QString single = QStringLiteral("будет ");
    return {single + now.masculine, single + now.feminine, single + now.neuter, QStringLiteral("будут ") + now.plural};
}

QString PluralNoun::agreeing(const AgreedVerb& verb, qint64 count) const {
    switch (PluralFormIndex(count)) {
    case 0:
        return gender == Gender::Masculine ? verb.masculine
               : gender == Gender::Feminine ? verb.feminine
                                            : verb.neuter;
    case 1:
        return verb.plural;
    default:
        // The many form takes the neuter singular, whatever the noun's gender.
        return verb.neuter;
    }
}
