#pragma once

#include "common/core/Plural.h"
#include "common/core/ReadAhead.h"
#include "common/db/Transaction.h"
#include "common/excel/SheetReader.h"
#include "common/kladr/KladrTree.h"
#include "common/ui/Worker.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// One pair of the column mapping: a sheet column (from 1, column A) and the full name of a field
// of the calling tab's dataset.
struct RELATION {
    int ExcelColumn = 0;
    QString FieldName;
};
using RelationArray = std::vector<RELATION>;

// The worker that loads sheet 1 of one workbook into the open project database through the column
// mapping. The import dialog makes one per workbook; the worker reads the sheet row after row
// (the header row, the current row and a few hundred rows read ahead in a thread of their own are
// held) and hands the rows to the routine of its import kind, which writes through the worker's
// own connection.
//
// The workbook is written in a transaction that the end and a cancel commit. A kind that writes
// row by row commits in batches as well (CommitInBatches), so that a long run keeps what it wrote;
// a kind that replaces a table commits once, at the end. A workbook whose content turns out
// damaged part-way leaves nothing of itself since the last commit. A kind writes each row inside
// a savepoint of its own (TExcelRowWrite), so that a row refused half-way leaves nothing.
class TLoadExcelData : public Worker {
    Q_OBJECT
public:
    explicit TLoadExcelData(Pass pass, QObject* owner = nullptr);

    // An import kind: reads the rows through the worker and writes them.
    using KindRoutine = void (*)(TLoadExcelData& worker);
    // The kinds of the program, by import kind number; set once at start-up.
    static std::map<int, KindRoutine>& Kinds();

    // --- set before the start (GUI thread) -----------------------------------------------------
    QString FileName;
    int ImportKind = 0;
    int CategoryID = 0;
    // The mapping, owned by the mapping dialog; it does not change while the worker runs.
    const RelationArray* Relations = nullptr;
    // When false the progress dialog is not told of the progress and the end.
    bool NotifyProgress = true;
    // How often a kind that writes row by row commits at the least (milliseconds).
    int CommitIntervalMs = 2000;
    // Sheet rows counted from 1: the row of the column titles and the first data row.
    int HeaderRow = 1;
    int FirstDataRow = 2;
    // No earlier workbook of the dialog's batch has replaced the kind's table: a kind that
    // replaces its table does it only then, and says so in TableReplaced.
    bool FirstOfBatch = true;
    // What the kinds read of the GUI thread's objects: the project's region, its classifier codes
    // and the classifier's old-to-new code pairs.
    QString RegionCode;
    std::shared_ptr<const KladrTree> RegionTree;
    QHash<QString, QString> AltNames;

    // --- read after the end (GUI thread) ------------------------------------------------------
    // Set by a kind that replaced its table; cleared when the workbook is undone.
    bool TableReplaced = false;

    // --- for the kinds (worker thread) --------------------------------------------------------
    // The last used row plus one: the end of the row loop.
    int RowEnd = 0;
    // Moves to the next sheet row from the first data row on, blank rows inside the sheet
    // included; false after the last row or when the user cancelled. Throws excel::ReadError on
    // damaged content (the frame then undoes the workbook).
    bool NextRow();
    // The current sheet row, counted from 1.
    int Row() const { return m_row; }
    // A cell of the current row (column from 1); an empty cell outside the row.
    const excel::SheetCell& CellAt(int column) const;
    // Its text without leading and trailing blanks and control characters.
    QString CellText(int column) const;
    // The text of the header row's cell of the column, as it stands.
    QString HeaderText(int column) const;

    db::Connection& Connection() { return Db(); }
    bool IsCancelled() const { return Cancelled(); }

    // Protocol lines about the current row. A line written once the rows have ended (NextRow gave
    // false) tells what the workbook did: it waits for the workbook's commit and is left out when
    // the commit fails, so that no count claims rows the database did not keep.
    void ProtocolLine(const QString& line);
    // "Строка n пропущена: reason"
    void SkipRow(const QString& reason);
    // "Строка n пропущена, cтолбец "title": reason" when skipped, "Строка n, cтолбец "title": reason"
    // for a warning (the row goes on).
    void CellLine(int column, const QString& reason, bool skipped);
    // "Строка n: text", a warning about the row.
    void RowWarning(const QString& text);

    // The noun of the progress label ({" участок", " участка", " участков"}); sets the bar's range.
    void SetCountNoun(const PluralNoun& noun);
    // "Всего загружено: N" + noun, and the bar at the first data row plus N.
    void ShowProgress(int loaded);

