#pragma once

#include <QString>

namespace db {

class TField;

// Why an entered number text does not fit the field's edit format (too many decimals or digits, a
// sign the format refuses), naming the field as TField::nameInRefusals does; empty when it fits or the
// field has no edit format. TField::setText refuses such a text, and the grid's key filter asks the
// same while a text is typed, so that a key and a paste are refused alike.
QString EditFormatRefusal(const TField& field, const QString& text);

} // namespace db
