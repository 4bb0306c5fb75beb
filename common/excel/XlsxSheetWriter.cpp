#include "common/excel/XlsxSheetWriter.h"

#include "common/excel/ExcelError.h"

#include <QFileInfo>

#include <xlsxwriter.h>

namespace excel {

namespace {

// Longest text of one cell.
constexpr int kMaxCellText = 32767;
// Above this many cells the package may outgrow the plain zip format.
constexpr qint64 kZip64Cells = 8'000'000;

uint8_t horizontal(HAlign align) {
    switch (align) {
    case HAlign::Left:
        return LXW_ALIGN_LEFT;
    case HAlign::Center:
        return LXW_ALIGN_CENTER;
    case HAlign::Right:
        return LXW_ALIGN_RIGHT;
    case HAlign::General:
        break;
    }
    return LXW_ALIGN_NONE;
}

} // namespace

XlsxSheetWriter::XlsxSheetWriter(const QString& path, const SheetLayout& layout)
    : m_layout(layout), m_path(QFileInfo(path).absoluteFilePath().toUtf8()) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = qint64(layout.RowCount) * layout.ColCount > kZip64Cells ? LXW_TRUE : LXW_FALSE;
    m_book = workbook_new_opt(m_path.constData(), &options);
    if (!m_book) throw ExcelError(QStringLiteral("Не удалось создать книгу Excel \"%1\"").arg(path));
    m_sheet = workbook_add_worksheet(m_book, m_layout.Name.toUtf8().constData());
    if (!m_sheet) throw ExcelError(QStringLiteral("Не удалось создать лист книги Excel"));
    for (const CellStyle& style : m_layout.Styles) {
        lxw_format* format = workbook_add_format(m_book);
        if (!style.NumberFormat.isEmpty()) format_set_num_format(format, style.NumberFormat.toUtf8().constData());
        if (style.Horizontal != HAlign::General) format_set_align(format, horizontal(style.Horizontal));
        if (style.VCenter) format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
        if (style.Wrap) format_set_text_wrap(format);
        if (style.Vertical) format_set_rotation(format, 90);
        if (style.Bold) format_set_bold(format);
        if (style.Border) format_set_border(format, LXW_BORDER_THIN);
        m_formats.push_back(format);
    }
    for (const Range& merge : m_layout.Merges)
        m_mergesByLastRow.emplace(merge.LastRow, merge);
    setUpSheet();
}

XlsxSheetWriter::~XlsxSheetWriter() {
    // An unfinished workbook (a cancel, a failure) is dropped without being packed; its file is
    // the caller's, written under a temporary name.
    if (m_book) lxw_workbook_free(m_book);
}

void XlsxSheetWriter::check(int error, const char* what) const {
    if (error != LXW_NO_ERROR)
        throw ExcelError(QStringLiteral("Ошибка записи книги Excel (%1): %2")
                             .arg(QString::fromLatin1(what), QString::fromUtf8(lxw_strerror(lxw_error(error)))));
}

void XlsxSheetWriter::setUpSheet() {
    for (int c = 0; c < int(m_layout.ColumnWidths.size()); ++c)
        check(worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), m_layout.ColumnWidths[size_t(c)], nullptr),
              "column");
    const PageSetup& page = m_layout.Page;
    if (page.FreezeRows > 0 || page.FreezeCols > 0)
        worksheet_freeze_panes(m_sheet, lxw_row_t(page.FreezeRows), lxw_col_t(page.FreezeCols));
    if (page.Landscape) worksheet_set_landscape(m_sheet);
    if (page.FitWide > 0 || page.FitTall > 0)
        worksheet_fit_to_pages(m_sheet, uint16_t(page.FitWide), uint16_t(page.FitTall));
    if (page.TitleFirstRow >= 0)
        check(worksheet_repeat_rows(m_sheet, lxw_row_t(page.TitleFirstRow), lxw_row_t(page.TitleLastRow)),
              "title rows");
    if (page.TitleFirstCol >= 0)
        check(worksheet_repeat_columns(m_sheet, lxw_col_t(page.TitleFirstCol), lxw_col_t(page.TitleLastCol)),
              "title columns");
    if (!page.Header.isEmpty()) check(worksheet_set_header(m_sheet, page.Header.toUtf8().constData()), "header");
    if (m_layout.HasAutoFilter) {
        const Range& f = m_layout.AutoFilter;
        check(worksheet_autofilter(m_sheet, lxw_row_t(f.FirstRow), lxw_col_t(f.FirstCol), lxw_row_t(f.LastRow),
                                   lxw_col_t(f.LastCol)),
              "filter");
    }
}

void XlsxSheetWriter::WriteRow(int row, const std::vector<Cell>& cells) {
    if (const auto height = m_layout.RowHeight(row))
        check(worksheet_set_row(m_sheet, lxw_row_t(row), *height, nullptr), "row");
    for (int c = 0; c < int(cells.size()); ++c) {
        const Cell& cell = cells[size_t(c)];
        lxw_format* format = cell.Style >= 0 ? m_formats[size_t(cell.Style)] : nullptr;
        switch (cell.Type) {
        case Cell::Kind::Number:
            check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(c), cell.Number, format), "number");
            break;
        case Cell::Kind::Text:
            m_text = cell.Text.left(kMaxCellText).toUtf8();
            check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(c), m_text.constData(), format), "text");
            break;
        case Cell::Kind::Empty:
            if (format) check(worksheet_write_blank(m_sheet, lxw_row_t(row), lxw_col_t(c), format), "blank");
            break;
        }
    }
    // A range is merged once its last row is written: the library then writes only the cells of
    // that row again (the anchor's text and the range's style), and ours above stay as written.
    const auto [first, last] = m_mergesByLastRow.equal_range(row);
    for (auto it = first; it != last; ++it) {
        const Range& m = it->second;
        const Cell* anchor = m.FirstRow == row && m.FirstCol < int(cells.size()) ? &cells[size_t(m.FirstCol)] : nullptr;
        const int style = anchor ? anchor->Style : (m.FirstCol < int(cells.size()) ? cells[size_t(m.FirstCol)].Style : -1);
        m_text = anchor && anchor->Type == Cell::Kind::Text ? anchor->Text.left(kMaxCellText).toUtf8() : QByteArray();
        worksheet_merge_range(m_sheet, lxw_row_t(m.FirstRow), lxw_col_t(m.FirstCol), lxw_row_t(m.LastRow),
                              lxw_col_t(m.LastCol), m_text.constData(), style >= 0 ? m_formats[size_t(style)] : nullptr);
        if (anchor && anchor->Type == Cell::Kind::Number)
            check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(m.FirstCol), anchor->Number,
                                         style >= 0 ? m_formats[size_t(style)] : nullptr),
                  "number");
    }
}

void XlsxSheetWriter::Finish() {
    lxw_workbook* book = m_book;
    m_book = nullptr;
    check(workbook_close(book), "close");
}

} // namespace excel