    // Commits what the workbook wrote so far and goes on in a new transaction (a kind that must
    // see its own writes committed, or a long run that keeps the journal small).
    void CommitSoFar();
    // After a row is stored, by a kind that writes row by row: commits when the last commit is a
    // couple of seconds ago.
    void CommitInBatches();

protected:
    void Execute() override;
    // A failure ends the workbook with a protocol line rather than a message box.
    void OnFailure(const std::exception_ptr& error) override;

private:
    void OpenSheet();
    bool NextSheetRow();
    bool FetchNext();
    // Throws the damage the reader found, once the rows before it are written.
    void RethrowReadFailure();
    // The count the kind showed last, unless the dialog has it already: at the end of a run, also
    // a cancelled one, the label shows the final count.
    void ShowProgressReached();
    void ReportLoaded();

    std::unique_ptr<excel::SheetReader> m_reader;
    // The rows behind the first data row, read from m_reader in a thread of their own while the
    // kind writes the rows before; m_reader is that thread's alone while it lives.
    std::unique_ptr<ReadAhead<excel::SheetRow>> m_rows;
    excel::SheetRow m_next;
    bool m_hasNext = false;
    std::exception_ptr m_readFailure; // damage found behind m_next
    int m_row = 0;
    std::vector<excel::SheetCell> m_cells;
    std::vector<excel::SheetCell> m_header;
    PluralNoun m_countNoun;
    int m_loadedCount = 0;        // the last count the kind showed
    int m_shownCount = -1;        // the count the progress dialog was last given
    QElapsedTimer m_lastProgress; // since the last progress reported
    static constexpr int kProgressIntervalMs = 50;
    db::Transaction* m_transaction = nullptr; // the workbook's, while its kind runs
    QElapsedTimer m_lastCommit;
    int m_committedRow = 0; // the sheet row of the last batch committed; 0 none
    bool m_rowsEnded = false;
    QStringList m_resultLines; // written after the rows, waiting for the commit
};

// One sheet row written inside a savepoint of its own: a row that is refused half-way is undone
// in the database and in the in-memory lookups it extended (each addition registers its undo).
//
// A row that may write no more than one statement can begin its savepoint late: the database
// undoes a failed statement by itself, so the savepoint is needed only once the row writes
// something before its last statement (Begin()), and a row that writes its one statement alone
// spares the savepoint's cost.
class TExcelRowWrite {
public:
    explicit TExcelRowWrite(db::Connection& connection, bool beginNow = true);
    ~TExcelRowWrite();
    TExcelRowWrite(const TExcelRowWrite&) = delete;
    TExcelRowWrite& operator=(const TExcelRowWrite&) = delete;

    // Begins the savepoint unless it has begun: before any write that is not the row's last.
    void Begin();
    void OnUndo(std::function<void()> undo) { m_undo.push_back(std::move(undo)); }
    // The row is written: its changes stay.
    void Commit();
    // The row is refused: its changes go.
    void Undo();

private:
    void RunUndos();

    db::Connection& m_connection;
    std::optional<db::Savepoint> m_savepoint;
    bool m_done = false;
    std::vector<std::function<void()>> m_undo;
};

// --- reading cell values --------------------------------------------------------------------

// The outcome of reading a cell as a value: empty, a value, or a cell that holds no value of the
// kind asked for (text in a number column, an impossible date, an error value).
template <typename T> struct CellValue {
    enum class State { Empty, Value, Bad };
    State state = State::Empty;
    T value{};
    bool isEmpty() const { return state == State::Empty; }
    bool isBad() const { return state == State::Bad; }
    bool hasValue() const { return state == State::Value; }
};

// A number: a number cell as it is; a text read as the user writes numbers (decimal comma or
// point, blanks between digit groups), never only its leading digits, so "1 234,5" is 1234.5 and
// "12abc" is no number.
CellValue<double> ReadCellNumber(const excel::SheetCell& cell);
// A whole number within the 32-bit range.
CellValue<qint64> ReadCellInteger(const excel::SheetCell& cell);
// A number at the start of a cell: a number cell as it is; a text by the number it begins with
// (ParseListNumber: "12abc" is 12, "12,5 т" is 12.5), no number at its start (an error value too)
// being no value.
CellValue<double> ReadCellLeadingNumber(const excel::SheetCell& cell);
// The whole number at the start of a cell, as an integer column takes it: a number cell without
// its fraction; a text by the digits it begins with (ParseListWholeNumber: "7,9" is 7, "1e3" is 1).
// The caller checks the range its column holds.
CellValue<double> ReadCellLeadingInteger(const excel::SheetCell& cell);
// A date as a whole day number since 1899-12-30: a date or number cell by its serial (up to
// 31.12.9999), a text as "d.m.yyyy" of a day the calendar has; a time of day is dropped.
CellValue<double> ReadCellDate(const excel::SheetCell& cell);
// A date at the start of a cell: a date or number cell as ReadCellDate reads it; a text by the
// day, month and year it begins with (ParseLeadingDateText: "15.03.2023x" is 15.03.2023).
CellValue<double> ReadCellLeadingDate(const excel::SheetCell& cell);
// The cell's text without leading and trailing blanks and control characters.
QString TrimmedCellText(const excel::SheetCell& cell);
