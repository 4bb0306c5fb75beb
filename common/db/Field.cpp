/*
 * Turns a data set's stored values into text and entered text back into values, by the type of the
 * field. The value itself stays in the data set, which reads and writes reach through m_index, so
 * a field needs its data set alive. Text going out passes through formatValue and then the
 * get-text handler. Text coming in passes through valueOfText, which answers with a value or a
 * refusal, and setText throws that refusal as SqlError. NormalisedValue brings values to one form
 * per type, and storedForm adds the rounding of currency.
 */
#include "common/db/Field.h"

#include "common/core/DateFormat.h"
#include "common/core/EchoedValue.h"
#include "common/core/FloatFormat.h"
#include "common/core/Rounding.h"
#include "common/core/TitleText.h"
#include "common/db/DataSet.h"
#include "common/db/EditFormatRefusal.h"
#include "common/db/SqlError.h"

#include <cmath>
#include <limits>
#include <utility>

namespace db {
namespace {

// The values an entered text may give a whole-number field of each width.
std::pair<qint64, qint64> integerRange(FieldType type) {
    switch (type) {
    case FieldType::SmallInt:
        return {-32768, 32767};
    case FieldType::Byte:
        return {0, 255};
    case FieldType::Integer:
        return {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
    default:
        return {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
    }
}

} // namespace

// A string field given no positive size gets 20, other types 0, meaning no size. setSize stores
// its argument unchanged, so setSize(0) lifts the length limit of a string field.
TField::TField(TDataSet* dataSet, const QString& fieldName, FieldType type, int size, FieldKind kind)
    : m_dataSet(dataSet), m_fieldName(fieldName), m_type(type), m_kind(kind),
      m_size(size > 0 ? size : (type == FieldType::String ? 20 : 0)) {}

// Decided by exclusion: a type added to FieldType counts as a number until it is named here, which
// affects its alignment and refusalOfTextBegun.
bool TField::isNumeric() const {
    return m_type != FieldType::String && m_type != FieldType::Boolean && m_type != FieldType::DateTime;
}

TField& TField::setDisplayLabel(const QString& label) {
    m_displayLabel = label;
    return *this;
}
TField& TField::setDisplayWidth(int characters) {
    m_displayWidth = characters;
    return *this;
}
TField& TField::setDisplayFormat(const QString& format) {
    m_displayFormat = format;
    return *this;
}
TField& TField::setEditFormat(const QString& format) {
    m_editFormat = format;
    return *this;
}
TField& TField::setAlignment(Alignment alignment) {
    m_alignment = int(alignment);
    return *this;
}
TField& TField::setTag(int tag) {
    m_tag = tag;
    return *this;
}
TField& TField::setVisible(bool visible) {
    m_visible = visible;
    return *this;
}
TField& TField::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    return *this;
}
TField& TField::setRequired(bool required) {
    m_required = required;
    return *this;
}
TField& TField::setSize(int size) {
    m_size = size;
    return *this;
}
TField& TField::setDisplayValues(const QString& values) {
    m_displayValues = values;
    return *this;
}
TField& TField::setOnGetText(GetTextHandler handler) {
    m_onGetText = std::move(handler);
    return *this;
}
TField& TField::setOnSetText(SetTextHandler handler) {
    m_onSetText = std::move(handler);
    return *this;
}

// Turns the field into a lookup field whatever kind it was constructed with. The names are stored
// without any check here.
TField& TField::setLookup(TDataSet* lookupDataSet, const QString& keyFields, const QString& lookupKeyFields,
                          const QString& lookupResultField) {
    m_kind = FieldKind::Lookup;
    m_lookupDataSet = lookupDataSet;
    m_keyFields = keyFields;
    m_lookupKeyFields = lookupKeyFields;
    m_lookupResultField = lookupResultField;
    return *this;
}

QString TField::displayName() const {
    return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel;
}

QString TField::displayLabelOneLine() const {
    return OneLineTitle(displayName());
}

QString TField::nameInRefusals() const {
    return m_namedAs.isEmpty() ? displayLabelOneLine() : m_namedAs;
}

// An empty name makes the whole object a no-op by leaving m_field null. Otherwise the former name
// is kept and put back by the destructor, so nested objects must end in reverse order, and the
// field must outlive them.
FieldNamedAs::FieldNamedAs(TField* field, const QString& name) : m_field(name.isEmpty() ? nullptr : field) {
    if (!m_field) return;
    m_before = std::exchange(m_field->m_namedAs, name);
}

FieldNamedAs::~FieldNamedAs() {
    if (m_field) m_field->m_namedAs = m_before;
}

int TField::displayWidth() const {
    // A width of zero or less falls through to the default for the type, so setDisplayWidth(0)
    // undoes an earlier setting.
    if (m_displayWidth > 0) return m_displayWidth;
    switch (m_type) {
    case FieldType::String:
        return m_size > 0 ? m_size : 20;
    case FieldType::Boolean:
        return 5;
    case FieldType::DateTime:
        return 18;
    case FieldType::SmallInt:
        return 6;
    case FieldType::Byte:
        return 4;
    default:
        return 10;
    }
}

Alignment TField::alignment() const {
    // A negative m_alignment stands for no choice made; the type then decides.
    if (m_alignment >= 0) return Alignment(m_alignment);
    return (isNumeric() ? Alignment::Right : Alignment::Left);
}

QVariant TField::value() const {
    return m_dataSet->contextValue(m_index);
}
QVariant TField::oldValue() const {
    return m_dataSet->contextOldValue(m_index);
}
bool TField::isNull() const {
    return value().isNull();
}
// Skips the get-text handler, unlike text(), and gives an empty string for null.
QString TField::asString() const {
    return isNull() ? QString() : formatValue(value(), false);
}
int TField::asInteger() const {
    return int(asLargeInt());
}
qint64 TField::asLargeInt() const {
    const QVariant v = value();
    // A double is rounded to the nearest whole number, halves away from zero (2.5 gives 3), as
    // NormalisedValue does, so both agree on one value.
    if (v.typeId() == QMetaType::Double) return qint64(WholeInt64(std::round(v.toDouble())));
    return v.toLongLong();
}
double TField::asFloat() const {
    return value().toDouble();
}

bool TField::setValue(const QVariant& value) {
    return m_dataSet->setContextValue(m_index, value);
}

QString TField::formatValue(const QVariant& value, bool display) const {
    if (value.isNull() || !value.isValid()) return QString();
    switch (m_type) {
    case FieldType::String:
        return value.toString();
    case FieldType::Boolean: {
        const bool b = value.toLongLong() != 0;
        // Only a list of exactly two parts is used, the word for true first. It applies to edit
        // text as well, and valueOfText accepts the same words back.
        const QStringList parts = m_displayValues.split(u';');
        if (parts.size() == 2) return b ? parts.at(0) : parts.at(1);
        return b ? QStringLiteral("True") : QStringLiteral("False");
    }
    case FieldType::DateTime:
        return FormatDate(display && !m_displayFormat.isEmpty() ? m_displayFormat
                                                                : QStringLiteral("dd.mm.yyyy"),
                          value.toDouble());
    case FieldType::Float:
    case FieldType::Currency:
        return FormatFloat(display ? m_displayFormat : QString(), value.toDouble());
    default:
        if (display && !m_displayFormat.isEmpty()) return FormatFloat(m_displayFormat, value.toDouble());
        return QString::number(value.toLongLong());
    }
}

QString TField::displayText() const {
    QString text = formatValue(value(), true);
    // The handler gets the formatted text and may replace it; the last argument tells display from
    // editing. It must not ask this field for displayText() or text(), which would call it again
    // without end.
    if (m_onGetText) m_onGetText(const_cast<TField&>(*this), text, true);
    return text;
}

QString TField::text() const {
    QString text = formatValue(value(), false);
    if (m_onGetText) m_onGetText(const_cast<TField&>(*this), text, false);
    return text;
}

void TField::setText(const QString& text) {
    // A set-text handler takes over completely: neither the checks below nor setValue run unless
    // it calls for them itself.
    if (m_onSetText) {
        m_onSetText(*this, text);
        return;
    }
    const TextVerdict verdict = valueOfText(text);
    if (!verdict.refusal.isEmpty()) throw SqlError(0, verdict.refusal);
    setValue(verdict.value);
}

// Judges a text without storing anything, so it can be asked while the user is still typing. A
// refusal comes with a null value, and an accepted text with an empty refusal.
TextVerdict TField::valueOfText(const QString& text, EnteredText entered) const {
    const auto refused = [](const QString& why) { return TextVerdict{QVariant(), why}; };
    const auto notA = [&](const char* what) {
        return refused(NotAValueRefusal(*this, text, QString::fromUtf8(what)));
    };
    const QString t = text.trimmed();
    if (m_type == FieldType::String) {
        // A text is never cut short unsaid.
        if (QString why = WidthRefusal(*this, text); !why.isEmpty()) return refused(why);
        // Only a truly empty text becomes null; spaces are kept as a value, since strings are not
        // trimmed.
        return {text.isEmpty() ? QVariant() : QVariant(text), QString()};
    }
    // For the other types a blank text is accepted and means null.
    if (t.isEmpty()) return {};
    switch (m_type) {
    case FieldType::Boolean: {
        const QStringList parts = m_displayValues.split(u';');
        // The field's own words are tried before the general ones: with "Yes;No", "yes" gives
        // true, and "true" or "1" still work.
        if (parts.size() == 2 && t.compare(parts.at(0), Qt::CaseInsensitive) == 0) return {true, QString()};
        if (parts.size() == 2 && t.compare(parts.at(1), Qt::CaseInsensitive) == 0) return {false, QString()};
        if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 || t == u"1")
            return {true, QString()};
        if (t.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0 || t == u"0")
            return {false, QString()};
        return notA("логическим значением");
    }
    case FieldType::DateTime: {
        if (const auto days = ParseDateText(t)) return {*days, QString()};
        return notA("датой");
    }
    case FieldType::Float:
    case FieldType::Currency: {
        const auto v = ParseFloatText(t);
        if (!v) return notA("числом");
        // The format is checked against the typed text, because the parsed number no longer tells
        // how many digits were entered: 1.50 and 1.5 are the same double.
        if (QString why = EditFormatRefusal(*this, t, entered); !why.isEmpty()) return refused(why);
        return {storedForm(*v), QString()};
    }
    default: {
        bool ok = false;
        const qint64 v = t.toLongLong(&ok);
        if (!ok) return notA("целым числом");
        if (QString why = EditFormatRefusal(*this, t, entered); !why.isEmpty()) return refused(why);
        // Reached only by numbers that fit 64 bits; a longer one already failed in toLongLong and
        // is called no whole number. In a Byte field 300 parses but exceeds 255 and is refused
        // here.
        const auto [low, high] = integerRange(m_type);
        // The typed text is quoted as every other refusal quotes it: leading zeros can make it long.
        if (v < low || v > high)
            return refused(
                QStringLiteral("Значение «%1» вне допустимого диапазона от %2 до %3 (поле «%4»)")
                    .arg(EchoedValue(t), QString::number(low), QString::number(high), nameInRefusals()));
        return {v, QString()};
    }
    }
}

// Tells whether a number still being typed is already beyond saving. A refused text is let through
// when one more digit would make it acceptable: in an Integer field without an edit format "-" is
// no number, but "-0" is, so nothing is refused yet. In a Byte field "300" and "3000" both fail,
// so the refusal of "300" is returned.
QString TField::refusalOfTextBegun(const QString& text, EnteredText entered) const {
    if (m_type == FieldType::String) return WidthRefusal(*this, text);
    if (!isNumeric()) return {};
    QString refusal = valueOfText(text, entered).refusal;
    if (refusal.isEmpty() || valueOfText(text + u'0', entered).refusal.isEmpty()) return {};
    return refusal;
}

QVariant TField::storedForm(const QVariant& value) const {
    // Normalising comes first, so the rounding works on a double: 1.23456 becomes 1.2346. Null
    // stays null and is not rounded to zero.
    QVariant v = NormalisedValue(value, m_type);
    // A currency value holds four decimals, as the fixed-point type it stands for.
    if (m_type == FieldType::Currency && !v.isNull()) v = RoundHalfEven(v.toDouble(), 4);
    return v;
}

QVariant NormalisedValue(const QVariant& raw, FieldType type) {
    if (raw.isNull()) return QVariant();
    switch (type) {
    case FieldType::String:
        return raw.typeId() == QMetaType::QString ? raw : QVariant(raw.toString());
    case FieldType::Boolean:
        return QVariant(raw.toLongLong() != 0);
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::DateTime:
        return raw.typeId() == QMetaType::Double ? raw : QVariant(raw.toDouble());
    default:
        // Values already in the target form are returned as they are. Doubles are rounded here
        // because a plain integer conversion is left to the remaining types, such as numeric text.
        if (raw.typeId() == QMetaType::LongLong) return raw;
        if (raw.typeId() == QMetaType::Double)
            return QVariant(qlonglong(WholeInt64(std::round(raw.toDouble()))));
        return QVariant(raw.toLongLong());
    }
}

} // namespace db
