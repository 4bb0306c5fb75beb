#pragma once

#include "common/db/EditFormatRefusal.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace db {

class TDataSet;

enum class FieldType {
    String,   // text(n): size() characters at most (20 when no size is given)
    Integer,  // 32-bit
    SmallInt, // 16-bit
    Byte,     // 8-bit unsigned
    Float,    // double
    Currency, // fixed point of four decimals, held as double
    Boolean,  // stored 0/1
    DateTime, // stored as REAL days since 1899-12-30
    AutoInc,  // INTEGER PRIMARY KEY AUTOINCREMENT
};

enum class FieldKind {
    Data,       // a column of the dataset's query
    Calculated, // filled by the dataset's OnCalcFields for each row
    Lookup, // looked up in another dataset: lookupDataSet / keyFields / lookupKeyFields / lookupResultField
};

// What an entered text gives a field: the value it stores, or why the text is refused, in the
// words a cell shows (refusal not empty, value null then).
struct TextVerdict {
    QVariant value;
    QString refusal;
};

// Alignment numbering is the class library's: 0 left, 1 right, 2 centre.
enum class Alignment { Left = 0, Right = 1, Center = 2 };

// A persistent field of a TDataSet. Its definition (everything set through the setters below)
// exists while the dataset is closed and survives reopening; its value is that of the dataset's
// current record (or of the row being edited, or of the row a grid is painting, see
// TDataSet::fieldValueAt).
class TField {
public:
    // OnGetText(sender, text, displayText): text arrives as the default text and may be replaced.
    // displayText is true for the shown text, false for the text an editor starts from.
    using GetTextHandler = std::function<void(TField& sender, QString& text, bool displayText)>;
    // OnSetText(sender, text): replaces the default conversion of an entered text.
    using SetTextHandler = std::function<void(TField& sender, const QString& text)>;

    TField(TDataSet* dataSet, const QString& fieldName, FieldType type, int size = 0,
           FieldKind kind = FieldKind::Data);

    TDataSet* dataSet() const { return m_dataSet; }
    QString fieldName() const { return m_fieldName; }
    QString fullName() const { return m_fieldName; }
    FieldType dataType() const { return m_type; }
    FieldKind fieldKind() const { return m_kind; }
    bool isCalculated() const { return m_kind == FieldKind::Calculated; }
    bool isNumeric() const;
    int size() const { return m_size; }
    int index() const { return m_index; } // position among the dataset's fields

    // Definition (chainable): e.fields like  ds.addField("Area", FieldType::Float)
    //                                             .setDisplayLabel("Площадь ЗУ||(м2)").setDisplayWidth(14);
    TField& setDisplayLabel(const QString& label);
    TField& setDisplayWidth(int characters);
    TField& setDisplayFormat(const QString& format);
    TField& setEditFormat(const QString& format);
    TField& setAlignment(Alignment alignment);
    TField& setTag(int tag);
    TField& setVisible(bool visible);
    TField& setReadOnly(bool readOnly);
    TField& setRequired(bool required);
    TField& setSize(int size);
    // Texts of a boolean for true and false, "Да;Нет".
    TField& setDisplayValues(const QString& values);
    TField& setLookup(TDataSet* lookupDataSet, const QString& keyFields, const QString& lookupKeyFields,
                      const QString& lookupResultField);
    TField& setOnGetText(GetTextHandler handler);
    TField& setOnSetText(SetTextHandler handler);

    // The label as given ("||" marks line breaks); displayName() is the label, or the field name
    // when there is no label.
    QString displayLabel() const { return m_displayLabel; }
    QString displayName() const;
    // The label as one line, "||" replaced by a blank (lists and the Excel mapping).
    QString displayLabelOneLine() const;
    // The field as a refusal of an entered text names it: as the screen that writes the text
    // labels it while a FieldNamedAs of the field lives, else by its label on one line.
    QString nameInRefusals() const;
    int displayWidth() const;
    QString displayFormat() const { return m_displayFormat; }
    QString editFormat() const { return m_editFormat; }
    Alignment alignment() const;
    int tag() const { return m_tag; }
    bool visible() const { return m_visible; }
    bool readOnly() const { return m_readOnly; }
    bool required() const { return m_required; }
    QString displayValues() const { return m_displayValues; }
    TDataSet* lookupDataSet() const { return m_lookupDataSet; }
    QString keyFields() const { return m_keyFields; }
    QString lookupKeyFields() const { return m_lookupKeyFields; }
    QString lookupResultField() const { return m_lookupResultField; }
    bool hasOnGetText() const { return bool(m_onGetText); }

