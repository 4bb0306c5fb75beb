/*
 * Writes one sheet as a BIFF8 workbook, first as a plain record stream in a temporary file and
 * then wrapped in a compound file at the target path. The constructor prepares the globals and the
 * sheet's opening records, WriteRow() appends cell records, and Finish() adds the closing records
 * and builds the target. Records gather in m_buffer, which flush() moves to the temporary stream.
 * Style numbers tie the parts together: globals() writes the XF records in the order from which
 * WriteRow() computes each cell's index. Rows must be given in ascending order, and Finish() must
 * be the last call.
 */
#include "common/excel/XlsSheetWriter.h"

#include "common/core/FileWriteError.h"
#include "common/core/Plural.h"
#include "common/excel/Biff8Data.h"
#include "common/excel/Biff8Records.h"
#include "common/excel/CompoundFile.h"
#include "common/excel/CompoundFileWriter.h"
#include "common/excel/ExcelError.h"
#include "common/excel/ExportTemporary.h"
#include "common/excel/FilterButtons.h"

#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace excel {

namespace {

// The failure of the call on `file`, which writes `path`, that just failed.
[[noreturn]] void failed(const QString& path, const QFileDevice& file) {
    // Saved first, because later calls may change errno.
    const int systemError = errno;
    throw FileWriteFailure(path, file, systemError);
}

using namespace biff8;

// Longest cell text that fits one record without CONTINUE.
constexpr int kMaxLabelChars = 4000;
constexpr int kMaxHeaderChars = 255;
// Tested after a whole row, so the buffer can grow past this by the size of one row.
constexpr int kFlushBytes = 1 << 20;

using Data = RecordData;

// The second field tells the globals from the sheet; the rest is the same for both.
Data bof(std::uint16_t kind) {
    Data d;
    d.u16(kBiff8Version).u16(kind).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x06);
    return d;
}

std::uint8_t horizontal(HAlign align) {
    switch (align) {
    case HAlign::Left:
        return kAlignLeft;
    case HAlign::Center:
        return kAlignCenter;
    case HAlign::Right:
        return kAlignRight;
    case HAlign::General:
        break;
    }
    return kAlignGeneral;
}

// Gives 20 bytes with or without a border, since both branches write eight bytes for it.
Data xf(std::uint16_t font, std::uint16_t format, std::uint16_t flags, std::uint8_t align, std::uint8_t rotation,
        std::uint8_t used, bool border) {
    Data d;
    d.u16(font).u16(format).u16(flags).u8(align).u8(rotation).u8(0).u8(used);
    if (border) {
        // The four low digits set a thin line on the left, right, top and bottom. The colours are
        // seven bits wide: left and right stand here at bits 16 and 23, top and bottom in the next
        // field at bits 0 and 7.
        d.u32(0x1111u | (std::uint32_t(kColourAuto) << 16) | (std::uint32_t(kColourAuto) << 23));
        d.u32(std::uint32_t(kColourAuto) | (std::uint32_t(kColourAuto) << 7));
    } else {
        d.u32(0).u32(0);
    }
    d.u16(std::uint16_t(kColourAuto | (kColourBackground << 7)));
    return d;
}

// An area of the sheet as a name's formula.
void area3d(Data& d, int firstRow, int lastRow, int firstCol, int lastCol) {
    // Takes 11 bytes: one for the token and two for each of the five fields. The 0 is the entry of
    // the EXTERNSHEET table that globals() writes; the print titles' formula length counts on this
    // size.
    d.u8(kPtgArea3d).u16(0).u16(std::uint16_t(firstRow)).u16(std::uint16_t(lastRow)).u16(std::uint16_t(firstCol))
        .u16(std::uint16_t(lastCol));
}

Data builtInName(std::uint8_t code, std::uint16_t flags, const Data& formula) {
    Data d;
    // The formula's length must match the bytes appended at the end. The last field ties the name
    // to the first sheet, counted from 1.
    d.u16(flags | kNameBuiltIn).u8(0).u8(1).u16(std::uint16_t(formula.bytes().size())).u16(0).u16(1);
    d.u8(0).u8(0).u8(0).u8(0);
    d.u8(0).u8(code); // the name: one compressed character, the built-in name's number
    return d.raw(formula.bytes());
}

} // namespace

