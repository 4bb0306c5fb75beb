// The shared routines that work on a data grid.
#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/ErrorMessage.h"
#include "land/DataMode.h"
#include "land/Function.h"

bool SetGridEditMode(TVantDBGrid* grid, bool editing) {
    if (!grid) return true;
    if (editing) {
        // OptionsCopy is the set asked for; GetOptions() drops editing on a read-only column.
        grid->SetOptions(grid->OptionsCopy | goEditing | goAlwaysShowEditor);
        if (grid->focusPolicy() != Qt::NoFocus && grid->isVisible()) grid->setFocus();
        return true;
    }
    // The editor's text goes into the row before it is posted, so that nothing typed is lost.
    if (!grid->UpdateData()) return false;
    if (db::TDataSet* ds = grid->GetDataSource(); ds && ds->isEditing()) {
        try {
            if (ds->post() != db::TDataSet::Outcome::Done) return false;
        } catch (const std::exception& e) { // whatever stopped the post: the grid stays in editing
            ShowError(e);
            return false;
        }
    }
    TGridOptions options = grid->OptionsCopy;
    options &= ~TGridOptions(goEditing | goAlwaysShowEditor);
    grid->SetOptions(options);
    grid->HideEditor();
    return true;
}

bool PostGridEdit(TVantDBGrid* grid) {
    if (!grid) return true;
    // A text the field refuses has been reported by the grid.
    if (!grid->UpdateData()) return false;
    db::TDataSet* ds = grid->GetDataSource();
    if (!ds || ds->state() != db::TDataSet::State::Edit) return true;
    try {
        if (ds->post() == db::TDataSet::Outcome::Aborted) return !(dm && dm->ValidationFailed);
    } catch (const db::SqlError& e) {
        ShowError(e);
        return false;
    }
    return true;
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
    try {
        dataSet->close();
        dataSet->open();
    } catch (const db::SqlError& e) {
        ShowError(e);
        return;
    }
    if (!grid || grid->LastRecNo <= 0 || grid->LastRecNo > dataSet->recordCount()) return;
    if (grid->LastCol >= grid->GetFixedCols() && grid->LastCol < grid->GetColCount()) grid->SetCol(grid->LastCol);
    dataSet->setRecNo(grid->LastRecNo);
}
