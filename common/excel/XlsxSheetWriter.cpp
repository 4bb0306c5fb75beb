#include "common/excel/XlsxSheetWriter.h"

#include "common/core/FileWriteError.h"
#include "common/excel/ExcelError.h"
#include "common/excel/ExportTemporary.h"

#include <QFile>
#include <QFileInfo>

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

namespace excel {

// One part of the library's package as it is stored: copied into ours without being inflated.
struct StoredPart {
    std::string name;
    zip_fileinfo info{};
    int method = 0;
    int level = 0;
    uLong crc = 0;
    ZPOS64_T size = 0; // inflated
    std::string data;  // as stored
};

// The package's file as minizip writes it, through Qt's file so that a failure keeps its cause:
// the first one is kept (with the system's reason, read where the call failed) and thrown in
// place of minizip's bare error code.
struct PackageFile {
    QFile file;
    std::optional<FileWriteError> failure;

    void fail() {
        const int systemError = errno;
        if (!failure) failure = FileWriteFailure(file.fileName(), file, systemError);
    }

    static voidpf open(voidpf self, const void* path, int) {
        auto* out = static_cast<PackageFile*>(self);
        out->file.setFileName(QString::fromUtf8(static_cast<const char*>(path)));
        if (out->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return out;
        out->fail();
        return nullptr;
    }
    static uLong read(voidpf, voidpf, void*, uLong) { return 0; }
    static uLong write(voidpf self, voidpf, const void* data, uLong size) {
        auto* out = static_cast<PackageFile*>(self);
        const qint64 written = out->file.write(static_cast<const char*>(data), qint64(size));
        if (written == qint64(size)) return size;
        out->fail();
        return written > 0 ? uLong(written) : 0;
    }
    static ZPOS64_T tell(voidpf self, voidpf) { return ZPOS64_T(static_cast<PackageFile*>(self)->file.pos()); }
    // A seek writes what waits in Qt's buffer first.
    static long seek(voidpf self, voidpf, ZPOS64_T offset, int origin) {
        auto* out = static_cast<PackageFile*>(self);
        qint64 to = qint64(offset);
        if (origin == ZLIB_FILEFUNC_SEEK_CUR) to += out->file.pos();
        else if (origin == ZLIB_FILEFUNC_SEEK_END) to += out->file.size();
        if (out->file.seek(to)) return 0;
        out->fail();
        return -1;
    }
    static int close(voidpf self, voidpf) {
        auto* out = static_cast<PackageFile*>(self);
        if (!out->file.flush()) out->fail();
        out->file.close();
        return out->failure ? -1 : 0;
    }
    static int error(voidpf self, voidpf) { return static_cast<PackageFile*>(self)->failure ? 1 : 0; }

    zlib_filefunc64_def functions() {
        return {&open, &read, &write, &tell, &seek, &close, &error, this};
    }
};

namespace {

// Above this many cells the sheet part may outgrow the plain zip format.
constexpr qint64 kZip64Cells = 8'000'000;
// Sheet text handed to the deflate at a time: large enough that a block compresses about as well
// as the whole, small enough that every thread has blocks to work on.
constexpr std::size_t kBlockBytes = std::size_t(1) << 20;
constexpr char kSheetPart[] = "xl/worksheets/sheet1.xml";
// The sheet's compression, the larger part of the export's processor time: the fastest level
// takes a third of the time of level 5 for a quarter more file, and an office computer has few
// processors to share the blocks among.
constexpr int kSheetLevel = 1;

[[noreturn]] void writeFailed(const char* what, int code, const PackageFile* file = nullptr) {
    // The file's own failure, where there was one, is what the user can act on.
    if (file && file->failure) throw *file->failure;
    throw ExcelError(QStringLiteral("Ошибка записи книги Excel (%1): %2").arg(QString::fromLatin1(what)).arg(code));
}

void check(lxw_error error, const char* what) {
    if (error != LXW_NO_ERROR)
        throw ExcelError(QStringLiteral("Ошибка записи книги Excel (%1): %2")
                             .arg(QString::fromLatin1(what), QString::fromUtf8(lxw_strerror(error))));
}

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

void setUpSheet(lxw_worksheet* sheet, const SheetLayout& layout) {
    for (int c = 0; c < int(layout.ColumnWidths.size()); ++c)
        check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), layout.ColumnWidths[size_t(c)], nullptr), "column");
    const PageSetup& page = layout.Page;
    if (page.FreezeRows > 0 || page.FreezeCols > 0)
        worksheet_freeze_panes(sheet, lxw_row_t(page.FreezeRows), lxw_col_t(page.FreezeCols));
    if (page.Landscape) worksheet_set_landscape(sheet);
    if (page.FitWide > 0 || page.FitTall > 0) worksheet_fit_to_pages(sheet, uint16_t(page.FitWide), uint16_t(page.FitTall));
    if (page.TitleFirstRow >= 0)
        check(worksheet_repeat_rows(sheet, lxw_row_t(page.TitleFirstRow), lxw_row_t(page.TitleLastRow)), "title rows");
    if (page.TitleFirstCol >= 0)
        check(worksheet_repeat_columns(sheet, lxw_col_t(page.TitleFirstCol), lxw_col_t(page.TitleLastCol)),
              "title columns");
    if (!page.Header.isEmpty()) check(worksheet_set_header(sheet, page.Header.toUtf8().constData()), "header");
    if (layout.HasAutoFilter) {
        const Range& f = layout.AutoFilter;
        check(worksheet_autofilter(sheet, lxw_row_t(f.FirstRow), lxw_col_t(f.FirstCol), lxw_row_t(f.LastRow),
                                   lxw_col_t(f.LastCol)),
              "filter");
    }
}

