#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <span>

namespace db {

class TField;

// What a column stores for a value entered into it, wherever it is entered: a grid's cell or a
// replacement of the find dialog. A value left empty may stand for a value of its own or be
// refused; a number may have a least value, a text a form. A refusal is said in the cell's words.
// A data module keeps one table of these per table, and its row rule and the replacements both
// read it.
struct ColumnRule {
    QString field;                    // the grid's field
    QVariant whenEmpty = {};          // stored in place of an empty value; null: the empty value as it is
    QString emptyRefused = {};        // why an empty value may not go in ("": it may)
    std::optional<double> least = {}; // a number below it is refused with belowRefused
    bool leastRefused = false;        // the least value itself is refused too
    QString belowRefused = {};
    // A text the column takes only in a form of its own (a cadastral number): whether a text has
    // it. One that has not is refused with formRefused.
    std::function<bool(const QString& text)> hasForm = {};
    QString formRefused = {};
};

// The rule of field among rules, or nullptr.
const ColumnRule* FindColumnRule(std::span<const ColumnRule> rules, const QString& field);

// Applies rule to a value about to be stored: "" with value turned into what is stored, or the
// refusal with value left alone. Null and a text of blanks are empty.
QString ApplyColumnRule(const ColumnRule& rule, QVariant& value);

// The same for an edited field's value: the field takes what an empty value stands for.
QString ApplyColumnRule(const ColumnRule& rule, TField& field);

} // namespace db
