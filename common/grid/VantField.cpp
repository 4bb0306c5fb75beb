/*
 * Gives a grid column its text from a bound dataset field, from a caller's array read with a
 * stride, or from the record number. A bound field takes precedence in the text methods; Kind and
 * the array count only without one. Unformatted array texts come from rawValueText, which checks
 * the bounds and turns zero into an empty text. The pick list methods at the end search and create
 * a column's list of choices.
 */
#include "common/grid/VantField.h"

#include "common/core/FloatFormat.h"
#include "common/core/ListItemText.h"
#include "common/db/DataSet.h"
#include "common/db/Field.h"
#include "common/grid/VantDBGrid.h"

#include <stdexcept>

namespace {

int kindOf(const db::TField& field) {
    switch (field.fieldKind()) {
    case db::FieldKind::Calculated:
        return VantKind::Calculated;
    case db::FieldKind::Lookup:
        return VantKind::Lookup;
    default:
        return VantKind::Data;
    }
}

} // namespace

// Any earlier value source is dropped, even when field is null. A null field only unbinds: title,
// name, kind and width keep their last values. The display format is not copied, because
// GetDisplayFormat asks the field each time.
void TVantField::SetField(db::TField* field) {
    DataField = field;
    ValueSource = {};
    ValueStride = 0;
    if (!field) return;
    FieldName = field->fieldName();
    ReadOnly = field->readOnly();
    Kind = kindOf(*field);
    Alignment = int(field->alignment());
    Title = field->displayName();
    // Two bars in a display name mark a line break, so "Net||Total" becomes a title of two lines.
    Title.replace(QStringLiteral("||"), QStringLiteral("\r\n"));
    DisplayWidth = field->displayWidth();
}

db::TDataSet* TVantField::GetDataSet() const {
    return DataField ? DataField->dataSet() : nullptr;
}

db::TDataSet* TVantField::GetLookupDataSet() const {
    return DataField ? DataField->lookupDataSet() : nullptr;
}

// Unlike the lookup getters below, which return "0" for an unbound column, this one throws, so
// check the binding before calling it.
QString TVantField::GetKeyFields() const {
    if (!DataField) throw std::logic_error("VantDBGrid: key fields of an unbound column");
    return DataField->keyFields();
}

QString TVantField::GetLookupKeyFields() const {
    return DataField ? DataField->lookupKeyFields() : QStringLiteral("0");
}

QString TVantField::GetLookupResultField() const {
    return DataField ? DataField->lookupResultField() : QStringLiteral("0");
}

TVantLookupItems TVantField::GetLookupItems() const {
    TVantLookupItems items;
    const db::TDataSet* lookup = GetLookupDataSet();
    if (!lookup || !lookup->active()) return items;
    const db::TField* key = lookup->findField(GetLookupKeyFields());
    const db::TField* text = lookup->findField(GetLookupResultField());
    if (!key || !text) return items;
    // withRow puts the lookup dataset on each row in turn, so key and text are read from the same
    // row. Both lists grow together, and index i in one belongs to index i in the other.
    for (int row = 0; row < lookup->viewRowCount(); ++row)
        lookup->withRow(row, [&] {
            items.Keys.push_back(key->value());
            items.Texts << text->displayText();
        });
    return items;
}

QString TVantField::GetDisplayFormat() const {
    // Only a numeric field overrides the column's format; a bound field of another type still
    // yields the column's own DisplayFormat.
    if (DataField && DataField->isNumeric()) return DataField->displayFormat();
    return DisplayFormat;
}

void TVantField::SetKind(int kind) {
    if (!DataField) Kind = kind;
}

int TVantField::GetKind() const {
    return DataField ? kindOf(*DataField) : Kind;
}

// The width is the column's one state: the program and the column chooser both show and hide by
// it, so that a mode that shows a column shows it whoever hid it.
bool TVantField::GetVisible() const {
    return !Grid || Grid->GetColWidth(Index) != -1;
}

void TVantField::SetVisible(bool show) {
    if (Grid && GetVisible() != show) Grid->ApplyColumnVisible(Index, show);
}

