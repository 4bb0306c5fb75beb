#include "common/exchange/SaveExcel.h"

#include "common/core/DateFormat.h"
#include "common/core/FileWriteError.h"
#include "common/core/FloatFormat.h"
#include "common/core/ReadAhead.h"
#include "common/db/DataSet.h"
#include "common/db/DatabaseFile.h"
#include "common/excel/ExcelError.h"
#include "common/exchange/ExportTemporary.h"
#include "common/exchange/GridSheet.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/FileChooser.h"
#include "common/ui/formProgress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>

#include <algorithm>

namespace {

// Data rows of one .xls workbook of the land program's tables.
constexpr int kXlsPartRows = 60000;
constexpr int kProgressEvery = 256;
// Rows read ahead of the writer at a time.
constexpr std::size_t kRowsAhead = 256;
constexpr std::size_t kBatchesAhead = 4;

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

QString OverwriteMessage(const QString& path) {
    return QStringLiteral("Ошибка при перезаписи файла \"%1\". Возможно он открыт в приложении Excel.")
        .arg(QDir::toNativeSeparators(path));
}

// The day a date column shows for a stored value, as a sheet's day number; none for a day before
// 01.03.1900, which the 1900 date system of the sheets counts differently, or beyond what a date
// picture shows: such a value stays the text the grid shows.
std::optional<double> SheetDay(double days) {
    constexpr double kFirstSheetDay = 61; // 01.03.1900
    const QDate day = DateFromDays(days);
    if (!day.isValid()) return std::nullopt;
    const double shown = DaysFromDate(day);
    if (shown < kFirstSheetDay) return std::nullopt;
    return shown;
}

// The text a column shows an editor for the record in context, as the grid gives it.
QString FieldText(const db::TField& field) {
    if (field.fieldKind() == db::FieldKind::Data && !field.hasOnGetText() && field.isNull()) return QString();
    return field.text();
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
    AppMessageBox(OverwriteMessage(path), AppMsg::Error);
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
        column.Kind = f.GetKind();
        if (f.DataField) {
            column.FieldName = f.DataField->fieldName();
        } else if (column.Kind == VantKind::ValueSource) {
            column.ValueTexts.reserve(size_t(records));
            for (int r = 0; r < records; ++r)
                column.ValueTexts.push_back(f.GetValueSourceText(r));
        }
        source.Columns.push_back(std::move(column));
    }
    return source;
}

// ---------------------------------------------------------------------------------------------
// the worker

TSaveExcelData::TSaveExcelData(Pass pass, QObject* owner) : Worker(pass, owner) {}

