/*
 * Shows rows of the Dictionary table in a grid and offers import, deletion and export for them.
 * LoadTable queries the rows through ReloadData and then lets the derived tab shape its columns,
 * which is where SetUpIndicatorGrid and BindIndicatorGrid come in, in that order. The same
 * ShownRows condition feeds both the SELECT and the DELETE, so a deletion covers the rows the
 * query lists.
 */
#include "common/dialogs/IndicatorsTab.h"

#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/dialogs/DatabaseSession.h"
#include "common/grid/DataGridSetup.h"
#include "common/grid/GridEditing.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/ErrorMessage.h"
#include "common/ui/ToolBarButtons.h"

#include <QLayout>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

void TIndicatorsTab::AddIndicatorButtons(QToolBar* bar, bool separateExport) {
    tbLoadExcel = AddToolBarButton(bar, "tbLoadExcel", "Загрузить данные из Excel", QStyle::SP_ArrowDown);
    tbDelete = AddToolBarButton(bar, "tbDelete", "Удалить все данные", QStyle::SP_TrashIcon);
    if (separateExport) bar->addSeparator();
    tbSaveXML = AddToolBarButton(bar, "tbSaveXML", "Выгрузить данные в XML", QStyle::SP_DialogSaveButton);
    connect(tbLoadExcel, &QToolButton::clicked, this, [this] { tbLoadExcelClick(); });
    connect(tbDelete, &QToolButton::clicked, this, [this] { tbDeleteClick(tbDelete); });
    connect(tbSaveXML, &QToolButton::clicked, this, [this] { tbSaveXMLClick(); });
}

void TIndicatorsTab::UpdateIndicatorButtons(const db::TDataSet* ds, bool exportable) {
    const bool open = ds && ds->active() && Grid;
    // Grid is null until SetUpIndicatorGrid has created it, so the three buttons stay disabled
    // before that even if the dataset is open.
    const bool rows = open && ds->recordCount() > 0;
    // Loading and deleting write the database: not for a restricted user, nor in a read-only file.
    tbLoadExcel->setEnabled(open && MayWrite());
    tbDelete->setEnabled(rows && MayWrite());
    tbSaveXML->setEnabled(rows && exportable);
}

bool TIndicatorsTab::Connected() const {
    const db::Connection* connection = Connection();
    return connection && connection->isOpen() && Indicators();
}

bool TIndicatorsTab::MayWrite() const {
    return !RestrictedMode();
}

namespace {

// The condition is appended after a space and nothing else, so a non-empty one must bring its own
// WHERE.
QString OnShownRows(const QString& statement, const QString& condition) {
    return condition.isEmpty() ? statement : statement + u' ' + condition;
}

} // namespace

void TIndicatorsTab::LoadTable() {
    if (!Connected()) return;
    // ReloadData reports an error itself and returns nothing, so the columns are set up whether or
    // not the query succeeded.
    ReloadData(false);
    SetUpColumns();
}

void TIndicatorsTab::ReloadData(bool keepPosition) {
    if (!Connected()) return;
    db::TDataSet* ds = Indicators();
    QVariantList params;
    const QString sql = OnShownRows(QStringLiteral(" SELECT * FROM Dictionary"), ShownRows(params));
    // The key has to be read before close(), while there is still a current row; it stays null
    // when the position is not wanted or the dataset is closed.
    const QVariant id = ds->active() && keepPosition ? ds->currentKey() : QVariant();
    if (!RunShowingError([&] {
            ds->close();
            ds->setCommandText(sql, params);
            ds->open();
        }))
        return;
    if (!id.isNull()) ds->locateKey(id.toLongLong());
}

void TIndicatorsTab::tbDeleteClick(QObject*) {
    // Checked again here, since the button's enabled state is only as fresh as the last
    // UpdateIndicatorButtons call.
    if (!Connected() || !MayWrite()) return;
    if (AppMessageBox(QStringLiteral("Вы действительно хотите удалить все показатели?"), AppMsg::Question) ==
        AppMsg::No)
        return;
    QVariantList params;
    // ShownRows fills params while the text is composed, so the values match the placeholders of
    // this statement.
    const QString sql = OnShownRows(QStringLiteral("DELETE FROM Dictionary"), ShownRows(params));
    if (!RunShowingError([&] { Connection()->execute(sql, params); })) return;
    ReloadData(false);
}

void TIndicatorsTab::SetUpIndicatorGrid(int columnCount, int headerRows, int titleRow) {
    if (!Grid)
        Grid = CreateDataGrid(this, QStringLiteral("DBDictionary"), columnCount, headerRows, titleRow);
    else
        ShapeDataGrid(Grid, columnCount, headerRows, titleRow);
    // The indicators are only shown: no cell editor.
    Grid->SetOptions(Grid->OptionsCopy & ~TGridOptions(goAlwaysShowEditor));

    TVantField& number = Grid->Column(0).Field;
    number.SetKind(VantKind::RowNumber);
    number.SetTitle(QStringLiteral("№ п/п"));
    number.SetDisplayWidth(8);
    number.SetDisplayFormat(QStringLiteral("0"));
    number.SetAlignment(2);
}

void TIndicatorsTab::BindIndicatorGrid(db::TDataSet* ds, const std::function<bool(int column)>& shown) {
    Grid->SetDataSource(ds);
    // A display width of 8 with a CharWidth of 7 pixels gives 56 pixels; -1 hides the column.
    for (int col = 0; col < Grid->GetColCount(); ++col)
        Grid->SetColWidth(col,
                          shown(col) ? Grid->CharWidth() * Grid->Column(col).Field.GetDisplayWidth() : -1);
    // Row indexes start at 0: with 3 header rows the column numbers go into row 2, and row 3 is
    // the first data row.
    const int headerRows = Grid->GetFixedRows();
    NumberGridColumns(Grid, headerRows - 1);
    Grid->SetRow(headerRows);
}
