#pragma once

#include <QString>

namespace db {

class TField;

// What an entered text stands for: an edit of the value the field holds (a cell's or a box's
// text, started from that value), or a value that takes its place outright (a replacement).
enum class EnteredText { EditOfValue, NewValue };

// Why an entered number text does not fit the field's edit format (too many decimals or digits, a
// sign the format refuses), naming the field as TField::nameInRefusals does; empty when it fits or the
// field has no edit format. TField::setText refuses such a text as an edit of the value; a grid
// asks with what its editor's text stands for, by the same answer for a text typed key by key and
// for one pasted, so that a key and a paste are refused alike. An edit of the value may keep the
// decimals that the value as shown has beyond the format, as long as it changes none of them
// (FitEditFormat); a new value (a text that replaced the whole shown one) may not.
QString EditFormatRefusal(const TField& field, const QString& text, EnteredText entered = EnteredText::EditOfValue);

// Why an entered text is no value of the field, in the same words wherever it is entered (a
// cell, a box, the find dialog's replacement): «text» не является `what` (поле «name»), `what`
// saying what it should be ("числом", "датой"), the field named as TField::nameInRefusals does.
QString NotAValueRefusal(const TField& field, const QString& text, const QString& what);

// Why an entered text is too long for a text field of size() characters, in the same words
// wherever it is entered; empty when it fits or the field has no size.
QString WidthRefusal(const TField& field, const QString& text);

} // namespace db
