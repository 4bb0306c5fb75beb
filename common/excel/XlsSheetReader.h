#pragma once

#include "common/excel/CompoundFileReader.h"
#include "common/excel/SharedStrings.h"
#include "common/excel/SheetReader.h"

#include <memory>
#include <utility>

namespace excel {

class Biff8RecordReader;

// Sheet 1 of an .xls (BIFF8 in a compound file): the workbook's globals (shared strings, formats,
// date system) are read when it opens, then the sheet's cell records one row at a time.
class XlsSheetReader final : public SheetReader {
public:
    explicit XlsSheetReader(const QString& path);
    ~XlsSheetReader() override;

    int RowCount() const override { return m_rows; }
    int ColumnCount() const override { return m_columns; }
    bool NextRow(SheetRow& row) override;

private:
    struct PlacedCell {
        int row = 0;
        int column = 0;
        SheetCell cell;
    };

    void readGlobals();
    void readSharedStrings();
    void findSize();
    void rewind();
    // The cells of the next cell record of the sheet (several for MULRK and MULBLANK); false at
    // the sheet's end.
    bool nextCells(std::vector<PlacedCell>& cells);
    SheetCell numberCell(double value, std::uint16_t style) const;

    cfb::CompoundFileReader m_file;
    std::unique_ptr<cfb::StreamReader> m_stream;
    std::unique_ptr<Biff8RecordReader> m_records;
    SharedStrings m_strings;
    std::vector<bool> m_dateStyles;
    bool m_system1904 = false;
    std::uint64_t m_sheetStart = 0;  // the first record after the sheet's BOF
    int m_rows = 0;
    int m_columns = 0;
    int m_lastRow = -1;
    int m_nested = 0; // depth inside a substream embedded in the sheet (a chart's)
    bool m_atEnd = false;
    std::vector<PlacedCell> m_pending; // cells read ahead that begin the next row
    std::pair<int, int> m_awaitedString{-1, -1}; // a formula whose text result follows
};

} // namespace excel
