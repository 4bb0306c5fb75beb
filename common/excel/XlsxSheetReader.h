#pragma once

#include "common/excel/SheetReader.h"
#include "common/excel/ZipPart.h"

#include <memory>

namespace excel {

class SheetXmlParser;
struct XlsxWorkbook;

// Sheet 1 of an .xlsx package, streamed: the workbook's shared strings and number formats are read
// when it opens, then the sheet's XML is parsed one row at a time.
class XlsxSheetReader final : public SheetReader {
public:
    explicit XlsxSheetReader(const QString& path, SheetSizing sizing = SheetSizing::Count);
    ~XlsxSheetReader() override;

    int RowCount() const override { return m_rows; }
    int ColumnCount() const override { return m_columns; }
    bool NextRow(SheetRow& row) override;

private:
    void openSheetStream();

    ZipPackage m_package;
    std::unique_ptr<XlsxWorkbook> m_workbook;
    std::unique_ptr<ZipPartStream> m_stream;
    std::unique_ptr<SheetXmlParser> m_parser;
    int m_rows = 0;
    int m_columns = 0;
};

} // namespace excel