void TVantField::SetValueSource(const TVantValueArray& values, int stride) {
    if (DataField) return;
    // Only the pointer and count are stored, not the elements. The caller has to keep the array
    // alive while the column uses it, and SetText writes straight into int and double arrays.
    ValueSource = values;
    ValueStride = stride;
}

int TVantField::recordIndex() const {
    return Grid ? Grid->RecordIndex() : 0;
}

// The raw text of a value-source element ("" for 0 and for an element outside the array).
QString TVantField::rawValueText(int element) const {
    if (ValueStride <= 0 || element < 0 || element >= ValueSource.Count) return QString();
    if (auto p = std::get_if<int*>(&ValueSource.Values)) {
        const int v = (*p)[element];
        return v ? QString::number(v) : QString();
    }
    if (auto p = std::get_if<double*>(&ValueSource.Values)) {
        const double v = (*p)[element];
        return v != 0 ? FormatFloat(QString(), v) : QString();
    }
    if (auto p = std::get_if<const QString*>(&ValueSource.Values)) return (*p)[element];
    return QString();
}

QString TVantField::GetDisplayText(int record) const {
    if (DataField) return DataField->displayText();
    if (Kind != VantKind::ValueSource || ValueStride <= 0 || record < 0) return QString();
    // With a stride of 3, record 4 reads element 12, so several columns can share one interleaved
    // array, each starting at its own offset.
    const int element = record * ValueStride;
    const QString format = GetDisplayFormat();
    // An element past the end is left to rawValueText, which returns an empty text for it; the
    // direct indexing below relies on this check.
    if (format.isEmpty() || element >= ValueSource.Count) return rawValueText(element);
    if (auto p = std::get_if<int*>(&ValueSource.Values)) {
        const int v = (*p)[element];
        return v ? FormatFloat(format, v) : QString();
    }
    if (auto p = std::get_if<double*>(&ValueSource.Values)) return FormatFloat(format, (*p)[element]);
    return rawValueText(element);
}

QString TVantField::GetText() const {
    if (DataField) {
        // A null value reads as empty only for plain fields. Calculated fields and those with an
        // OnGetText handler are asked for their text even then, as they may produce one without a
        // stored value.
        if (!DataField->isCalculated() && !DataField->hasOnGetText()) {
            const QVariant v = DataField->value();
            return v.isNull() ? QString() : DataField->text();
        }
        return DataField->text();
    }
    if (Kind == VantKind::ValueSource) return rawValueText(recordIndex() * ValueStride);
    if (Kind == VantKind::RowNumber) return QString::number(recordIndex() + 1);
    return QString();
}

void TVantField::SetText(const QString& text) {
    if (DataField) {
        DataField->setText(text);
        return;
    }
    // Row-number and plain text columns ignore input, and a QString array is const, so it matches
    // neither branch below.
    if (Kind != VantKind::ValueSource || ValueStride <= 0) return;
    const int element = recordIndex() * ValueStride;
    if (element < 0 || element >= ValueSource.Count) return;
    // Text that is not a whole number stores 0, as toInt returns 0 on failure: " 12 " gives 12,
    // but "12.5" gives 0, which then reads back as empty.
    if (auto p = std::get_if<int*>(&ValueSource.Values))
        (*p)[element] = text.trimmed().toInt();
    else if (auto p = std::get_if<double*>(&ValueSource.Values))
        (*p)[element] = ParseFloatText(text).value_or(0.0);
}

int TVantPickList::IndexOf(const QString& text) const {
    return IndexOfListItem(Texts(), text);
}

// When keys repeat, the first item in list order wins.
int TVantPickList::IndexOfKey(int key) const {
    for (int i = 0; i < Count(); ++i)
        if (Items[size_t(i)].Key == key) return i;
    return -1;
}

QStringList TVantPickList::Texts() const {
    QStringList out;
    for (const auto& item : Items)
        out << item.Text;
    return out;
}

TVantPickList& TVantDataColumn::EnsurePickList() {
    if (!PickList) PickList = std::make_unique<TVantPickList>();
    return *PickList;
}
