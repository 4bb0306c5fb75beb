#pragma once

#include "common/core/TextMatch.h"
#include "common/grid/VantDBGrid.h"

#include <QDialog>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabBar;
class QToolButton;

namespace db {
class TDataSet;
class TField;
} // namespace db

// A value chosen in a picker instead of typed: the text shown (and searched for) and the value
// written to the table.
struct TFindPick {
    QString text;
    QVariant value;
};
using TFindPicker = std::function<std::optional<TFindPick>()>;

// How a replacement is checked and written into one table column.
enum class TReplaceKind {
    Text,    // the matched part of the cell's text is replaced; no wider than the field's size
    Number,  // the whole value becomes the typed number
    Integer, // the whole value becomes the typed whole number
    YesNo,   // "Да" or "Нет" in any letter case
    Date,    // the matched part of the shown date is replaced and the result read as a date
    Picked,  // the value picked with the "..." button
};

// One grid field the dialog may search in a special way or write.
struct TReplaceColumn {
    QString fieldName;  // the grid column's field
    QString column = {}; // the table column a replacement writes ("" find only)
    TReplaceKind kind = TReplaceKind::Text;
    // Picked columns: the searched value is typed in the pick edit, or chosen with its "..."
    // button when pickFind is set; pickReplace chooses the value written.
    TFindPicker pickFind = {};
    TFindPicker pickReplace = {};
};

// Where replacements of a grid go: one table, each row found by the key field's value, each
// column through its entry of columns. A grid without a table is searched only.
struct TReplaceTarget {
    QString table;
    QString keyColumn = QStringLiteral("ID");
    QString keyField = QStringLiteral("ID");
    std::vector<TReplaceColumn> columns;
    // Asked before every write and when the dialog shows: false offers finding only (the
    // restricted user).
    std::function<bool()> mayWrite = {};
    // The tab's routine that writes the grid's pending edit before a replacement; false keeps
    // the dialog from writing. Unset: the editor's text is written and the row posted.
    std::function<bool(TVantDBGrid* grid)> postEdit = {};

    const TReplaceColumn* Find(const QString& fieldName) const;
};

// "Поиск и замена": the non-modal dialog over the grid of a table tab. It finds the next record
// whose cell in a chosen column matches a text and, on the grids whose tab gives a replace
// target, replaces values in that record or in every matching one.
class TfrmFind : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFind(QWidget* parent = nullptr);

    // The grid the dialog works on. Another grid than the last one empties the column list; the
    // target says how its replacements are written (none: find only).
    void SetGrid(TVantDBGrid* grid, TReplaceTarget target = {});
    TVantDBGrid* Grid() const { return m_grid; }

    // A search parameter changed: the next search starts afresh.
    bool Restart = true;

    // --- visual parts ---
    QTabBar* TabControl = nullptr;
    QComboBox* cbWhere = nullptr;
    QComboBox* cbFind = nullptr;
    QLineEdit* edPickListFind = nullptr;
    QToolButton* btPickListFind = nullptr;
    QLabel* lbReplace = nullptr;
    QComboBox* cbReplace = nullptr;
    QLineEdit* edPickListReplace = nullptr;
    QToolButton* btPickListReplace = nullptr;
    QLabel* lbCompare = nullptr;
    QComboBox* cbCompare = nullptr;
    QComboBox* cbWatch = nullptr;
    QCheckBox* cbCaseSens = nullptr;
    QPushButton* btFind = nullptr;
    QPushButton* btCancel = nullptr;
    QPushButton* btReplace = nullptr;
    QPushButton* btReplaceAll = nullptr;
    QProgressBar* pb = nullptr;

    // --- handlers ---
    void TabControlChange();
    void cbFindChange();
    void btFindClick();
    void btCancelClick();
    void btReplaceClick();
    void btReplaceAllClick();
    void btPickListReplaceClick(bool forFind);

    // --- operations ---
    void FillWhereList();
    QString GetFindText();
    // Whether record row (0-based) matches the searched text in the chosen column.
    bool RecordMatches(int row);
    // Finds the next matching record in the chosen direction and moves the dataset there.
    bool FindNext();
    bool ReplaceTabShown() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Replacement {
        qint64 key;
        QVariant value;
    };

    db::TDataSet* dataSet() const;
    TVantDataColumn* chosenColumn() const;
    int chosenColumnIndex() const;
    db::TField* chosenField() const;
    const TReplaceColumn* chosenEntry() const;
    bool chosenIsPicked() const;
    bool mayWrite() const;
    TextMatchMode matchMode() const;
    bool caseSensitive() const;
    void showReplaceTab(bool shown);
    // Search from row first (included) in the chosen direction; -1 when nothing matches or the
    // search was stopped.
    int findFrom(int first);
    void finishSearch();
    void reportNotFound();
    // What replacing the cell of record row gives; false (with the reason shown) when the value
    // cannot go into the column.
    bool replacementFor(int row, Replacement& out);
    // Writes the replacements in one transaction; false when the database refused (shown).
    bool writeReplacements(const std::vector<Replacement>& replacements);
    // Requeries the dataset after a write. When the record left the result the position goes
    // one record back, so that the next search step lands on the record that took its place;
    // the result says whether the record at the position itself must be tested first.
    bool reloadAfterReplace(qint64 key, int recNo);
    // Posts a pending edit of the dataset; false when it was refused.
    bool postPendingEdit();

    QPointer<TVantDBGrid> m_grid;
    TReplaceTarget m_target;
    std::optional<TFindPick> m_findPick;
    std::optional<TFindPick> m_replacePick;
    bool m_searching = false;
    bool m_testCurrentFirst = false;
};

extern TfrmFind* frmFind;
