#pragma once

#include "common/excel/ExcelSheet.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QTemporaryFile;

namespace excel {

// A 97-2003 .xls workbook (BIFF8 records in a compound file) of one sheet. The workbook stream
// grows in a temporary file as the rows come and is put into its container by Finish. A sheet of
// this format holds at most 65536 rows and 256 columns.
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

    const SheetLayout m_layout;
    const QString m_path;
    std::unique_ptr<QTemporaryFile> m_stream;
    QByteArray m_buffer;
};

} // namespace excel
