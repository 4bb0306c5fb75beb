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

// A counted noun's three forms, each with the blank that parts it from the count.
struct PluralNoun {
    QString one, few, many;

    // The form that follows count: {" объект", " объекта", " объектов"}.of(56484) is " объекта".
    QString of(qint64 count) const { return PluralForm(count, one, few, many); }
    // The count with its form: "21 объект".
    QString counted(qint64 count) const { return QString::number(count) + of(count); }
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
            QStringLiteral(" почвенных разностей")};
}
inline PluralNoun RecordsNoun() {
    return {QStringLiteral(" запись"), QStringLiteral(" записи"), QStringLiteral(" записей")};
}

// A width counted after "более" or "длиннее" takes the genitive: singular after 1, 21, 101
// ("более 21 символа"), plural otherwise ("более 2 символов", "более 50 символов").
inline PluralNoun CharactersAfterMoreNoun() {
    return {QStringLiteral(" символа"), QStringLiteral(" символов"), QStringLiteral(" символов")};
}
inline PluralNoun SignsAfterMoreNoun() {
    return {QStringLiteral(" знака"), QStringLiteral(" знаков"), QStringLiteral(" знаков")};
}
