/*
 * Turns one line of a user's filter into SQL text with bound values. BuildFilterCondition picks a
 * builder by field type, and FilterFamilyOf tells which operator list, and so which numbering,
 * goes with that type. Each builder ends in condition() or refused(), so a result carries SQL or
 * none. An unknown operator or an invalid date is refused with an empty reason, so callers must
 * test ok(), not the refusal text.
 */
#include "common/db/FilterCondition.h"

#include "common/core/DateFormat.h"
#include "common/core/EchoedValue.h"
#include "common/core/FloatFormat.h"
#include "common/core/TextMatch.h"

namespace db {

namespace {

// SQL of the six comparisons, in operator order.
constexpr const char* kComparisons[] = {" = ", " <> ", " > ", " >= ", " < ", " <= "};
constexpr int kComparisonCount = 6;

// LIKE patterns take the user's text literally.
constexpr QChar kLikeEscape = u'\\';

// Puts a backslash before each wildcard and before the backslash itself: "50%_a" becomes
// "50\%\_a". Without the last case a typed backslash would escape the character after it.
QString escapeLike(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'%' || c == u'_' || c == kLikeEscape) out += kLikeEscape;
        out += c;
    }
    return out;
}

FilterCondition condition(QString sql, QVariantList params = {}) {
    return {std::move(sql), std::move(params), {}};
}

FilterCondition refused(QString why) {
    return {{}, {}, std::move(why)};
}

FilterCondition like(const QString& column, bool negated, const QString& pattern) {
    // SQLite's LIKE has no escape character unless the ESCAPE clause names one, so escapeLike's
    // output depends on it.
    return condition(column + (negated ? QStringLiteral(" NOT LIKE ?") : QStringLiteral(" LIKE ?")) +
                         QStringLiteral(" ESCAPE '\\'"),
                     {pattern});
}

FilterCondition textCondition(const QString& column, int op, const QString& value) {
    const QString literal = escapeLike(value);
    const bool empty = value.isEmpty();
    switch (op) {
    case Contains:
        return empty ? condition(column + QStringLiteral(" IS NULL"))
                     : like(column, false, u'%' + literal + u'%');
    case NotContains:
        return empty ? condition(column + QStringLiteral(" IS NOT NULL"))
                     : like(column, true, u'%' + literal + u'%');
    case StartsWith:
    case NotStartsWith:
        return like(column, op == NotStartsWith, literal + u'%');
    case EndsWith:
    case NotEndsWith:
        return like(column, op == NotEndsWith, u'%' + literal);
    case TextEqual:
        // The parentheses keep the OR together when the condition is joined to others with AND.
        if (empty) return condition(u'(' + column + QStringLiteral(" IS NULL OR ") + column + QStringLiteral(" = '')"));
        break;
    case TextNotEqual:
        if (empty)
            return condition(u'(' + column + QStringLiteral(" IS NOT NULL AND ") + column +
                             QStringLiteral(" <> '')"));
        break;
    default:
        // The four ordering operators pass through here to the shared return; other numbers must
        // stop, as they would index outside kComparisons.
        if (op < TextEqual || op > TextLessOrEqual) return refused({});
    }
    // Text comparisons start at TextEqual (6): TextGreater is 8, so 8 - 6 = 2 picks " > ". The
    // collation has to be named here to apply whatever the column declares.
    return condition(column + QLatin1String(kComparisons[op - TextEqual]) + QStringLiteral("? COLLATE RU_NOCASE"),
                     {value});
}

FilterCondition dateCondition(const QString& column, int op, const QDate& date) {
    if (op < 0 || op >= kComparisonCount || !date.isValid()) return refused({});
    return condition(column + QLatin1String(kComparisons[op]) + u'?', {DaysFromDate(date)});
}

// Numbers and yes/no fields: равно and не равно also take "Да", "Нет" and the empty value.
FilterCondition numberCondition(FieldType type, const QString& column, int op, const QString& value) {
    if (op < 0 || op >= kComparisonCount) return refused({});
    const bool equality = op <= 1;
    if (equality && value.trimmed().isEmpty())
        return condition(column + (op == 0 ? QStringLiteral(" IS NULL") : QStringLiteral(" IS NOT NULL")));
    // Tried before the number parse, so on a numeric field too an equality with "Да" binds 1 and
    // with "Нет" 0.
    if (equality)
        if (const std::optional<bool> yes = ParseYesNo(value))
            return condition(column + QLatin1String(kComparisons[op]) + u'?', {int(*yes)});
    if (type == FieldType::Boolean)
        return refused(QStringLiteral("Значение «%1» не является ответом «Да» или «Нет».")
                           .arg(EchoedValue(value)));
    // Only the ordering operators get here with a blank value; equality has already turned it into
    // a NULL test.
    if (value.trimmed().isEmpty()) return refused(QStringLiteral("Не указано значение для сравнения."));
    const std::optional<double> number = ParseFloatText(value);
    if (!number)
        return refused(QStringLiteral("Значение «%1» не является числом.").arg(EchoedValue(value)));
    return condition(column + QLatin1String(kComparisons[op]) + u'?', {*number});
}

} // namespace

FilterFamily FilterFamilyOf(FieldType type) {
    switch (type) {
    case FieldType::Boolean:
        return FilterFamily::YesNo;
    case FieldType::String:
        return FilterFamily::Text;
    default:
        return FilterFamily::Other;
    }
}

// A date field is tested by date alone and value is ignored; the other types ignore date.
FilterCondition BuildFilterCondition(FieldType type, const QString& column, int op, const QString& value,
                                     const QDate& date) {
    if (type == FieldType::String) return textCondition(column, op, value);
    if (type == FieldType::DateTime) return dateCondition(column, op, date);
    return numberCondition(type, column, op, value);
}

} // namespace db
