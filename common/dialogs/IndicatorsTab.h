#pragma once

#include "common/dialogs/TabForm.h"

#include <QString>
#include <QVariantList>

#include <functional>

class QToolBar;
class QToolButton;

namespace db {
class Connection;
class TDataSet;
} // namespace db

// What the indicators tabs ("Показатели") of both programs share: the specific cost indicators
// of the table Dictionary, only shown in a read-only grid "DBDictionary", with three commands:
// load them from Excel, delete them all, export them as the cost dictionary. The program's tab
// says which rows it shows, builds its columns and header and runs its own import and export.
class TIndicatorsTab : public TTabForm {
    Q_OBJECT
public:
    explicit TIndicatorsTab(QWidget* parent = nullptr) : TTabForm(parent) {}

    QToolButton* tbLoadExcel = nullptr; // "Загрузить данные из Excel"
    QToolButton* tbDelete = nullptr;    // "Удалить все данные"
    QToolButton* tbSaveXML = nullptr;   // "Выгрузить данные в XML"
    TVantDBGrid* Grid = nullptr;        // "DBDictionary", created by the first LoadTable

    TVantDBGrid* DataGrid() const override { return Grid; }

    // Reopens the rows shown and builds the grid (created on first use). Nothing happens while no
    // database is connected.
    void LoadTable() override;
    // Reopens the rows shown, back on the row it was on when keepPosition is set. A database error
    // is shown.
    void ReloadData(bool keepPosition);

    virtual void tbLoadExcelClick() = 0;
    // Deletes every row shown after the question "Вы действительно хотите удалить все
    // показатели?", then reloads; a refused or failed delete leaves the rows (the failure shown).
    // Nothing for a user who may not write.
    void tbDeleteClick(QObject* sender) override;
    virtual void tbSaveXMLClick() = 0;

protected:
    // The program's connection and its dataset of the indicators; none while there is no data
    // module.
    virtual db::Connection* Connection() const = 0;
    virtual db::TDataSet* Indicators() const = 0;
    // The condition on Dictionary of the rows the tab shows (and deletes), with its values; empty
    // for every row.
    virtual QString ShownRows(QVariantList& params) = 0;
    // The tab's columns and header over SetUpIndicatorGrid and BindIndicatorGrid.
    virtual void SetUpColumns() = 0;

    bool Connected() const;
    bool MayWrite() const;

    // The three commands on the tab's tool bar, each calling its click handler; a separator
    // before the export when asked.
    void AddIndicatorButtons(QToolBar* bar, bool separateExport);
    // Load for a user who may write while the indicators are open, delete for such a user when
    // there are rows, export when there are rows and the program can write the dictionary.
    void UpdateIndicatorButtons(const db::TDataSet* ds, bool exportable);

    // Creates the grid on first use and gives it the frame both tabs build on: columnCount
    // columns, the running number in column 0, headerRows header rows with the titles and sort
    // mark in titleRow, read-only.
    void SetUpIndicatorGrid(int columnCount, int headerRows, int titleRow);
    // Binds the grid to ds, sizes the shown columns by their widths in characters (the others
    // are hidden), numbers them in the header's last row and goes to the first data row.
    void BindIndicatorGrid(db::TDataSet* ds, const std::function<bool(int column)>& shown);
};