void TSaveExcelData::Execute() {
    // A temporary name beside the file, renamed into place once the workbook is complete.
    ExportTemporary temporary(FileName);
    try {
        WriteWorkbook(temporary.fileName());
    } catch (const FileWriteError& e) {
        // The workbook the user chose is what could not be written, whatever its name meanwhile.
        if (e.path() == temporary.fileName()) throw e.named(FileName);
        throw;
    }
    if (!Written) return;
    Written = false;
    // The temporary file is private to its owner; the workbook takes the permissions of the file it
    // replaces, or those of a new file.
    if (!db::CopyPermissions(FileName, temporary.fileName()))
        QFile::setPermissions(temporary.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                        QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (QFile::exists(FileName) && !QFile::remove(FileName)) throw excel::ExcelError(OverwriteMessage(FileName));
    if (!QFile::rename(temporary.fileName(), FileName)) throw excel::ExcelError(OverwriteMessage(FileName));
    temporary.Kept();
    Written = true;
}

void TSaveExcelData::WriteWorkbook(const QString& path) {
    db::TDataSet& rows = *Source.DataSet;
    // The datasets' statements would keep the database file open past the worker's connection
    // (until the next export frees them): they close when the run ends, however it ends.
    const auto closeDataSets = qScopeGuard([&] {
        rows.close();
        for (const auto& lookup : Source.Lookups)
            lookup->close();
    });
    for (const auto& lookup : Source.Lookups) {
        lookup->setConnection(&Db());
        lookup->open();
    }
    rows.setConnection(&Db());
    rows.open();
    const int first = std::max(1, StartRecNo);
    const int count = std::clamp(rows.recordCount() - first + 1, 0, std::max(0, MaxRows));

    GridSheet sheet = BuildGridSheet(Grid, CharWidth, count);
    Columns = sheet.Columns();
    TotalRows = sheet.TotalRows();
    if (SetupSheet) SetupSheet(Columns, TotalRows, *this, sheet.Layout);
    ReportRange(0, std::max(1, TotalRows));
    ReportLabel(QStringLiteral("Передача... Может потребоваться несколько минут."));

    // What each sheet column reads of a record.
    std::vector<db::TField*> fields;
    for (const GridRowSource::Column& column : Source.Columns)
        fields.push_back(column.FieldName.isEmpty() ? nullptr : rows.findField(column.FieldName));

    const std::unique_ptr<excel::SheetWriter> writer = excel::OpenSheetWriter(Format, path, sheet.Layout);
    int row = 0;
    for (const auto& cells : sheet.HeaderRows)
        writer->WriteRow(row++, cells);

    // The rows are read and turned into cells in a thread of their own while the writer writes the
    // rows before them; the dataset and the connection belong to that thread until it is stopped.
    int made = 0;
    ReadAhead<std::vector<excel::Cell>> dataRows(
        [&](std::vector<excel::Cell>& cells) {
            if (made == count) return false;
            cells.resize(size_t(Columns));
            FillRow(sheet, fields, first - 1 + made++, cells);
            return true;
        },
        kRowsAhead, kBatchesAhead, RowsThreadStarter);
    std::vector<excel::Cell> cells;
    for (int i = 0; dataRows.Next(cells); ++i) {
        if (Cancelled()) {
            StartRecNo = first + i;
            return;
        }
        writer->WriteRow(row++, cells);
        if (i % kProgressEvery == 0)
            ReportProgress(row, QStringLiteral("Выгружено: %1 %").arg(qint64(row) * 100 / std::max(1, TotalRows)));
    }
    for (const auto& footerCells : sheet.FooterRows)
        writer->WriteRow(row++, footerCells);
    ReportLabel(QStringLiteral("Завершение... Может потребоваться несколько минут."));
    writer->Finish();
    StartRecNo = first + count;
    Written = true;
    ReportProgress(TotalRows, QStringLiteral("Выгружено: 100 %"));
}

void TSaveExcelData::FillRow(const GridSheet& sheet, const std::vector<db::TField*>& fields, int record,
                             std::vector<excel::Cell>& cells) const {
    Source.DataSet->withRow(record, [&] {
        for (int k = 0; k < Columns; ++k) {
            excel::Cell& cell = cells[size_t(k)];
            const int style = sheet.DataStyles[size_t(k)];
            const SheetValues values = sheet.DataValues[size_t(k)];
            const GridRowSource::Column& column = Source.Columns[size_t(k)];
            const db::TField* field = fields[size_t(k)];
            QString text;
            if (field) {
                // A number or date column takes the values themselves where the field has them;
                // a cell the grid leaves empty (its display text is empty: no value, or a value
                // such as the 1E-6 that stands for none) stays empty.
                if (values != SheetValues::Text && !field->hasOnGetText() &&
                    (field->isNumeric() || field->dataType() == db::FieldType::DateTime)) {
                    const QVariant value = field->value();
                    if (value.isNull() || field->displayText().isEmpty()) cell.SetEmpty(style);
                    else if (values == SheetValues::Number) cell.SetNumber(value.toDouble(), style);
                    else if (const auto day = SheetDay(value.toDouble())) cell.SetNumber(*day, style);
                    else cell.SetText(FieldText(*field), style);
                    continue;
                }
                text = FieldText(*field);
            } else if (column.Kind == VantKind::ValueSource) {
                if (record < int(column.ValueTexts.size())) text = column.ValueTexts[size_t(record)];
            } else if (column.Kind == VantKind::RowNumber) {
                text = QString::number(record + 1);
            }
            std::optional<double> number;
            if (!text.isEmpty() && values == SheetValues::Number) number = ParseFloatText(text);
            else if (!text.isEmpty() && values == SheetValues::Date) {
                if (const auto days = ParseDateText(text)) number = SheetDay(*days);
            }
            if (number) cell.SetNumber(*number, style);
            else cell.SetText(text, style);
        }
    });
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
