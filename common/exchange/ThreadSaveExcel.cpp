#include "common/exchange/ThreadSaveExcel.h"

#include "common/core/DateFormat.h"
#include "common/core/FileWriteError.h"
#include "common/core/FloatFormat.h"
#include "common/core/ReadAhead.h"
#include "common/db/DataSet.h"
#include "common/db/DatabaseFile.h"
#include "common/db/Platform.h"
#include "common/excel/ExcelError.h"
#include "common/excel/ExportTemporary.h"
#include "common/exchange/GridSheet.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <optional>

namespace {

constexpr int kProgressEvery = 256;
// Rows read ahead of the writer at a time.
constexpr std::size_t kRowsAhead = 256;
constexpr std::size_t kBatchesAhead = 4;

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

QString ExcelOverwriteMessage(const QString& path) {
    return QStringLiteral("Ошибка при перезаписи файла \"%1\". Возможно он открыт в приложении Excel.")
        .arg(QDir::toNativeSeparators(path));
}

TSaveExcelData::TSaveExcelData(Pass pass, QObject* owner) : Worker(pass, owner) {}

void TSaveExcelData::Execute() {
    // A temporary name beside the file, put in its place once the workbook is complete.
    excel::ExportTemporary temporary(FileName);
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
    // One step puts the new workbook in place of the old: a failure leaves the old one whole.
    if (!db::ReplaceFile(temporary.fileName(), FileName)) throw excel::ExcelError(ExcelOverwriteMessage(FileName));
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
            } else if (column.What == GridRowSource::Column::Shows::Values) {
                if (record < int(column.ValueTexts.size())) text = column.ValueTexts[size_t(record)];
            } else if (column.What == GridRowSource::Column::Shows::RowNumber) {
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
