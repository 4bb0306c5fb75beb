#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <variant>
#include <vector>

namespace db {
class TDataSet;
class TField;
} // namespace db

class TVantDBGrid;

// Column kinds (TVantField::GetKind).
namespace VantKind {
inline constexpr int Data = 0;
inline constexpr int Calculated = 1;
inline constexpr int Lookup = 2;
inline constexpr int InternalCalc = 3;
inline constexpr int Aggregate = 4;
inline constexpr int ValueSource = 5;
inline constexpr int RowNumber = 6;
inline constexpr int Text = 8;
} // namespace VantKind

// External values of a kind-5 column: one element per record every ValueStride elements.
struct TVantValueArray {
    std::variant<std::monostate, int*, double*, const QString*> Values;
    int Count = 0; // elements in the array; records beyond it read as empty
};

// The rows of a looked-up column's dataset as a list to choose from: each row's shown text and key.
struct TVantLookupItems {
    QStringList Texts;
    std::vector<QVariant> Keys;
};

// The binding and display settings of one grid column.
class TVantField {
public:
    db::TField* DataField = nullptr;
    TVantValueArray ValueSource;
    int ValueStride = 0;
    int DisplayWidth = 0;
    QString Title; // lines separated by CR LF
    QString DisplayFormat;
    QString FieldName;
    int Alignment = 0;
    int Kind = VantKind::Text;
    bool ReadOnly = false;
    int Index = 0;
    TVantDBGrid* Grid = nullptr;

    // Binds the column to a field and takes its settings; the column's own settings are
    // overwritten, so the other setters come after it.
    void SetField(db::TField* field);
    db::TField* GetField() const { return DataField; }
    db::TDataSet* GetDataSet() const;
    db::TDataSet* GetLookupDataSet() const;
    QString GetKeyFields() const;
    QString GetLookupKeyFields() const;
    QString GetLookupResultField() const;
    // Every row of the open lookup dataset, in its order; none when the column looks nothing up.
    TVantLookupItems GetLookupItems() const;

    void SetTitle(const QString& title) { Title = title; }
    QString GetTitle() const { return Title; }
    void SetDisplayWidth(int chars) { DisplayWidth = chars; }
    int GetDisplayWidth() const { return DisplayWidth; }
    void SetAlignment(int alignment) { Alignment = alignment; }
    int GetAlignment() const { return Alignment; }
    void SetReadOnly(bool readOnly) { ReadOnly = readOnly; }
    bool GetReadOnly() const { return ReadOnly; }
    void SetDisplayFormat(const QString& format) { DisplayFormat = format; }
    // The numeric bound field's own format, else the column's.
    QString GetDisplayFormat() const;
    void SetKind(int kind); // ignored while bound
    int GetKind() const;
    // Shows a hidden column at DisplayWidth characters of "0", or hides it (width -1); a column
    // already as asked keeps its width.
    void SetVisible(bool show);
    // Whether the column is shown: its width is not -1, whoever set it (the program, the column
    // chooser). A column of no grid counts as shown.
    bool GetVisible() const;
    void SetValueSource(const TVantValueArray& values, int stride);

    // Text shown for the grid's current record.
    QString GetDisplayText() const { return GetDisplayText(recordIndex()); }
    // Text shown for a record (0-based): a bound column reads the dataset's row in context
    // (TDataSet::withRow), a value-source column that record's element.
    QString GetDisplayText(int record) const;
    // Text an editor starts from.
    QString GetText() const;
    // The unformatted text of a value-source column for a record (0-based), as GetText gives it.
    QString GetValueSourceText(int record) const { return rawValueText(record * ValueStride); }
    // Enters a text; throws db::SqlError when the field refuses it.
    void SetText(const QString& text);

private:
    int recordIndex() const;
    QString rawValueText(int element) const;
};

// One grid column: its field settings, pick list and buttons.
struct TVantPickItem {
    QString Text;
    int Key = 0;
};

class TVantPickList {
public:
    std::vector<TVantPickItem> Items;

    void Clear() { Items.clear(); }
    void Add(const QString& text, int key) { Items.push_back({text, key}); }
    bool IsEmpty() const { return Items.empty(); }
    int Count() const { return int(Items.size()); }
    // The item a typed or pasted text names (common/core/ListItemText.h), -1 for none.
    int IndexOf(const QString& text) const;
    int IndexOfKey(int key) const;
    QStringList Texts() const;
};

class TVantDataColumn {
public:
    TVantField Field;
    // Present only when the tab gives the column a pick list (possibly empty, filled on demand).
    std::unique_ptr<TVantPickList> PickList;
    QString KeyFieldName;
    QString PickListSQL;
    int DropDownRows = 10;
    int ButtonStyle = 0; // 0 automatic, 1 ellipsis, 2 none

    // Gives the column a pick list when it has none yet and returns it.
    TVantPickList& EnsurePickList();
};
