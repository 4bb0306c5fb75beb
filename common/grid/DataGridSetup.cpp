/*
 * Builds the tabs' grids in steps that depend on their order: the shape first, then the bindings,
 * then the numbers and widths, which read the display widths of the bound fields. Later the mode
 * decides which columns show, and an idle check takes restricted users out of editing.
 */
#include "common/grid/DataGridSetup.h"

#include "common/db/DataSet.h"
#include "common/grid/GridEditing.h"
#include "common/grid/VantDBGrid.h"

#include <QLayout>
#include <QWidget>

#include <utility>

TVantDBGrid* CreateDataGrid(QWidget* form, const QString& name, int columns, int headerRows, int titleRow,
                            const TVantGridProfile& profile) {
    auto* grid = new TVantDBGrid(form, profile);
    grid->setObjectName(name);
    if (form->layout()) form->layout()->addWidget(grid);
    ShapeDataGrid(grid, columns, headerRows, titleRow);
    return grid;
}

void ShapeDataGrid(TVantDBGrid* grid, int columns, int headerRows, int titleRow) {
    // The column count comes before SetFixedCols, which is limited by it, and the row height
    // before SetFixedRows, which gives it to the header rows it adds. A changed column or header
    // row count makes new column objects, so the columns must be bound after this.
    grid->SetColCount(columns);
    grid->SetDefaultRowHeight(18);
    grid->SetFixedCols(1);
    grid->SetFixedRows(headerRows);
    grid->Header.TitleRow = titleRow;
    TGridOptions options = grid->OptionsCopy | goTabs | goDrawFocusSelected | goColSizing;
    options &= ~TGridOptions(goRangeSelect | goEditing);
    grid->SetOptions(options);
}

void BindGridColumns(TVantDBGrid* grid, db::TDataSet* ds, std::span<const TDataGridColumn> columns) {
    for (int col = 0; col < int(columns.size()); ++col) {
        const TDataGridColumn& c = columns[std::size_t(col)];
        TVantDataColumn& column = grid->Column(col);
        column.Field.SetField(ds->fieldByName(QString::fromLatin1(c.field)));
        if (c.readOnly >= 0) column.Field.SetReadOnly(c.readOnly == 1);
        if (c.ellipsis) column.ButtonStyle = 1;
        if (c.keyField) column.KeyFieldName = QString::fromLatin1(c.keyField);
        if (c.pickList) column.EnsurePickList();
    }
}

void NumberAndSizeGridColumns(TVantDBGrid* grid, int numberRow) {
    for (int col = 0; col < grid->GetColCount(); ++col) {
        grid->GetHeaderCell(col, numberRow)->Text = QString::asprintf("%02d", col + 1);
        // With digits 7 pixels wide, a display width of 10 gives a column of 70 pixels.
        grid->SetColWidth(col, grid->CharWidth() * grid->Column(col).Field.GetDisplayWidth());
    }
}

TBrowseModeColumns::TBrowseModeColumns(QStringList fields, int numberRow)
    : m_fields(std::move(fields)), m_numberRow(numberRow) {}

void TBrowseModeColumns::Show(TVantDBGrid* grid, bool editMode) {
    if (!grid) return;
    if (editMode != m_laidOutForEditing) {
        for (int col = 0; col < grid->GetColCount(); ++col) {
            TVantField& field = grid->Column(col).Field;
            if (m_fields.contains(field.FieldName)) field.SetVisible(!editMode);
        }
        m_laidOutForEditing = editMode;
    }
    // Runs even when the mode is unchanged, since the column chooser may have shown or hidden
    // columns since the last numbering.
    NumberGridColumns(grid, m_numberRow);
}

bool TBrowseModeColumns::HiddenByMode(const TVantField& field) const {
    return m_laidOutForEditing && m_fields.contains(field.FieldName);
}

void KeepRestrictedBrowsing(TVantDBGrid* grid, bool restricted, bool keepVisibleColumn) {
    if (!grid) return;
    grid->SetRestricted(restricted);
    // A failed post leaves goEditing set, so the next pass tries again; once it is off, the passes
    // post nothing.
    if (restricted && grid->OptionsCopy.testFlag(goEditing)) SwitchGridEditing(grid, false, keepVisibleColumn);
}
