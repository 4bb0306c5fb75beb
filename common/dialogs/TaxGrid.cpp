/*
 * Turns a tax tab's layout description into a grid bound to its dataset, and lets the user choose
 * which columns show. Building fills both the grid and the caller's visibility array, and the
 * chooser later updates the same two together, so that the array can restore the choice after the
 * grid has been narrowed. Columns are known by their index in the layout's field list throughout,
 * so groups, name columns and visibility all depend on that order.
 */
#include "common/dialogs/TaxGrid.h"

#include "common/db/DataSet.h"
#include "common/dialogs/formTableView.h"
#include "common/grid/DataGridSetup.h"
#include "common/grid/VantDBGrid.h"

#include <QListWidget>

#include <algorithm>

// The layout may hold at most 30 fields, the size of the visibility array, which is indexed here
// without a check. Entries past the last column are left as they were.
TVantDBGrid* BuildTaxGrid(QWidget* parent, const TaxGridLayout& gridLayout, db::TDataSet* ds, TaxColumnVisibility& visible) {
    const int count = int(gridLayout.fields.size());
    TVantDBGrid* grid = CreateDataGrid(parent, QString::fromLatin1(gridLayout.name), count, 3, 1);
    grid->SetOptions(grid->OptionsCopy | goAlwaysShowEditor | goEditing);
    grid->SetRowHeight(0, 30);
    grid->SetRowHeight(1, 24);

    for (int col = 0; col < count; ++col) {
        const char* field = gridLayout.fields[std::size_t(col)];
        TVantField& column = grid->Column(col).Field;
        column.SetField(ds->fieldByName(QString::fromLatin1(field)));
        // Compared by text, since equal names in the two lists need not be the same pointer.
        const bool editable = std::any_of(gridLayout.editable.begin(), gridLayout.editable.end(),
                                          [&](const char* name) { return qstrcmp(name, field) == 0; });
        // The first column is never made read-only here, even when the layout does not list it as
        // editable.
        if (col > 0 && !editable) column.SetReadOnly(true);
    }
    std::vector<bool> grouped(std::size_t(count), false);
    for (const TaxGridLayout::HeaderGroup& g : gridLayout.groups) {
        grid->Header.MergeCells(g.first, 0, 1, 0);
        grid->GetHeaderCell(g.first, 0)->Text = QString::fromUtf8(g.caption);
        // A group always covers two neighbouring columns: first = 3 marks 3 and 4. So a group must
        // not start at the last column, or the second index runs past the vector.
        grouped[std::size_t(g.first)] = grouped[std::size_t(g.first + 1)] = true;
    }
    for (int col = 0; col < count; ++col)
        if (!grouped[std::size_t(col)]) grid->Header.MergeCells(col, 1, 0, 1);

    grid->SetDataSource(ds);
    grid->SetFooterRowCount(1);
    grid->Footer.MergeCells(0, 0, gridLayout.nameColumns, 0);
    grid->Footer.Cell(0, 0)->Text = QStringLiteral("Итого");
    for (int col = 0; col < count; ++col) {
        // The ratio is centred as in its column; every other total is a number on the right.
        grid->Footer.Cell(col, 0)->Alignment = qstrcmp(gridLayout.fields[std::size_t(col)], "ChangeRaz") == 0 ? 2 : 1;
        // The numbers count from one: column 0 shows "01", column 11 "12".
        grid->GetHeaderCell(col, 2)->Text = QString::asprintf("%02d", col + 1);
        const bool shown = col < gridLayout.shownColumns;
        visible[std::size_t(col)] = shown;
        if (shown)
            grid->SetColWidth(col, grid->CharWidth() * grid->Column(col).Field.GetDisplayWidth());
        else
            grid->Column(col).Field.SetVisible(false);
    }
    return grid;
}

// Both bounds are inclusive. Columns outside them are not offered and keep their entry in the
// visibility array.
void ChooseTaxGridColumns(TVantDBGrid* grid, const TaxGridLayout& gridLayout, int first, int last,
                          TaxColumnVisibility& visible) {
    if (!grid || !frmTableView) return;
    frmTableView->clbColumns->clear();
    for (int col = first; col <= last; ++col) {
        QString prefix;
        for (const TaxGridLayout::HeaderGroup& g : gridLayout.groups)
            if (col == g.first || col == g.first + 1)
                prefix = grid->GetHeaderCell(g.first, 0)->Text + QStringLiteral(", ");
        QString text = prefix + grid->Column(col).Field.GetTitle();
        // A title may be broken over lines for the header; the list needs it on one.
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        // The column index goes along with the text because list positions start at 0 whatever the
        // first column is. A width of -1 marks a hidden column, which starts unchecked.
        frmTableView->AddColumn(text, col, grid->GetColWidth(col) != -1);
    }
    // Cancelling leaves both the grid and the remembered choice untouched.
    if (frmTableView->exec() != QDialog::Accepted) return;
    frmTableView->ApplyToGrid(*grid);
    for (int item = 0; item < frmTableView->clbColumns->count(); ++item)
        visible[std::size_t(frmTableView->ColumnOf(item))] = frmTableView->IsChecked(item);
}
