#pragma once

#include "common/excel/ExcelSheet.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

namespace excel {

class ExportTemporary;

// A 97-2003 .xls workbook (BIFF8 records in a compound file) of one sheet. The workbook stream
// grows in a temporary file beside the workbook as the rows come and is put into its container by
// Finish: it takes room where the workbook goes, and a volume without room for it is told as the
// workbook's (a FileWriteError naming the path given). A sheet of this format holds at most 65536
// rows and 256 columns.
class XlsSheetWriter final : public SheetWriter {
public:
    XlsSheetWriter(const QString& path, const SheetLayout& layout);
    ~XlsSheetWriter() override;

    void WriteRow(int row, const std::vector<Cell>& cells) override;
    void Finish() override;

private:
    QByteArray globals(qint64 sheetOffset) const;
    QByteArray sheetHead() const;
    QByteArray sheetTail() const;
    void flush();

    // The stream's failure, told of the workbook.
    [[noreturn]] void streamFailed() const;

    const SheetLayout m_layout;
    const QString m_path;
    std::unique_ptr<ExportTemporary> m_streamFile; // named, marked in use and removed by it
    QFile m_stream;
    QByteArray m_buffer;
};

} // namespace excel
