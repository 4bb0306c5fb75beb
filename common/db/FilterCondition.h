#pragma once

#include "common/db/Field.h"

#include <QDate>
#include <QString>
#include <QVariantList>

namespace db {

// One condition of a user's filter, typed by the field it tests: the SQL text with '?' in place
// of every value, and the values to bind in their order. The column is SQL of our own (a quoted
// field name, or the expression a tab gives for one of its columns); what the user typed only
// ever reaches SQL as a bound value.

// The operator lists the filter offers, by the type of the field tested.
enum class FilterFamily {
    YesNo, // равно, не равно
    Text,  // содержит ... меньше или равно (12)
    Other, // numbers and dates: равно ... меньше или равно (6)
};
FilterFamily FilterFamilyOf(FieldType type);

// Operator numbers of the text family; the other families use the first six of the comparison
// order равно, не равно, больше, больше или равно, меньше, меньше или равно.
enum TextOperator {
    Contains,
    NotContains,
    StartsWith,
    NotStartsWith,
    EndsWith,
    NotEndsWith,
    TextEqual,
    TextNotEqual,
    TextGreater,
    TextGreaterOrEqual,
    TextLess,
    TextLessOrEqual,
};

struct FilterCondition {
    QString sql;         // empty when refused
    QVariantList params; // values for the '?' of sql, in order
    QString refusal;     // why the value cannot be used (a message for the user)
    bool ok() const { return !sql.isEmpty(); }
};

// The condition on column for operator number op of the field type's family. value is the text
// as the user typed it (texts, numbers, "Да"/"Нет"); date is the day picked for a date field.
// Texts are compared as names are sorted, without regard to letter case, and "%" and "_" in a
// text are plain characters. An empty value with равно or не равно (for texts also with содержит
// and не содержит) asks for an empty or a filled field. A number or yes/no value that is not
// one, or a missing value a comparison needs, is refused with the reason.
FilterCondition BuildFilterCondition(FieldType type, const QString& column, int op, const QString& value,
                                     const QDate& date);

} // namespace db
