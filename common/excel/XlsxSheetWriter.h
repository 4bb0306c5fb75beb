#pragma once

#include "common/excel/ExcelSheet.h"
#include "common/excel/ParallelDeflate.h"
#include "common/excel/SheetRowsXml.h"

#include <QByteArray>

#include <memory>
#include <string>
#include <vector>

namespace excel {

struct StoredPart;
struct PackageFile;

// An .xlsx workbook of one sheet. libxlsxwriter makes every part of the package but the sheet's
// rows: the styles, the workbook, the sheet's settings before and after its rows (panes, columns,
// filter, merged ranges, page setup). The rows themselves are written here straight into the
// sheet part as they come and deflated in blocks on several threads, so that a sheet of a million
// rows costs neither the memory of its rows nor the time of compressing them on one thread; the
// library's parts are copied into the package as the library compressed them.
class XlsxSheetWriter final : public SheetWriter {
public:
    XlsxSheetWriter(const QString& path, const SheetLayout& layout);
    ~XlsxSheetWriter() override;

    void WriteRow(int row, const std::vector<Cell>& cells) override;
    void Finish() override;

private:
    // Closes the package of a writer left unfinished (a cancel, a failure, a constructor that
    // throws); its file is the caller's, written under a temporary name.
    struct ZipCloser {
        void operator()(void* zip) const;
    };

    void writeToZip(const char* data, std::size_t size);

    const SheetLayout m_layout;
    std::unique_ptr<PackageFile> m_file;    // what the package is written to; outlives the package
    std::unique_ptr<void, ZipCloser> m_zip; // the package being written (minizip)
    std::vector<StoredPart> m_partsAfterSheet;
    std::string m_sheetEnd; // the sheet part after its rows
    std::unique_ptr<SheetRowsXml> m_rows;
    std::unique_ptr<ParallelDeflate> m_deflate;
    std::string m_block; // sheet text not yet handed to the deflate
};

} // namespace excel
