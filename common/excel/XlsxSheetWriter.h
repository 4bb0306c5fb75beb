#pragma once

#include "common/excel/ExcelSheet.h"

#include <QByteArray>

#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace excel {

// An .xlsx workbook written by libxlsxwriter in its constant-memory mode: each row goes to a
// temporary file as soon as the next begins, so a sheet of a million rows costs no more memory
// than one row.
class XlsxSheetWriter final : public SheetWriter {
public:
    XlsxSheetWriter(const QString& path, const SheetLayout& layout);
    ~XlsxSheetWriter() override;

    void WriteRow(int row, const std::vector<Cell>& cells) override;
    void Finish() override;

private:
    void check(int error, const char* what) const;
    void setUpSheet();

    const SheetLayout m_layout;
    QByteArray m_path;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    std::vector<lxw_format*> m_formats;
    // Merged ranges by their last row: constant-memory mode takes a range only while its last
    // row is the row being written, after the cells above it.
    std::multimap<int, Range> m_mergesByLastRow;
    QByteArray m_text;
};

} // namespace excel