XlsSheetWriter::XlsSheetWriter(const QString& path, const SheetLayout& layout) : m_layout(layout), m_path(path) {
    // Checked before the temporary file is made, so a sheet that is too large leaves nothing to
    // clear up.
    if (layout.RowCount > kMaxRows || layout.ColCount > kMaxColumns) {
        const PluralNoun rows{QStringLiteral(" строку"), QStringLiteral(" строки"), QStringLiteral(" строк")};
        const PluralNoun columns{QStringLiteral(" столбец"), QStringLiteral(" столбца"),
                                 QStringLiteral(" столбцов")};
        throw ExcelError(QStringLiteral("Лист книги Excel 97-2003 не вмещает ") +
                         rows.counted(layout.RowCount) + QStringLiteral(" и ") +
                         columns.counted(layout.ColCount));
    }
    m_streamFile = std::make_unique<ExportTemporary>(path);
    m_stream.setFileName(m_streamFile->fileName());
    // Cleared so that a failed open does not report an error left by an earlier call.
    errno = 0;
    // Opened for reading as well, because Finish() hands this same file on as the source of the
    // workbook stream.
    if (!m_stream.open(QIODevice::ReadWrite | QIODevice::Truncate)) streamFailed();
    // The globals go first; the sheet begins where they end.
    const QByteArray head = sheetHead();
    // The first pass only measures. The offset is a field of fixed width, so the second pass, with
    // the real value, has the same length and the sheet's BOF lands exactly there.
    const qint64 globalsSize = globals(0).size();
    m_buffer = globals(globalsSize) + head;
}

// The stream closes before its file goes (the members go in reverse order).
XlsSheetWriter::~XlsSheetWriter() = default;

// Errors of the temporary stream are reported under the target path, the one the caller knows.
void XlsSheetWriter::streamFailed() const {
    failed(m_path, m_stream);
}

