#pragma once

#include "common/core/ThreadStarter.h"
#include "common/excel/ExcelSheet.h"
#include "common/grid/VantGridLayout.h"
#include "common/ui/Worker.h"

#include <QString>

#include <memory>
#include <vector>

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

// How the rows of one workbook are read in the worker: a copy of the grid's dataset definition,
// opened on the worker's own connection, and what each sheet column shows of a record. Taken from
// the grid in the GUI thread before the start (MakeGridRowSource, SaveExcel.h).
struct GridRowSource {
    struct Column {
        enum class Shows {
            Field,     // the text or value of the bound field FieldName
            Values,    // ValueTexts, one per record
            RowNumber, // the record's number, from 1
            Nothing,
        };
        Shows What = Shows::Nothing;
        QString FieldName;
        std::vector<QString> ValueTexts;
    };
    std::shared_ptr<db::TDataSet> DataSet; // not opened; lives in the worker's thread once started
    std::vector<std::shared_ptr<db::TDataSet>> Lookups; // copies the lookup fields read
    std::vector<Column> Columns; // one per sheet column
};

// The message of a workbook that cannot be replaced (open in another program, say).
QString ExcelOverwriteMessage(const QString& path);

// The worker of one workbook (made with NewWorker<TSaveExcelData>): reads the rows from its own
// connection, writes header, rows and footer under a temporary name beside the workbook and puts
// the file in place of the old one in one step only when it is complete. A cancel or a failure,
// the last step's included, leaves the old file as it was.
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