// A workbook of the library: freed unless closed, which frees it.
class LibraryBook {
public:
    explicit LibraryBook(lxw_workbook* book) : m_book(book) {}
    ~LibraryBook() {
        if (m_book) lxw_workbook_free(m_book);
    }
    LibraryBook(const LibraryBook&) = delete;
    LibraryBook& operator=(const LibraryBook&) = delete;
    lxw_workbook* get() const { return m_book; }
    void close() { check(workbook_close(std::exchange(m_book, nullptr)), "close"); }

private:
    lxw_workbook* m_book;
};

// The workbook of `layout` without its cells, written by the library to `file`; each style's cell
// format number in it. The library's own scratch file goes into `file`'s folder as well.
std::vector<int> writeLibraryWorkbook(const QString& file, const SheetLayout& layout) {
    const QByteArray path = file.toUtf8();
    const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(folder.constData());
    LibraryBook book(workbook_new_opt(path.constData(), &options));
    if (!book.get()) throw ExcelError(QStringLiteral("Не удалось создать книгу Excel"));
    lxw_worksheet* sheet = workbook_add_worksheet(book.get(), layout.Name.toUtf8().constData());
    if (!sheet) throw ExcelError(QStringLiteral("Не удалось создать лист книги Excel"));
    std::vector<int> xfOfStyle;
    for (const CellStyle& style : layout.Styles) {
        lxw_format* format = workbook_add_format(book.get());
        if (!style.NumberFormat.isEmpty()) format_set_num_format(format, style.NumberFormat.toUtf8().constData());
        if (style.Horizontal != HAlign::General) format_set_align(format, horizontal(style.Horizontal));
        if (style.VCenter) format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
        if (style.Wrap) format_set_text_wrap(format);
        if (style.Vertical) format_set_rotation(format, 90);
        if (style.Bold) format_set_bold(format);
        if (style.Border) format_set_border(format, LXW_BORDER_THIN);
        // Taking its number enters the format into the workbook's styles.
        xfOfStyle.push_back(lxw_format_get_xf_index(format));
    }
    setUpSheet(sheet, layout);
    // The library takes a merged range only while its last row is the row it writes, and writes
    // the range's cells there; those cells are not kept, the rows are ours.
    std::vector<Range> merges = layout.Merges;
    std::stable_sort(merges.begin(), merges.end(), [](const Range& a, const Range& b) { return a.LastRow < b.LastRow; });
    for (const Range& m : merges)
        worksheet_merge_range(sheet, lxw_row_t(m.FirstRow), lxw_col_t(m.FirstCol), lxw_row_t(m.LastRow),
                              lxw_col_t(m.LastCol), "", nullptr);
    errno = 0;
    try {
        book.close();
    } catch (const ExcelError&) {
        // A full volume is what the user can act on: told as such, of the file being written.
        const int systemError = errno;
        if (IsDiskFullError(systemError)) throw FileWriteError(file, QString(), true);
        throw;
    }
    return xfOfStyle;
}

