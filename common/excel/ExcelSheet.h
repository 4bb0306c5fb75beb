#pragma once

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

// One worksheet as the workbook writers take it: the layout known before the first row (styles,
// widths, heights, merged ranges, filter, frozen panes, page setup) and then the cells, row after
// row. Rows and columns are counted from 0. Nothing here knows the grid or the database.
namespace excel {

enum class HAlign { General, Left, Center, Right };

// How a cell looks. Cells refer to a style by its index in SheetLayout::Styles.
struct CellStyle {
    QString NumberFormat; // an Excel code ("0.00;-0.00;#"), "@" for text, "" for general
    HAlign Horizontal = HAlign::General;
    bool VCenter = false;
    bool Wrap = false;
    bool Vertical = false; // text turned 90 degrees
    bool Bold = false;
    bool Border = false; // thin automatic lines on every edge
    bool operator==(const CellStyle&) const = default;
};

struct Range {
    int FirstRow = 0;
    int FirstCol = 0;
    int LastRow = 0;
    int LastCol = 0;
    bool operator==(const Range&) const = default;
};

struct PageSetup {
    bool Landscape = false;
    // Pages wide and tall the print is fitted to; 0 and 0 print at 100 %.
    int FitWide = 0;
    int FitTall = 0;
    int FreezeRows = 0; // rows and columns kept in view above and left of the scrolled area
    int FreezeCols = 0;
    int TitleFirstRow = -1; // rows and columns repeated on every printed page, -1 for none
    int TitleLastRow = -1;
    int TitleFirstCol = -1;
    int TitleLastCol = -1;
    QString Header; // page header codes: "&L&F&RСтраница &P"
};

struct SheetLayout {
    QString Name = QStringLiteral("Лист1");
    int RowCount = 0;
    int ColCount = 0;
    std::vector<CellStyle> Styles;
    std::vector<double> ColumnWidths; // characters of "0", one per column
    std::map<int, double> RowHeights; // points, rows that have their own
    double DefaultRowHeight = 0;      // points, every other row; 0: the application's

    // The height a row is written with; none for the application's.
    std::optional<double> RowHeight(int row) const;
    std::vector<Range> Merges;
    bool HasAutoFilter = false;
    Range AutoFilter; // the row with the filter buttons
    PageSetup Page;

    // The style's index, added when new.
    int StyleIndex(const CellStyle& style);
};

struct Cell {
    enum class Kind { Empty, Number, Text };
    Kind Type = Kind::Empty;
    double Number = 0;
    QString Text;
    int Style = -1; // -1: none (an empty cell without a style is not written)

    void SetEmpty(int style) {
        Type = Kind::Empty;
        Style = style;
    }
    void SetNumber(double value, int style) {
        Type = Kind::Number;
        Number = value;
        Style = style;
    }
    void SetText(const QString& text, int style) {
        Type = text.isEmpty() ? Kind::Empty : Kind::Text;
        Text = text;
        Style = style;
    }
};

// Writes one workbook of one sheet to a file. Rows go in one after the other, in increasing
// order; Finish completes the file. A writer that is destroyed unfinished leaves its file
// incomplete: the caller writes under a temporary name. Failures throw ExcelError.
class SheetWriter {
public:
    virtual ~SheetWriter() = default;
    virtual void WriteRow(int row, const std::vector<Cell>& cells) = 0;
    virtual void Finish() = 0;
};

enum class FileFormat { Xlsx, Xls };

// Largest sheet of each format, in rows.
inline constexpr int kXlsxMaxRows = 1048576;
inline constexpr int kXlsMaxRows = 65536;

std::unique_ptr<SheetWriter> OpenSheetWriter(FileFormat format, const QString& path, const SheetLayout& layout);

} // namespace excel
