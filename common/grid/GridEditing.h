#pragma once

#include <QString>

class TVantDBGrid;

namespace db {
class TDataSet;
}

// What both programs' tab forms and data modules do with a data grid while a row is edited:
// switching between editing and browsing, posting the pending edit, and pointing the user at the
// column of a rejected row.

// Switches the grid between editing and browsing. Editing off writes the in-place editor's text
// and posts a pending edit first; when that post fails the result is false and the grid stays in
// editing (a database error is shown, a rejection was shown by its rule). keepVisibleColumn: the
// current column then moves to the nearest shown data column, leftwards first. No grid: true.
bool SwitchGridEditing(TVantDBGrid* grid, bool editing, bool keepVisibleColumn);

// Writes the in-place editor's text and posts the row being edited; postInserted: an inserted
// row too (otherwise it is left alone). False when the row stays unposted: rejected is the data
// module's flag that a before-post rule refused it (its message shown); a silent abort without
// it counts as taken (the rule wrote the row itself). A database error is shown, and false (but
// see EndingProgram). No grid, or no edit pending: true.
bool PostPendingGridEdit(TVantDBGrid* grid, bool postInserted, const bool& rejected);

// While the program ends (one of these alive), a pending edit that cannot be written because the
// disk is full does not keep the program open: PostPendingGridEdit says so, drops the edit (what
// was written before is in the file) and counts it as done.
class EndingProgram {
public:
    EndingProgram();
    ~EndingProgram();
    EndingProgram(const EndingProgram&) = delete;
    EndingProgram& operator=(const EndingProgram&) = delete;
};

// Shows a before-post rule's refusal of a row: the message (flags 16) when it is not empty, then
// the grid's current column becomes the first one bound to fieldName (the current column stays
// when none is) and the editor open on it, holding the refused value, takes the focus (the grid
// where no editor is open). grid may be null.
void ShowRowRejection(TVantDBGrid* grid, const QString& message, const QString& fieldName);

// Writes "01", "02", ... into the header row's cells of the visible columns (hidden columns keep
// their text and take no number). No grid: nothing happens.
void NumberGridColumns(TVantDBGrid* grid, int headerRow);

// Reopens the grid's dataset after a row was written back and returns to the record and column of
// the grid's last move (LastRecNo, LastCol) when that record is still there. A database error is
// shown.
void ReopenAtLastGridPosition(db::TDataSet* dataSet, TVantDBGrid* grid);
