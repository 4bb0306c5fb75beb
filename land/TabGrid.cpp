#include "land/TabGrid.h"

#include "common/db/DataSet.h"
#include "common/dialogs/formTableView.h"
#include "common/grid/VantDBGrid.h"

#include <QLayout>
#include <QWidget>

TVantDBGrid* CreateTabGrid(QWidget* form, const QString& name, db::TDataSet* dataSet,
                           std::span<const TabGridColumn> columns, const TabGridHeader& header) {
    auto* grid = new TVantDBGrid(form);
    grid->setObjectName(name);
    if (form->layout()) form->layout()->addWidget(grid);
    const int count = int(columns.size());
    grid->SetColCount(count);
    grid->SetDefaultRowHeight(18);
    grid->SetFixedRows(header.rows);
    grid->SetFixedCols(1);
    grid->Header.TitleRow = header.titleRow;
    grid->SetRowHeight(header.titleRow, header.titleHeight);
    TGridOptions options = grid->OptionsCopy | goTabs | goDrawFocusSelected | goColSizing;
    options &= ~TGridOptions(goRangeSelect);
    grid->SetOptions(options);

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
    for (int col = 0; col < count; ++col) {
        grid->GetHeaderCell(col, header.rows - 1)->Text = QString::asprintf("%02d", col + 1);
        grid->SetColWidth(col, grid->CharWidth() * grid->Column(col).Field.GetDisplayWidth());
    }
    return grid;
}

void ChooseGridColumns(TVantDBGrid* grid) {
    if (!grid || !frmTableView) return;
    frmTableView->FillFromGrid(*grid, 1);
    if (frmTableView->exec() != QDialog::Accepted) return;
    frmTableView->ApplyToGrid(*grid);
}