QByteArray XlsSheetWriter::globals(qint64 sheetOffset) const {
    QByteArray out;
    PutRecord(out, rec::Bof, bof(kBofGlobals));
    PutRecord(out, rec::CodePage, Data().u16(kCodePageUtf16));
    PutRecord(out, rec::Window1, Data().u16(0).u16(0).u16(0x4000).u16(0x2000).u16(0x0038).u16(0).u16(0).u16(1).u16(0x0258));
    for (int i = 0; i < 4; ++i) {
        // The four fonts differ only in weight, and XF records name them by this index. The height
        // is in twentieths of a point, so 200 is 10 points.
        const bool bold = i == kBoldFont;
        Data font;
        font.u16(200).u16(0).u16(0x7FFF).u16(bold ? 700 : 400).u16(0).u8(0).u8(0).u8(0).u8(0).text8(QStringLiteral("Arial"));
        PutRecord(out, rec::Font, font);
    }
    // Our number formats, numbered in the order the styles name them.
    QStringList formats;
    // "@" is a built-in format and needs no record, and equal formats share one. Styles "0.00",
    // "@", "0.00" and "0%" leave two formats, numbered kFirstCustomFormat and the one after it.
    for (const CellStyle& style : m_layout.Styles)
        if (!style.NumberFormat.isEmpty() && style.NumberFormat != u"@" && !formats.contains(style.NumberFormat))
            formats << style.NumberFormat;
    for (int i = 0; i < formats.size(); ++i)
        PutRecord(out, rec::Format, Data().u16(std::uint16_t(kFirstCustomFormat + i)).text16(formats[i]));
    // These and the default cell XF after them make up kFixedXfCount records, so style n of the
    // layout lands at kFixedXfCount + n. Adding or removing an XF here without changing that
    // constant would shift the look of styled cells.
    for (int i = 0; i < kFixedXfCount - 1; ++i)
        PutRecord(out, rec::Xf, xf(0, 0, kXfLocked | kXfStyle | kXfParentNone, kVAlignBottom, 0, i ? 0xF4 : 0, false));
    PutRecord(out, rec::Xf, xf(0, 0, kXfLocked, kVAlignBottom, 0, 0, false));
    for (const CellStyle& style : m_layout.Styles) {
        std::uint16_t format = 0;
        if (style.NumberFormat == u"@") format = kTextFormat;
        else if (!style.NumberFormat.isEmpty())
            format = std::uint16_t(kFirstCustomFormat + formats.indexOf(style.NumberFormat));
        const std::uint8_t align = std::uint8_t(horizontal(style.Horizontal) | (style.VCenter ? kVAlignCenter : kVAlignBottom) |
                                                (style.Wrap ? kWrap : 0));
        // One XF per layout style, equal ones included, because a cell's style number is used as a
        // position.
        PutRecord(out, rec::Xf, xf(style.Bold ? kBoldFont : 0, format, kXfLocked, align, style.Vertical ? kRotation90 : 0, 0xFC,
                             style.Border));
    }
    PutRecord(out, rec::Style, Data().u16(0x8000).u8(0).u8(0xFF));
    // The offset counts from the start of the stream to the sheet's BOF.
    PutRecord(out, rec::BoundSheet, Data().u32(std::uint32_t(sheetOffset)).u8(0).u8(0).text8(m_layout.Name));

    // Print titles and the filter's range are names that refer to the sheet through the
    // workbook's own reference table.
    const PageSetup& page = m_layout.Page;
    // A negative first row or column means that no such titles are set.
    const bool titleRows = page.TitleFirstRow >= 0, titleCols = page.TitleFirstCol >= 0;
    if (titleRows || titleCols || m_layout.HasAutoFilter) {
        PutRecord(out, rec::SupBook, Data().u16(1).u16(0x0401));
        // One entry: book 0, from sheet 0 to sheet 0. The area formulas refer to it by index 0.
        PutRecord(out, rec::ExternSheet, Data().u16(1).u16(0).u16(0).u16(0));
    }
    if (m_layout.HasAutoFilter) {
        const Range& f = m_layout.AutoFilter;
        Data formula;
        area3d(formula, f.FirstRow, f.LastRow, f.FirstCol, f.LastCol);
        PutRecord(out, rec::Name, builtInName(kNameFilterDatabase, kNameHidden, formula));
    }
    if (titleRows || titleCols) {
        Data formula;
        // Only a union of two areas needs this token. Its length covers what follows: two areas of
        // 11 bytes and one byte for the union operator, 23 in all.
        if (titleRows && titleCols) formula.u8(kPtgMemFunc).u16(11 + 11 + 1);
        // Title columns run over all rows and title rows over all columns. The operands come first
        // and the union operator after them, as formulas are stored in postfix order.
        if (titleCols) area3d(formula, 0, kMaxRows - 1, page.TitleFirstCol, page.TitleLastCol);
        if (titleRows) area3d(formula, page.TitleFirstRow, page.TitleLastRow, 0, kMaxColumns - 1);
        if (titleRows && titleCols) formula.u8(kPtgUnion);
        PutRecord(out, rec::Name, builtInName(kNamePrintTitles, 0, formula));
    }
    // One button per filtered column: columns 2 to 5 give 5 - 2 + 1 = 4. The buttons themselves
    // are written by sheetTail(), so both must use the same range.
    if (m_layout.HasAutoFilter) out += FilterDrawingGroup(m_layout.AutoFilter.LastCol - m_layout.AutoFilter.FirstCol + 1);
    PutRecord(out, rec::Eof, Data());
    return out;
}

