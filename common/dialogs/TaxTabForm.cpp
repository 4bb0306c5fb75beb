/*
 * Switches a tax tab's grid between a narrow view of the name columns and a browse view of the
 * chosen ones, and keeps the footer in step with the mode. The remembered choice is filled by the
 * grid's building, changed by the chooser and read whenever the columns are shown again. Methods
 * that touch the grid do nothing until it has been built.
 */
#include "common/dialogs/TaxTabForm.h"

#include "common/db/DataSet.h"
#include "common/dialogs/formGraph.h"
#include "common/grid/VantDBGrid.h"

#include <QToolButton>

TTaxTabForm::TTaxTabForm(const TaxGridLayout& layout, int firstChosenColumn, QWidget* parent)
    : TTabForm(parent), m_layout(layout), m_firstChosenColumn(firstChosenColumn) {
    // The array has no initial values of its own; BuildGrid later overwrites the entries of the
    // real columns.
    m_shownColumns.fill(true);
}

bool TTaxTabForm::IsEditMode() const {
    return tbEdit->isChecked();
}

void TTaxTabForm::BuildGrid() {
    Grid = BuildTaxGrid(this, m_layout, DataSet(), m_shownColumns);
}

void TTaxTabForm::ShowTaxColumns() {
    if (!Grid) return;
    const bool narrow = NarrowLayout();
    for (int col = 1; col < Grid->GetColCount(); ++col) {
        // The narrow view ignores the choice without changing it, so it comes back with browse
        // mode.
        const bool chosen = col < m_firstChosenColumn || m_shownColumns[std::size_t(col)];
        Grid->Column(col).Field.SetVisible(narrow ? col <= m_layout.nameColumns : chosen);
    }
    Grid->Footer.Cell(0, 0)->Text = narrow ? QString() : QStringLiteral("Итого");
    Grid->Refresh();
}

void TTaxTabForm::ClearTotals() {
    if (!Grid || Grid->Footer.RowCount < 1) return;
    // Starts past the name columns, whose footer cells are merged under the label.
    for (int col = m_layout.nameColumns + 1; col < Grid->GetColCount(); ++col)
        Grid->Footer.Cell(col, 0)->Text.clear();
    Grid->Refresh();
}

void TTaxTabForm::ShowModeTotals() {
    if (IsEditMode())
        ClearTotals();
    else
        UpdateTotals();
}

void TTaxTabForm::ChooseTaxColumns() {
    if (!connected() || !Grid) return;
    const int last = IsEditMode() ? m_layout.nameColumns : Grid->GetColCount() - 1;
    ChooseTaxGridColumns(Grid, m_layout, m_firstChosenColumn, last, m_shownColumns);
}

void TTaxTabForm::tbGraphClick() {
    if (!connected() || !frmGraph) return;
    frmGraph->DataSet = DataSet();
    frmGraph->exec();
}
