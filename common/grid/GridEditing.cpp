#include "common/grid/GridEditing.h"

#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/grid/VantDBGrid.h"
#include "common/grid/VantInplaceEdit.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/ErrorMessage.h"

namespace {

bool isDataColumn(const TVantDBGrid& grid, int col) {
    return col >= grid.GetFixedCols() && col < grid.GetColCount() && grid.GetColWidth(col) > 0;
}

// After the editor closed the current column may be a hidden one: take the nearest shown column,
// leftwards (not into the fixed columns), else rightwards.
void keepOnVisibleColumn(TVantDBGrid& grid) {
    const int current = grid.Col();
    for (int col = current; col >= grid.GetFixedCols(); --col)
        if (isDataColumn(grid, col)) return grid.SetCol(col);
    for (int col = current + 1; col < grid.GetColCount(); ++col)
        if (isDataColumn(grid, col)) return grid.SetCol(col);
}

// How many EndingProgram are alive (the GUI thread's alone).
int g_endingProgram = 0;

// What the user learns besides the failure when the program ends without the edited row.
const QString kEditDroppedAtEnd = QStringLiteral(
    "\n\nПрограмма закрывается без изменений текущей записи: их некуда записать. Все записанные ранее данные "
    "остались в файле проекта.");

} // namespace

EndingProgram::EndingProgram() {
    ++g_endingProgram;
}

EndingProgram::~EndingProgram() {
    --g_endingProgram;
}

bool SwitchGridEditing(TVantDBGrid* grid, bool editing, bool keepVisibleColumn) {
    if (!grid) return true;
    if (editing) {
        // OptionsCopy is the set asked for; GetOptions() drops editing on a read-only column.
        grid->SetOptions(grid->OptionsCopy | goEditing | goAlwaysShowEditor);
    } else {
        // The editor's text goes into the row before it is posted, so that nothing typed is lost.
        if (!grid->UpdateData()) return false;
        if (db::TDataSet* ds = grid->GetDataSource(); ds && ds->isEditing()) {
            try {
                if (ds->post() != db::TDataSet::Outcome::Done) return false;
            } catch (const std::exception& e) { // whatever stopped the post: the grid stays in editing
                grid->ShowFailure(e);
                return false;
            }
        }
        TGridOptions options = grid->OptionsCopy;
        options &= ~TGridOptions(goEditing | goAlwaysShowEditor);
        grid->SetOptions(options);
        grid->HideEditor();
    }
    if (keepVisibleColumn) keepOnVisibleColumn(*grid);
    if (editing && grid->focusPolicy() != Qt::NoFocus && grid->isVisible()) grid->setFocus();
    return true;
}

bool PostPendingGridEdit(TVantDBGrid* grid, bool postInserted, const bool& rejected) {
    if (!grid) return true;
    // A text the field refuses has been reported by the grid.
    if (!grid->UpdateData()) return false;
    db::TDataSet* ds = grid->GetDataSource();
    if (!ds) return true;
    const bool pending = ds->state() == db::TDataSet::State::Edit ||
                         (postInserted && ds->state() == db::TDataSet::State::Insert);
    if (!pending) return true;
    try {
        if (ds->post() == db::TDataSet::Outcome::Aborted) return !rejected;
    } catch (const std::exception& e) {
        if (g_endingProgram > 0 && IsDiskFull(e)) {
            grid->ShowMessage(ErrorText(e) + kEditDroppedAtEnd, AppMsg::Error);
            ds->cancel();
            return true;
        }
        grid->ShowFailure(e);
        return false;
    }
    return true;
}

void ShowRowRejection(TVantDBGrid* grid, const QString& message, const QString& fieldName) {
    if (!message.isEmpty()) {
        if (grid)
            grid->ShowMessage(message, AppMsg::Error);
        else
            AppMessageBox(message, AppMsg::Error);
    }
    if (grid) {
        for (int col = 0; col < grid->GetColCount(); ++col) {
            const db::TField* field = grid->Column(col).Field.DataField;
            if (field && field->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0) {
                grid->SetCol(col);
                break;
            }
        }
        // The editor open on the field holds what was refused, for the user to mend; the grid's own
        // focus would leave it for the view, where the next key starts the cell afresh.
        if (grid->isVisible()) {
            if (grid->EditorVisible())
                grid->Editor()->setFocus();
            else
                grid->setFocus();
        }
    }
}

void NumberGridColumns(TVantDBGrid* grid, int headerRow) {
    if (!grid) return;
    int number = 1;
    for (int col = 0; col < grid->GetColCount(); ++col) {
        if (grid->GetColWidth(col) <= 0) continue;
        if (TVantHeaderColumn* cell = grid->GetHeaderCell(col, headerRow))
            cell->Text = QString::asprintf("%02d", number);
        ++number;
    }
    grid->Refresh();
}

void ReopenAtLastGridPosition(db::TDataSet* dataSet, TVantDBGrid* grid) {
    if (!dataSet) return;
    const auto reopen = [&] {
        dataSet->close();
        dataSet->open();
    };
    if (!(grid ? grid->RunShowingMessage(reopen) : RunShowingError(reopen))) return;
    if (!grid || grid->LastRecNo <= 0 || grid->LastRecNo > dataSet->recordCount()) return;
    if (grid->LastCol >= grid->GetFixedCols() && grid->LastCol < grid->GetColCount()) grid->SetCol(grid->LastCol);
    dataSet->setRecNo(grid->LastRecNo);
}