// The parts of the library's package in order, the sheet part inflated into `sheet` and left out.
void readLibraryPackage(const QString& file, std::vector<StoredPart>& before, std::string& sheet,
                        StoredPart& sheetPart, std::vector<StoredPart>& after) {
    unzFile zip = unzOpen64(file.toUtf8().constData());
    if (!zip) throw ExcelError(QStringLiteral("Не удалось прочитать части книги Excel"));
    const std::unique_ptr<void, int (*)(unzFile)> closer(zip, unzClose);
    bool sheetSeen = false;
    for (int at = unzGoToFirstFile(zip); at == UNZ_OK; at = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        char name[256];
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            writeFailed("package", 0);
        StoredPart part;
        part.name = name;
        part.info.dosDate = info.dosDate;
        part.info.internal_fa = info.internal_fa;
        part.info.external_fa = info.external_fa;
        part.crc = info.crc;
        part.size = info.uncompressed_size;
        const bool isSheet = part.name == kSheetPart;
        const int opened = isSheet ? unzOpenCurrentFile(zip) : unzOpenCurrentFile2(zip, &part.method, &part.level, 1);
        if (opened != UNZ_OK) writeFailed("package", opened);
        std::string& data = isSheet ? sheet : part.data;
        char buffer[65536];
        int got;
        while ((got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
            data.append(buffer, std::size_t(got));
        const int closed = unzCloseCurrentFile(zip);
        if (got < 0 || closed != UNZ_OK) writeFailed("package", got < 0 ? got : closed);
        if (isSheet) {
            sheetPart = std::move(part);
            sheetSeen = true;
        } else {
            (sheetSeen ? after : before).push_back(std::move(part));
        }
    }
    if (!sheetSeen) writeFailed("sheet", 0);
}

void putStoredPart(zipFile zip, const StoredPart& part, const PackageFile& file) {
    int code = zipOpenNewFileInZip2_64(zip, part.name.c_str(), &part.info, nullptr, 0, nullptr, 0, nullptr, part.method,
                                       part.level, 1, 0);
    if (code == ZIP_OK) code = zipWriteInFileInZip(zip, part.data.data(), unsigned(part.data.size()));
    if (code == ZIP_OK) code = zipCloseFileInZipRaw64(zip, part.size, part.crc);
    if (code != ZIP_OK) writeFailed("part", code, &file);
}

// The used range of the sheet as it declares it: every row of the layout, every column.
std::string dimension(const SheetLayout& layout) {
    if (layout.RowCount <= 1 && layout.ColCount <= 1) return "A1";
    return "A1:" + ColumnLetters(std::max(0, layout.ColCount - 1)) + std::to_string(std::max(1, layout.RowCount));
}

// Splits the library's sheet part around its rows into what goes before them (the rows' element
// opened, the used range set) and what comes after.
void splitSheet(const std::string& sheet, const SheetLayout& layout, std::string& head, std::string& tail) {
    const std::size_t rows = sheet.find("<sheetData");
    if (rows == std::string::npos) writeFailed("sheet", 1);
    std::size_t after;
    if (sheet.compare(rows, 12, "<sheetData/>") == 0) {
        after = rows + 12;
    } else {
        const std::size_t end = sheet.find("</sheetData>", rows);
        if (end == std::string::npos) writeFailed("sheet", 2);
        after = end + 12;
    }
    head = sheet.substr(0, rows) + "<sheetData>";
    tail = "</sheetData>" + sheet.substr(after);
    const std::string ref = "<dimension ref=\"";
    const std::size_t at = head.find(ref);
    const std::size_t end = at == std::string::npos ? at : head.find('"', at + ref.size());
    if (end != std::string::npos) head.replace(at + ref.size(), end - at - ref.size(), dimension(layout));
}

} // namespace

XlsxSheetWriter::XlsxSheetWriter(const QString& path, const SheetLayout& layout) : m_layout(layout) {
    // The library's workbook takes its room beside the workbook, as the export's other files do, so
    // that a full system folder does not stop an export that fits where it is saved.
    const ExportTemporary library(path);
    std::vector<int> xfOfStyle;
    try {
        xfOfStyle = writeLibraryWorkbook(library.fileName(), m_layout);
    } catch (const FileWriteError& e) {
        throw e.named(path);
    }
    std::vector<StoredPart> before;
    std::string sheet;
    StoredPart sheetPart;
    readLibraryPackage(library.fileName(), before, sheet, sheetPart, m_partsAfterSheet);
    std::string head;
    splitSheet(sheet, m_layout, head, m_sheetEnd);

    const QByteArray file = QFileInfo(path).absoluteFilePath().toUtf8();
    m_file = std::make_unique<PackageFile>();
    zlib_filefunc64_def functions = m_file->functions();
    m_zip.reset(zipOpen2_64(file.constData(), APPEND_STATUS_CREATE, nullptr, &functions));
    if (!m_zip) {
        if (m_file->failure) throw *m_file->failure;
        throw ExcelError(QStringLiteral("Не удалось создать книгу Excel \"%1\"").arg(path));
    }
    for (const StoredPart& part : before)
        putStoredPart(m_zip.get(), part, *m_file);
    const int zip64 = qint64(layout.RowCount) * layout.ColCount > kZip64Cells ? 1 : 0;
    const int opened = zipOpenNewFileInZip2_64(m_zip.get(), kSheetPart, &sheetPart.info, nullptr, 0, nullptr, 0, nullptr,
                                               Z_DEFLATED, kSheetLevel, 1, zip64);
    if (opened != ZIP_OK) writeFailed("sheet", opened, m_file.get());
    m_rows = std::make_unique<SheetRowsXml>(m_layout, std::move(xfOfStyle));
    m_deflate = std::make_unique<ParallelDeflate>([this](const char* data, std::size_t size) { writeToZip(data, size); },
                                                  kSheetLevel);
    m_block = std::move(head);
    m_block.reserve(kBlockBytes + (std::size_t(1) << 16));
}

void XlsxSheetWriter::ZipCloser::operator()(void* zip) const {
    zipClose(zip, nullptr);
}

// The compressing threads stop before the package closes (the members go in reverse order).
XlsxSheetWriter::~XlsxSheetWriter() = default;

void XlsxSheetWriter::writeToZip(const char* data, std::size_t size) {
    const int code = zipWriteInFileInZip(m_zip.get(), data, unsigned(size));
    if (code != ZIP_OK) writeFailed("sheet", code, m_file.get());
}

void XlsxSheetWriter::WriteRow(int row, const std::vector<Cell>& cells) {
    m_rows->Append(m_block, row, cells);
    if (m_block.size() >= kBlockBytes) m_deflate->Write(m_block);
}

void XlsxSheetWriter::Finish() {
    m_block += m_sheetEnd;
    m_deflate->Write(m_block);
    m_deflate->Finish();
    int code = zipCloseFileInZipRaw64(m_zip.get(), m_deflate->Size(), m_deflate->Crc());
    if (code != ZIP_OK) writeFailed("sheet", code, m_file.get());
    for (const StoredPart& part : m_partsAfterSheet)
        putStoredPart(m_zip.get(), part, *m_file);
    code = zipClose(m_zip.release(), nullptr);
    if (code != ZIP_OK) writeFailed("close", code, m_file.get());
}

} // namespace excel
