#pragma once

#include "common/core/TextMatch.h"
#include "common/db/ColumnRule.h"
#include "common/db/ReplaceRows.h"
#include "common/grid/VantDBGrid.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <span>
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
class Connection;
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

// How a replacement is made of the typed text and written into one table column. A typed text is
// read as the column's cell reads it: through the grid column's list when it has one (an item of
// it, in its spelling, or nothing), by the field (TField::valueOfText), then by the target's
// cellRules.
enum class TReplaceKind {
    Text,        // the matched part of the cell's text is replaced
    Number,      // the whole value becomes the typed value (or, with editsShownText, the matched
                 // part of the shown value is replaced)
    YesNo,       // the whole value becomes the typed answer ("Да", "Нет")
    Date,        // the matched part of the shown date is replaced
    Picked,      // the value picked with the "..." button
    Choice,      // one of the entry's choices, offered as a list in both boxes; its value is written
    CadastralNo, // the whole value becomes the typed number, refused as the cell rule of the
                 // grid's field refuses it: its normal form into column, the text into alsoColumn
};

// One item of a Choice column: the text both boxes list and the value stored for it.
struct TReplaceChoice {
    QString text;
    QVariant value;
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
    // Number: the typed text replaces the matched part of the shown value, as in a
    // text, instead of becoming the whole value.
    bool editsShownText = false;
    // Choice: the items. A row is found by its stored value in the table column, so that a name
    // spelt otherwise in a reference table is still found.
    std::vector<TReplaceChoice> choices = {};
    // A second column the same write sets: from alsoExpression (SQL of our own over ?1, the value
    // written), or, for a cadastral number, the typed text.
    QString alsoColumn = {};
    QString alsoExpression = {};
    // Picked: what a replacement without a picked value says ("" a general message).
    QString missingPick = {};
    // Asked before each row is written, on the writing connection: why the value may not go into
    // that row (nothing of the run is then written), or "".
    std::function<QString(db::Connection& connection, qint64 key, const QVariant& value)> refuseRow = {};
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
    // What the table's columns store for a value entered into their cells, by grid field: a
    // replacement stores what the cell would and is refused where the cell refuses, in its words.
    std::span<const db::ColumnRule> cellRules = {};
    // Told after a replacement changed rows of the grid, so that the tabs summing them read them
    // again.
    std::function<void(const TVantDBGrid* grid)> rowsWritten = {};

    const TReplaceColumn* Find(const QString& fieldName) const;
};

// "Поиск и замена": the non-modal dialog over the grid of a table tab. It finds the next record
// whose cell in a chosen column matches a text and, on the grids whose tab gives a replace
// target, replaces values in that record or in every matching one.
class TfrmFind : public QDialog {
    Q_OBJECT
public:
    // How a run (a search or a replacement) is ended before its end: by closing the dialog,
    // silently; or by the cancel button, which shows "Остановить" meanwhile, while the dialog
    // cannot be closed, and the run then says "Поиск прерван!".
    enum class RunStop { ByClosing, ByButton };

    explicit TfrmFind(QWidget* parent = nullptr, RunStop stop = RunStop::ByClosing);

    // The grid the dialog works on. Another grid than the last one empties the column list; the
    // target says how its replacements are written (none: find only).
    void SetGrid(TVantDBGrid* grid, TReplaceTarget target = {});
    TVantDBGrid* Grid() const { return m_grid; }
    // An opening starts: the dialog ends its run, closes and lets go of the grid and its target, so
    // that it offers nothing until a tab shows it again for the account then logged in.
    void LeaveProject();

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
    // Finds the next matching record in the chosen direction and moves the dataset there; false
    // when no record matched (or the run was ended).
    bool FindNext();
    bool ReplaceTabShown() const;