QByteArray XlsSheetWriter::sheetHead() const {
    QByteArray out;
    const PageSetup& page = m_layout.Page;
    // One limit is enough to turn fitting on; a 0 in the other leaves that direction without a
    // limit.
    const bool fit = page.FitWide > 0 || page.FitTall > 0;
    PutRecord(out, rec::Bof, bof(kBofSheet));
    PutRecord(out, rec::WsBool, Data().u16(kWsBoolDefault | (fit ? kWsBoolFitToPage : 0)));
    // Longer headers are cut to the 255 characters the format allows.
    PutRecord(out, rec::Header, page.Header.isEmpty() ? Data() : Data().text16(page.Header.left(kMaxHeaderChars)));
    PutRecord(out, rec::Footer, Data());
    // The fit counts take effect through the flag in WSBOOL; without it the scale of 100 percent
    // holds. Portrait is the set bit, so landscape is written as 0.
    PutRecord(out, rec::Setup, Data()
                             .u16(kPaperA4)
                             .u16(100)
                             .u16(1)
                             .u16(std::uint16_t(page.FitWide))
                             .u16(std::uint16_t(page.FitTall))
                             .u16(page.Landscape ? 0 : kSetupPortrait)
                             .u16(600)
                             .u16(600)
                             .f64(0.3)
                             .f64(0.3)
                             .u16(1));
    PutRecord(out, rec::DefColWidth, Data().u16(8));
    for (int c = 0; c < int(m_layout.ColumnWidths.size()) && c < kMaxColumns; ++c) {
        // Widths are stored in 1/256 of a character: 8.5 becomes 2176. The limit of 255 gives
        // 65280, which still fits 16 bits, while 256 would wrap to 0.
        const double width = std::clamp(m_layout.ColumnWidths[size_t(c)], 0.0, 255.0);
        PutRecord(out, rec::ColInfo,
            Data().u16(std::uint16_t(c)).u16(std::uint16_t(c)).u16(std::uint16_t(width * 256)).u16(kDefaultCellXf).u16(0).u16(0));
    }
    if (m_layout.HasAutoFilter)
        PutRecord(out, rec::AutoFilterInfo,
            Data().u16(std::uint16_t(m_layout.AutoFilter.LastCol - m_layout.AutoFilter.FirstCol + 1)));
    // The bounds are one past the last row and column, so the layout's counts go in as they are.
    PutRecord(out, rec::Dimensions, Data().u32(0).u32(std::uint32_t(m_layout.RowCount)).u16(0).u16(std::uint16_t(m_layout.ColCount)).u16(0));
    return out;
}

QByteArray XlsSheetWriter::sheetTail() const {
    QByteArray out;
    const PageSetup& page = m_layout.Page;
    const bool frozen = page.FreezeRows > 0 || page.FreezeCols > 0;
    std::uint16_t flags = kWinShowGrid | kWinShowHeaders | kWinShowZeros | kWinDefaultColour | kWinShowOutline |
                          kWinSelected | kWinActive;
    if (frozen) flags |= kWinFrozen | kWinFrozenNoSplit;
    if (m_layout.HasAutoFilter) {
        const Range& f = m_layout.AutoFilter;
        out += FilterButtons(f.FirstRow, f.FirstCol, f.LastCol);
    }
    PutRecord(out, rec::Window2, Data().u16(flags).u16(0).u16(0).u32(kColourAuto).u16(0).u16(0).u32(0));
    if (frozen) {
        // The active pane is the one that scrolls: 0 is bottom right (rows and columns frozen), 2
        // bottom left (only rows), 1 top right (only columns).
        const std::uint16_t activePane = page.FreezeRows > 0 && page.FreezeCols > 0 ? 0 : page.FreezeRows > 0 ? 2 : 1;
        // The frozen counts serve twice: as the place of the split and as the first row and column
        // shown beyond it. With one frozen row, the lower pane starts at row index 1.
        PutRecord(out, rec::Pane, Data()
                                .u16(std::uint16_t(page.FreezeCols))
                                .u16(std::uint16_t(page.FreezeRows))
                                .u16(std::uint16_t(page.FreezeRows))
                                .u16(std::uint16_t(page.FreezeCols))
                                .u16(activePane));
    }
    // One merge more than the limit gives a second record that holds a single range; a sheet
    // without merges gets no record.
    for (size_t from = 0; from < m_layout.Merges.size(); from += kMaxMergesPerRecord) {
        const size_t n = std::min(m_layout.Merges.size() - from, size_t(kMaxMergesPerRecord));
        Data d;
        d.u16(std::uint16_t(n));
        for (size_t i = from; i < from + n; ++i) {
            const Range& m = m_layout.Merges[i];
            d.u16(std::uint16_t(m.FirstRow)).u16(std::uint16_t(m.LastRow)).u16(std::uint16_t(m.FirstCol)).u16(std::uint16_t(m.LastCol));
        }
        PutRecord(out, rec::MergedCells, d);
    }
    PutRecord(out, rec::Eof, Data());
    return out;
}

