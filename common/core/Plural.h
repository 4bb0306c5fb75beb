#pragma once

#include <QString>

// Russian plural forms of a counted noun, chosen by the last digit of the
// count alone: 1 the first form, 2 to 4 the second, 0 and 5 to 9 the third
// (so 11 takes the first form and 12 the second, as the messages have it).
// The sign of the count does not matter.
int PluralFormIndex(qint64 count);

// one, few or many by PluralFormIndex: PluralForm(3, " объект", " объекта",
// " объектов") is " объекта".
QString PluralForm(qint64 count, const QString& one, const QString& few, const QString& many);

// A counted noun's three forms, each with the blank that parts it from the count.
struct PluralNoun {
    QString one, few, many;

    // The form that follows count: {" объект", " объекта", " объектов"}.of(56484) is " объекта".
    QString of(qint64 count) const { return PluralForm(count, one, few, many); }
};

// The nouns the programs count most.
inline PluralNoun PlotsNoun() {
    return {QStringLiteral(" участок"), QStringLiteral(" участка"), QStringLiteral(" участков")};
}
inline PluralNoun ObjectsNoun() {
    return {QStringLiteral(" объект"), QStringLiteral(" объекта"), QStringLiteral(" объектов")};
}