    // True while a search or a replacement runs.
    bool Running() const { return m_running; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

public Q_SLOTS:
    void reject() override; // Esc: closing, as the window's own button closes

private:
    using Replacement = db::RowReplacement;
    class RunState;
    class KeepActive;
    struct SearchTest;
    // A record that matched: where it stands, its key and the shown text of the chosen column.
    struct MatchedRecord {
        int row = -1;
        qint64 key = 0;
        QString shown;
    };

    db::TDataSet* dataSet() const;
    TVantDataColumn* chosenColumn() const;
    int chosenColumnIndex() const;
    db::TField* chosenField() const;
    const TReplaceColumn* chosenEntry() const;
    bool chosenIsPicked() const;
    bool mayWrite() const;
    // What a run compares, read once for it.
    SearchTest searchTest();
    // Whether record row matches; the searched text read once for a run.
    std::function<bool(int row)> rowMatcher();
    MatchedRecord recordAt(int row) const;
    const TReplaceChoice* choiceByText(const QString& text) const;
    // The value lists of a Choice column in both boxes, or the typed histories back.
    void showChoices(const TReplaceColumn* entry);
    // The run was stopped with the button or by closing the dialog, or its data went away.
    bool runEnded(const db::TDataSet* ds, int count) const;
    TextMatchMode matchMode() const;
    bool caseSensitive() const;
    void showReplaceTab(bool shown);
    // Search from row first (included) in the chosen direction; -1 when nothing matches or the
    // search was stopped.
    int findFrom(int first);
    // Every matching record from row first (included) to the end of the chosen direction, in
    // that order; false when the run was stopped, with the records passed before the stop.
    bool gatherMatches(int first, std::vector<MatchedRecord>& matched);
    void reportNotFound();
    // What replacing the chosen column of a record gives, find being the searched text; false
    // (with the reason shown) when the value cannot go into the column.
    bool replacementFor(const MatchedRecord& record, const QString& find, Replacement& out);
    // The value the chosen column's field takes for text, by the conversion its cell uses; false
    // (with the cell's words shown) when the field refuses it.
    bool fieldTakes(const QString& text, QVariant& value);
    // The value the chosen column's cell takes for text: through the column's list first when the
    // grid gives it one (the item the text names, in the list's spelling), then by its field.
    bool cellTakes(const QString& text, QVariant& value);
    // The value the replacement gives before the cell rule of the chosen column, `entry`.
    bool typedValueFor(const TReplaceColumn& entry, const MatchedRecord& record, const QString& find,
                       Replacement& out);
    // Whether the typed text becomes the whole value of every row, rather than replacing the
    // matched part of each row's shown text.
    static bool typedWhole(const TReplaceColumn& entry);
    // Turns value into what the cell of the chosen column, `entry`, stores for it; false (with its words
    // shown) when the cell refuses it.
    bool cellStores(const TReplaceColumn& entry, QVariant& value);
    // Whether the replacement can be made before anything is searched: a picked or listed value
    // was chosen, a number typed whole can go into the column; false (with the reason shown) when
    // not.
    bool replacementUsable();
    // Writes the replacement of the current record; false when it was refused (shown).
    bool writeReplacement(const Replacement& replacement);
    // Rows were changed: the target tells the tabs that sum them.
    void markRowsWritten();
    // Writes the gathered replacements under the progress dialog; the rows changed, or -1 when
    // nothing was written (refused or failed, shown). stopped tells that the user stopped it.
    qint64 writeAll(std::vector<Replacement> replacements, bool& stopped);
    db::ReplacePlan replacePlan() const;
    // Requeries the dataset after a write and places it as placeAfterLeaving does.
    bool reloadAfterReplace(qint64 key, int recNo);
    // After the dataset was read again: when the record of `key` that stood at recNo left the
    // result, the position goes where the next search step lands on the record that took its
    // place; the result says whether the record at the position itself must be tested first.
    bool placeAfterLeaving(const QVariant& key, int recNo);
    // Posts the grid's pending edit before a run moves the grid, and reads again the rows the post
    // wrote back; false (its refusal shown, the activation left to the grid's window) when the edit
    // stays unposted. No dataset: nothing to post.
    bool postPendingEdit(KeepActive& active);
    // The post itself: the target's routine, or the editor's text written and the row posted.
    bool postEdit(db::TDataSet& ds);

    QPointer<TVantDBGrid> m_grid;
    TReplaceTarget m_target;
    std::optional<TFindPick> m_findPick;
    std::optional<TFindPick> m_replacePick;
    RunStop m_runStop;
    bool m_running = false;
    bool m_stopRequested = false;
    bool m_testCurrentFirst = false;
    // The typed histories of both boxes while they list a Choice column's items.
    bool m_showingChoices = false;
    QStringList m_savedFindItems;
    QStringList m_savedReplaceItems;
};

extern TfrmFind* frmFind;
