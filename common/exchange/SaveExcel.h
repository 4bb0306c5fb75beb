#pragma once

#include "common/core/FileNames.h"
#include "common/core/ThreadStarter.h"
#include "common/excel/ExcelSheet.h"
#include "common/grid/VantGridLayout.h"
#include "common/ui/Worker.h"

#include <QString>

#include <memory>
#include <vector>

class TVantDBGrid;
class TSaveExcelData;
struct GridSheet;
namespace db {
class TDataSet;
class TField;
}

// A tab's page setup of its exported sheet, called in the worker's thread before the sheet is
// written: it may set the sheet's frozen panes and page setup; it must not touch the grid, its
// dataset or any widget.
using SetupSheetProc = void (*)(int Columns, int TotalRows, const TSaveExcelData& worker, excel::SheetLayout& sheet);

// What the table tabs call. `name` is the proposed file name without extension (built from the
// tab's caption and filter, passed through CleanFileName); `folder` is empty to ask for the file,
// or a folder with its trailing separator where a tab exports several tables into the folder
// chosen for the first (the file then takes the extension chosen last). A table of 60000 rows or
// more saved as .xls becomes numbered workbooks of 60000 rows ("Name 1.xls", "Name 2.xls", ...),
// as does a table that outgrows one .xlsx sheet. True when every part was written (or there was
// nothing to write); false when the user cancelled the file choice or the run, or a part failed
// (the failure has been shown).
bool ExportGridToExcel(const QString& name, TVantDBGrid* grid, const QString& folder, SetupSheetProc setup);

// One workbook of ExportGridToExcel: asks for the file when `folder` is empty (then sets `name`,
// `folder` and the extension from the choice) and writes the rows of the grid's dataset from
// record `startRecNo` (from 1) on, as many as fit; `startRecNo` comes back as the first record
// not written. `part` is the part number, -1 for none (an .xlsx table that fits one sheet never
// takes one). False when the choice was cancelled, the file cannot be replaced, or the run was
// cancelled or failed.
bool StartExcelExport(QString& name, int part, TVantDBGrid* grid, SetupSheetProc setup, QString& folder,
                      int& startRecNo);

// The lower-case extension of the last chosen file, ".xlsx" or ".xls".
QString LastExcelExportExt();
// The folder of the last chosen file, with its trailing separator (empty before the first
// choice): a tab that exports several tables passes it for the tables after the first.
QString LastExcelExportFolder();

// --- shared by the entries of both programs -------------------------------------------------

// Asks for the workbook to write, proposing `name` in the folder chosen last. On a choice sets
// `folder` (with its trailing separator) and `name` (without extension) and returns the chosen
// path; the empty text when the user cancelled.
QString ChooseExcelFile(QString& name, QString& folder, const QString& filter, const QString& defaultExt);

// False (with the overwrite message shown) when an existing file at `path` cannot be replaced.
bool CanReplaceExcelFile(const QString& path);

// Writes one workbook (its format from the extension of `path`) of at most `maxRows` data rows
// of the grid's dataset from record `startRecNo` on, under the progress dialog; `startRecNo`
// comes back as the first record not written. True when the workbook was written; false when
// the run was cancelled or failed (the failure has been shown).
bool RunGridWorkbook(const QString& path, TVantDBGrid& grid, SetupSheetProc setup, int& startRecNo, int maxRows);

// How the rows of one workbook are read in the worker: a copy of the grid's dataset definition,
// opened on the worker's own connection, and what each sheet column shows of a record.
struct GridRowSource {
    struct Column {
        QString FieldName; // bound field; "" for the other kinds
        int Kind = 8;      // VantKind
        std::vector<QString> ValueTexts; // a value-source column's texts, one per record
    };
    std::shared_ptr<db::TDataSet> DataSet; // not opened; lives in the worker's thread once started
    std::vector<std::shared_ptr<db::TDataSet>> Lookups; // copies the lookup fields read
    std::vector<Column> Columns; // one per sheet column
};

// The worker of one workbook (made with NewWorker<TSaveExcelData>): reads the rows from its own
// connection, writes header, rows and footer under a temporary name and renames the file into
// place only when it is complete. A cancel or a failure leaves the old file as it was.
class TSaveExcelData : public Worker {
    Q_OBJECT
public:
    explicit TSaveExcelData(Pass pass, QObject* owner = nullptr);

    // Set before the start (GUI thread).
    QString FileName;
    excel::FileFormat Format = excel::FileFormat::Xlsx;
    TVantGridLayout Grid;
    int CharWidth = 1;
    int StartRecNo = 1; // in: the first record of this workbook; out: the first one not written
    int MaxRows = 0;    // data rows of one workbook at most
    SetupSheetProc SetupSheet = nullptr;
    GridRowSource Source;

    // What the run did (read after its end).
    int Columns = 0;
    int TotalRows = 0;
    bool Written = false;

    // Starts the thread that reads the rows ahead of the writer; tests replace it to see it fail.
    static inline ThreadStarter RowsThreadStarter;

protected:
    void Execute() override;

private:
    void WriteWorkbook(const QString& path);
    // The cells of a data row: what each sheet column shows of the record (from 0).
    void FillRow(const GridSheet& sheet, const std::vector<db::TField*>& fields, int record,
                 std::vector<excel::Cell>& cells) const;
};

// The part of a copy of the grid's dataset and of its columns that the worker reads.
GridRowSource MakeGridRowSource(TVantDBGrid& grid, const std::vector<int>& gridColumns);
