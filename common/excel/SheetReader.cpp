#include "common/excel/SheetReader.h"

#include "common/excel/XlsSheetReader.h"
#include "common/excel/XlsxSheetReader.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace excel {

namespace {

enum class Container { Zip, Compound, Other };

Container Sniff(QFile& file) {
    const QByteArray head = file.peek(8);
    if (head.startsWith("PK\x03\x04")) return Container::Zip;
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) return Container::Compound;
    return Container::Other;
}

} // namespace

std::unique_ptr<SheetReader> SheetReader::Open(const QString& path, SheetSizing sizing) {
    const QFileInfo info(path);
    // The office suite's owner file beside an open workbook: a few bytes naming who holds it.
    if (info.fileName().startsWith(QLatin1String("~$")))
        throw ReadError(QStringLiteral("Файл является файлом блокировки открытой книги, а не книгой Excel"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReadError::CannotOpen(file.errorString());
    switch (Sniff(file)) {
    case Container::Zip:
        return std::make_unique<XlsxSheetReader>(path, sizing);
    case Container::Compound:
        return std::make_unique<XlsSheetReader>(path);
    case Container::Other:
        break;
    }
    throw ReadError::NotWorkbook();
}

SheetHead ReadSheetHead(const QString& path, int maxRows, const std::function<bool()>& cancelled) {
    // An .xls is sized in memory; an .xlsx that declares no size would be inflated whole to size it.
    const auto reader = SheetReader::Open(path, SheetSizing::DeclaredOnly);
    const bool declared = reader->RowCount() >= 0;
    SheetHead head;
    head.rowCount = declared ? std::min(reader->RowCount(), maxRows) : maxRows;
    head.columnCount = std::max(reader->ColumnCount(), 0);
    bool more = false; // a row below the head was met
    SheetRow row;
    while (!cancelled() && reader->NextRow(row)) {
        if (row.index >= head.rowCount) {
            more = true;
            break;
        }
        head.columnCount = std::max(head.columnCount, int(row.cells.size()));
        head.rows.push_back(std::move(row));
    }
    if (!declared && !more) head.rowCount = head.rows.empty() ? 0 : head.rows.back().index + 1;
    return head;
}

} // namespace excel