    // Value of the record in context (current, edited, or the row being painted).
    QVariant value() const;
    QVariant oldValue() const; // value before the current edit (the stored row)
    bool isNull() const;
    QString asString() const;
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;

    // Setting a value requires the dataset to be in edit or insert state (else SqlError). A text
    // longer than size() is cut to size(); the return value is false when it was cut.
    bool setValue(const QVariant& value);
    void clear() { setValue(QVariant()); }
    bool setAsString(const QString& value) { return setValue(value); }
    void setAsInteger(qint64 value) { setValue(value); }
    void setAsFloat(double value) { setValue(value); }

    // Text shown in grids: OnGetText when assigned, else the value through the display format.
    QString displayText() const;
    // Text an editor starts from: OnGetText(displayText = false) when assigned, else the plain
    // value (decimal comma, no grouping, dates as "dd.mm.yyyy").
    QString text() const;
    // Enters a text: OnSetText when assigned, else valueOfText. Throws SqlError for a text that
    // valueOfText refuses.
    void setText(const QString& text);
    // The default conversion of an entered text, which writes nothing: decimal comma or period;
    // "" (for a number, date or boolean also a text of blanks) is no value; a text longer than
    // size() is refused, never cut; a boolean accepts its display values; a number must fit the
    // edit format (`entered` says whether the text edits the value the record holds or takes its
    // place) and a whole number its type's range. The value comes in the form the field stores
    // it (a currency at four decimals). Every writer of a text a user types asks it, so that a
    // cell, a paste, a card and the find dialog's replacement give one text one verdict; an
    // OnSetText handler reads a text through it too.
    TextVerdict valueOfText(const QString& text, EnteredText entered = EnteredText::EditOfValue) const;
    // Why no text that begins with `text` can be a value of the field, in valueOfText's words;
    // empty while more typing may still make one. A number is asked of valueOfText as it stands
    // and with a digit after it (a sign, a decimal comma or a group's blank waits for its digit); a
    // text may not grow wider than the field; a date or a boolean is judged once it is whole. A
    // grid's key filter asks it of the text a key would make, so that it refuses no key the
    // conversion could still take.
    QString refusalOfTextBegun(const QString& text, EnteredText entered) const;
    // The value the field holds for value: of the type's own kind (a whole number rounded), a
    // currency at four decimals.
    QVariant storedForm(const QVariant& value) const;

private:
    friend class TDataSet;
    friend class FieldNamedAs;
    QString formatValue(const QVariant& value, bool display) const;

    TDataSet* m_dataSet;
    QString m_fieldName;
    FieldType m_type;
    FieldKind m_kind;
    int m_size;
    int m_index = -1;
    QString m_displayLabel;
    int m_displayWidth = 0;
    QString m_displayFormat;
    QString m_editFormat;
    int m_alignment = -1; // -1: the type's default
    int m_tag = 0;
    bool m_visible = true;
    bool m_readOnly = false;
    bool m_required = false;
    QString m_displayValues;
    TDataSet* m_lookupDataSet = nullptr;
    QString m_keyFields;
    QString m_lookupKeyFields;
    QString m_lookupResultField;
    GetTextHandler m_onGetText;
    SetTextHandler m_onSetText;
    bool m_persistent = true; // false for fields made from the query's columns at open
    QString m_namedAs;        // set while a FieldNamedAs lives
};

// value as a field of type holds it, whole numbers rounded.
QVariant NormalisedValue(const QVariant& value, FieldType type);

// While it lives, the refusals of texts entered into `field` name it `name`: the words the screen
// writing the text shows for it (a grid column under its caption, a dialog's label), which a label
// shared by every screen cannot give. An empty name leaves the field's own label.
class FieldNamedAs {
public:
    FieldNamedAs(TField* field, const QString& name);
    ~FieldNamedAs();
    FieldNamedAs(const FieldNamedAs&) = delete;
    FieldNamedAs& operator=(const FieldNamedAs&) = delete;

private:
    TField* m_field;
    QString m_before;
};

} // namespace db
