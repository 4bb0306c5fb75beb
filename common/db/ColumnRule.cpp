/*
 * Finds a column's rule by field name and applies it to a value: an empty value is refused or
 * replaced, a filled one is checked for its form and its least value.
 */
#include "common/db/ColumnRule.h"

#include "common/db/Field.h"

namespace db {

namespace {

bool isEmpty(const QVariant& value) {
    return value.isNull() || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty());
}

} // namespace

const ColumnRule* FindColumnRule(std::span<const ColumnRule> rules, const QString& field) {
    for (const ColumnRule& rule : rules)
        if (rule.field.compare(field, Qt::CaseInsensitive) == 0) return &rule;
    return nullptr;
}

QString ApplyColumnRule(const ColumnRule& rule, QVariant& value) {
    if (isEmpty(value)) {
        // The refusal wins over whenEmpty when a rule has both. An empty value skips the checks
        // below.
        if (!rule.emptyRefused.isEmpty()) return rule.emptyRefused;
        if (!rule.whenEmpty.isNull()) value = rule.whenEmpty;
        return QString();
    }
    if (rule.hasForm && !rule.hasForm(value.toString())) return rule.formRefused;
    if (rule.least) {
        const double number = value.toDouble();
        // With a least value of 0, 0 passes unless leastRefused is set; -1 is refused either way.
        if (number < *rule.least || (rule.leastRefused && number == *rule.least)) return rule.belowRefused;
    }
    return QString();
}

QString ApplyColumnRule(const ColumnRule& rule, TField& field) {
    QVariant value = field.value();
    const QString refusal = ApplyColumnRule(rule, value);
    if (refusal.isEmpty() && field.isNull() != value.isNull()) field.setValue(value);
    return refusal;
}

} // namespace db
