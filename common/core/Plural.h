#pragma once

#include <QString>

// Russian plural forms of a counted noun, as the language has them: the first
// form when the count ends in 1 but not in 11 (1, 21, 1001 участок), the second
// when it ends in 2 to 4 but not in 12 to 14 (2, 23, 104 участка), the third
// otherwise (0, 5, 11 to 14, 111, 1012 участков). The sign of the count does
// not matter.
int PluralFormIndex(qint64 count);

// one, few or many by PluralFormIndex: PluralForm(3, " объект", " объекта",
// " объектов") is " объекта".
QString PluralForm(qint64 count, const QString& one, const QString& few, const QString& many);

// The gender of a noun's singular, which a verb agreeing with one of it takes.
enum class Gender { Masculine, Feminine, Neuter };

// The forms of a verb whose subject is a counted noun: the singular of each gender and the plural.
struct AgreedVerb {
    QString masculine, feminine, neuter, plural;
};

// A short passive participle given by its masculine form, which takes the endings of its
// gender and number: Participle("удален") is удален, удалена, удалено, удалены.
AgreedVerb Participle(const QString& masculine);
// The same in the future tense: будет удален, будет удалена, будет удалено, будут удалены.
AgreedVerb FutureParticiple(const QString& masculine);

// A counted noun's three forms, each with the blank that parts it from the count, and the gender
// a verb agreeing with it takes.
struct PluralNoun {
    QString one, few, many;
    Gender gender = Gender::Masculine;

    // The form that follows count: {" объект", " объекта", " объектов"}.of(56484) is " объекта".
    QString of(qint64 count) const { return PluralForm(count, one, few, many); }
    // The count with its form: "21 объект".
    QString counted(qint64 count) const { return QString::number(count) + of(count); }
    // The verb's form for so many of the noun, before or after the count: the verb follows the
    // noun's form, as Russian has it. With the first form the verb is singular of the noun's
    // gender (удален 1 участок, удалена 21 запись), with the second plural (удалены 2 участка),
    // with the third neuter singular (удалено 5 участков, удалено 11 записей).
    QString agreeing(const AgreedVerb& verb, qint64 count) const;
    // The verb, a blank and the counted noun: "удален 21 участок".
    QString countedAfter(const AgreedVerb& verb, qint64 count) const {
        return agreeing(verb, count) + u' ' + counted(count);
    }
};

// The nouns the programs count most.
inline PluralNoun PlotsNoun() {
    return {QStringLiteral(" участок"), QStringLiteral(" участка"), QStringLiteral(" участков")};
}
inline PluralNoun ObjectsNoun() {
    return {QStringLiteral(" объект"), QStringLiteral(" объекта"), QStringLiteral(" объектов")};
}
inline PluralNoun SettlementsNoun() {
    return {QStringLiteral(" населенный пункт"), QStringLiteral(" населенных пункта"),
            QStringLiteral(" населенных пунктов")};
}
inline PluralNoun SoilVariantsNoun() {
    return {QStringLiteral(" почвенная разность"), QStringLiteral(" почвенные разности"),
            QStringLiteral(" почвенных разностей"), Gender::Feminine};
}
inline PluralNoun MunicipalitiesNoun() {
    return {QStringLiteral(" муниципальное образование"), QStringLiteral(" муниципальных образования"),
            QStringLiteral(" муниципальных образований"), Gender::Neuter};
}
inline PluralNoun ReplacementsNoun() {
    return {QStringLiteral(" замена"), QStringLiteral(" замены"), QStringLiteral(" замен"), Gender::Feminine};
}
inline PluralNoun RecordsNoun() {
    return {QStringLiteral(" запись"), QStringLiteral(" записи"), QStringLiteral(" записей"), Gender::Feminine};
}

// Objects counted after "у" take the genitive: singular after 1, 21, 101 ("у 21 объекта"),
// plural otherwise ("у 2 объектов", "у 5 объектов").
inline PluralNoun ObjectsAfterUNoun() {
    return {QStringLiteral(" объекта"), QStringLiteral(" объектов"), QStringLiteral(" объектов")};
}

// A width counted after "более" or "длиннее" takes the genitive: singular after 1, 21, 101
// ("более 21 символа"), plural otherwise ("более 2 символов", "более 50 символов").
inline PluralNoun CharactersAfterMoreNoun() {
    return {QStringLiteral(" символа"), QStringLiteral(" символов"), QStringLiteral(" символов")};
}
inline PluralNoun SignsAfterMoreNoun() {
    return {QStringLiteral(" знака"), QStringLiteral(" знаков"), QStringLiteral(" знаков")};
}
