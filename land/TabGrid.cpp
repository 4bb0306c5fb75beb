/*
 * Builds the grids of the table tabs from column descriptions and lets the user choose which
 * columns to see. CreateTabGrid binds fields and pick lists column by column, then attaches the
 * data set and numbers the header.
 */
#include "land/TabGrid.h"

#include "common/db/DataSet.h"
#include "common/dialogs/formTableView.h"
#include "common/grid/DataGridSetup.h"
#include "common/grid/VantDBGrid.h"


TVantDBGrid* CreateTabGrid(QWidget* form, const QString& name, db::TDataSet* dataSet,
                           std::span<const TabGridColumn> columns, const TabGridHeader& header) {
    const int count = int(columns.size());
    TVantDBGrid* grid = CreateDataGrid(form, name, count, header.rows, header.titleRow);
    grid->SetRowHeight(header.titleRow, header.titleHeight);

    for (int col = 0; col < count; ++col) {
        const TabGridColumn& c = columns[std::size_t(col)];
        TVantDataColumn& column = grid->Column(col);
        column.Field.SetField(dataSet->fieldByName(QString::fromLatin1(c.field)));
        if (c.vertical) grid->GetHeaderCell(col, header.titleRow)->Vertical = true;
        if (c.keyField) {
            column.KeyFieldName = QString::fromLatin1(c.keyField);
            if (c.pickListSQL) column.PickListSQL = QString::fromLatin1(c.pickListSQL);
            column.EnsurePickList();
        }
    }
    grid->SetDataSource(dataSet);
    // Header rows count from 0, so with 3 rows the numbers go into row 2, the last.
    NumberAndSizeGridColumns(grid, header.rows - 1);
    return grid;
}

void ChooseGridColumns(TVantDBGrid* grid) {
    if (!grid || !frmTableView) return;
    // Column 0 is fixed, so the chooser starts at 1; cancelling leaves the grid as it was.
    frmTableView->FillFromGrid(*grid, 1);
    if (frmTableView->exec() != QDialog::Accepted) return;
    frmTableView->ApplyToGrid(*grid);
}