// Records go out in the order of the calls, without sorting. Cells past the last column the format
// has are left out.
void XlsSheetWriter::WriteRow(int row, const std::vector<Cell>& cells) {
    if (row >= kMaxRows) throw ExcelError(QStringLiteral("Лист книги Excel 97-2003 не вмещает более %1 строк").arg(kMaxRows));
    // Heights are in points and stored in twentieths: 15 becomes 300. The record is written only
    // for a row with a height of its own, and stands before that row's cells.
    if (const auto height = m_layout.RowHeight(row))
        PutRecord(m_buffer, rec::Row, Data()
                                    .u16(std::uint16_t(row))
                                    .u16(0)
                                    .u16(std::uint16_t(std::min<size_t>(cells.size(), kMaxColumns)))
                                    .u16(std::uint16_t(std::clamp(*height * 20, 0.0, 8192.0)))
                                    .u16(0)
                                    .u16(0)
                                    .u16(kRowDefault | kRowCustomHeight)
                                    .u16(kDefaultCellXf));
    for (int c = 0; c < int(cells.size()) && c < kMaxColumns; ++c) {
        const Cell& cell = cells[size_t(c)];
        if (cell.Style >= int(m_layout.Styles.size())) throw ExcelError::UnknownStyle(cell.Style);
        // A negative style means the default cell format. Style 2 becomes kFixedXfCount + 2, the
        // place globals() gave it.
        const std::uint16_t ixfe = cell.Style >= 0 ? std::uint16_t(kFixedXfCount + cell.Style) : kDefaultCellXf;
        Data d;
        d.u16(std::uint16_t(row)).u16(std::uint16_t(c)).u16(ixfe);
        switch (cell.Type) {
        case Cell::Kind::Number:
            PutRecord(m_buffer, rec::Number, d.f64(cell.Number));
            break;
        case Cell::Kind::Text:
            // Longer text is cut. Even at two bytes a character, 4000 characters take 8000 bytes,
            // which stays below the 8224 a BIFF8 record may hold.
            PutRecord(m_buffer, rec::Label, d.text16(cell.Text.left(kMaxLabelChars)));
            break;
        case Cell::Kind::Empty:
            // An empty cell needs a record only to carry its style, such as a border; without one
            // it is left out.
            if (cell.Style >= 0) PutRecord(m_buffer, rec::Blank, d);
            break;
        }
    }
    if (m_buffer.size() > kFlushBytes) flush();
}

// A short write counts as a failure, and the buffer is emptied only after a complete one.
void XlsSheetWriter::flush() {
    if (m_stream.write(m_buffer) != m_buffer.size()) streamFailed();
    m_buffer.clear();
}

void XlsSheetWriter::Finish() {
    m_buffer += sheetTail();
    flush();
    // A stream below the cutoff would belong in the mini stream; zeros after the last EOF let it
    // live in ordinary sectors like every larger one.
    const qint64 size = std::max<qint64>(m_stream.size(), cfb::kMiniStreamCutoff);
    if (m_stream.size() < size) {
        m_buffer = QByteArray(size - m_stream.size(), '\0');
        flush();
    }
    // Pushes out what QFile still buffers, so a late write error shows before the target is
    // opened.
    if (!m_stream.flush()) streamFailed();
    // The target is opened and truncated here, after the whole stream has been written, so a
    // failure in WriteRow() comes before this step.
    QFile out(m_path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) failed(m_path, out);
    cfb::WriteSingleStreamFile(out, QStringLiteral("Workbook"), m_stream, size);
    // Checked explicitly because the QFile destructor closes the file without reporting an error.
    if (!out.flush()) failed(m_path, out);
}

} // namespace excel
