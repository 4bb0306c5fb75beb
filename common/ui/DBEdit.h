#pragma once

#include <QLineEdit>
#include <QPointer>

namespace db {
class TDataSet;
class TField;
} // namespace db

// A line edit bound to a field of a dataset's current record. It shows the field's text and
// follows the dataset; typing puts the dataset into edit state. A text field takes each
// keystroke at once (at most the field's size); any other field takes the text when the edit is
// left or UpdateRecord is called. A text that is no value of the field stays in the edit, as
// typed, without a word when the edit is left: the user may be typing into the next field
// already, and a message box then would take those keys. The form says why when it writes the
// record (UpdateRecord throws), or drops the text when the user leaves the form
// (UpdateRecordOrRevert). Such a text also outlives a post or cancel of the record, which never
// took it: it goes only with a new record, a value written to its field or a Refresh.
class TDBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDBEdit(QWidget* parent = nullptr);

    void SetDataField(db::TDataSet* dataSet, const QString& fieldName);
    db::TField* Field() const;
    QString FieldName() const { return m_fieldName; }

    // Writes a pending text to the field. Throws SqlError for a text that is no value of it.
    void UpdateRecord();
    // Writes a pending text to the field, or shows the field's value again when the text is no
    // value of it; false then.
    bool UpdateRecordOrRevert();
    // Shows the field's value again, dropping a pending text.
    void Refresh();

    // At most this many characters, when fewer than the field's size (0: the field's size).
    int MaxLength = 0;
    // The words the form shows for the edit; a refused text names its field so (empty: the
    // field's own label).
    QString Label;

private:
    void TextEdited(const QString& text);
    void EditingFinished();

    QPointer<db::TDataSet> m_dataSet;
    QString m_fieldName;
    bool m_pending = false;
    bool m_writing = false;
};
