#include "common/exchange/SaveExcel.h"

#include "common/db/DataSet.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/FileChooser.h"
#include "common/ui/formProgress.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>

namespace {

// Data rows of one .xls workbook of the land program's tables.
constexpr int kXlsPartRows = 60000;

const QString kLandFilter = QStringLiteral("Файлы Excel 2007 (*.xlsx)|*.xlsx|Файлы Excel 97-2003 (*.xls)|*.xls");

// Kept between exports: the extension and the folder chosen last.
QString ExportExt = QStringLiteral(".xlsx");
QString LastFolder;
// The worker of the last workbook; freed before the next one is made.
std::unique_ptr<TSaveExcelData> ExportWorker;

excel::FileFormat FormatOf(const QString& path) {
    return QFileInfo(path).suffix().compare(QStringLiteral("xls"), Qt::CaseInsensitive) == 0 ? excel::FileFormat::Xls
                                                                                               : excel::FileFormat::Xlsx;
}

} // namespace

QString LastExcelExportExt() {
    return ExportExt;
}

QString LastExcelExportFolder() {
    return LastFolder.isEmpty() ? QString() : QDir::toNativeSeparators(LastFolder + u'/');
}

QString ChooseExcelFile(QString& name, QString& folder, const QString& filter, const QString& defaultExt) {
    const QString start = LastFolder.isEmpty() ? name : QDir(LastFolder).filePath(name);
    const QString chosen = ChooseSaveFile(QString(), start, filter, defaultExt);
    if (chosen.isEmpty()) return chosen;
    const QFileInfo file(chosen);
    LastFolder = file.absolutePath();
    folder = QDir::toNativeSeparators(LastFolder + u'/');
    name = file.completeBaseName();
    return chosen;
}

bool CanReplaceExcelFile(const QString& path) {
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (folder.isDir() && folder.isWritable() && (!file.exists() || (file.isFile() && file.isWritable()))) return true;
    AppMessageBox(ExcelOverwriteMessage(path), AppMsg::Error);
    return false;
}

GridRowSource MakeGridRowSource(TVantDBGrid& grid, const std::vector<int>& gridColumns) {
    GridRowSource source;
    db::TDataSet* shown = grid.GetDataSource();
    source.DataSet = std::make_shared<db::TDataSet>();
    source.DataSet->copyDefinition(*shown);
    // Lookup fields read copies of their lookup datasets, opened on the worker's connection too.
    for (int i = 0; i < source.DataSet->fieldCount(); ++i) {
        db::TField* field = source.DataSet->field(i);
        if (field->fieldKind() != db::FieldKind::Lookup || !field->lookupDataSet()) continue;
        auto lookup = std::make_shared<db::TDataSet>();
        lookup->copyDefinition(*field->lookupDataSet());
        field->setLookup(lookup.get(), field->keyFields(), field->lookupKeyFields(), field->lookupResultField());
        source.Lookups.push_back(std::move(lookup));
    }
    const int records = shown->recordCount();
    for (int c : gridColumns) {
        const TVantField& f = grid.Column(c).Field;
        GridRowSource::Column column;
        if (f.DataField) {
            column.What = GridRowSource::Column::Shows::Field;
            column.FieldName = f.DataField->fieldName();
        } else if (f.GetKind() == VantKind::ValueSource) {
            column.What = GridRowSource::Column::Shows::Values;
            column.ValueTexts.reserve(size_t(records));
            for (int r = 0; r < records; ++r)
                column.ValueTexts.push_back(f.GetValueSourceText(r));
        } else if (f.GetKind() == VantKind::RowNumber) {
            column.What = GridRowSource::Column::Shows::RowNumber;
        }
        source.Columns.push_back(std::move(column));
    }
    return source;
}

// ---------------------------------------------------------------------------------------------
// the entries

bool RunGridWorkbook(const QString& path, TVantDBGrid& grid, SetupSheetProc setup, int& startRecNo, int maxRows) {
    db::TDataSet* shown = grid.GetDataSource();
    if (!shown || !shown->connection()) return false;
    frmProgress->setWindowTitle(QStringLiteral("Выгрузка в файл: ") + QFileInfo(path).fileName());
    frmProgress->pb->setRange(1, 100);
    frmProgress->pb->setValue(1);
    frmProgress->Label->clear();

    ExportWorker.reset();
    ExportWorker.reset(NewWorker<TSaveExcelData>());
    TSaveExcelData& worker = *ExportWorker;
    worker.FileName = path;
    worker.Format = FormatOf(path);
    worker.Grid = grid.Layout();
    worker.CharWidth = std::max(1, QFontMetrics(grid.font()).horizontalAdvance(u'1'));
    worker.StartRecNo = startRecNo;
    worker.MaxRows = maxRows;
    worker.SetupSheet = setup;
    std::vector<int> gridColumns;
    for (int c = 0; c < int(worker.Grid.Columns.size()); ++c)
        if (worker.Grid.Columns[size_t(c)].Shown()) gridColumns.push_back(c);
    worker.Source = MakeGridRowSource(grid, gridColumns);
    worker.SetDatabasePath(shown->connection()->path());
    worker.SetProgressDialog(frmProgress);

    grid.Refresh();
    grid.SetFrozen(true);
    worker.start();
    frmProgress->exec();
    worker.wait();
    grid.SetFrozen(false);
    startRecNo = worker.StartRecNo;
    return worker.Written;
}

bool StartExcelExport(QString& name, int part, TVantDBGrid* grid, SetupSheetProc setup, QString& folder,
                      int& startRecNo) {
    if (!grid || !grid->GetDataSource()) return false;
    if (folder.isEmpty()) {
        const QString chosen = ChooseExcelFile(name, folder, kLandFilter, QStringLiteral("xlsx"));
        if (chosen.isEmpty()) return false;
        ExportExt = QFileInfo(chosen).suffix().compare(QStringLiteral("xls"), Qt::CaseInsensitive) == 0 ? QStringLiteral(".xls")
                                                                                              : QStringLiteral(".xlsx");
    }
    // One workbook takes what fits its sheet; a larger table goes into numbered workbooks.
    const int records = grid->GetDataSource()->recordCount();
    const TVantGridLayout layout = grid->Layout();
    const bool xls = ExportExt == u".xls";
    const int fixedRows = layout.Header.RowCount() + int(layout.Footer.Cells.size());
    const int capacity = xls ? kXlsPartRows : excel::kXlsxMaxRows - fixedRows;
    const bool numbered = part > 0 && (xls ? records >= capacity : records > capacity);
    const QString path = QDir::fromNativeSeparators(folder) + name +
                         (numbered ? u' ' + QString::number(part) : QString()) + ExportExt;
    if (!CanReplaceExcelFile(path)) return false;
    return RunGridWorkbook(path, *grid, setup, startRecNo, capacity);
}

bool ExportGridToExcel(const QString& name, TVantDBGrid* grid, const QString& folder, SetupSheetProc setup) {
    if (!grid || !grid->GetDataSource()) return true;
    QString partName = name;
    QString partFolder = folder;
    const int records = grid->GetDataSource()->recordCount();
    int start = 1;
    for (int part = 1; start <= records; ++part)
        if (!StartExcelExport(partName, part, grid, setup, partFolder, start)) return false;
    return true;
}
