/*
 * Reads the first worksheet of a BIFF8 workbook and hands out its rows in ascending order. Opening
 * settles what cells depend on: the globals give the shared strings, the date styles and the
 * sheet's offset, then findSize() finds the row and column counts. After that NextRow() joins the
 * cells that nextCells() decodes record by record, and sets aside those that already belong to the
 * following row. These passes share one stream position, so rewind() must restore it and the
 * reading state between them. A record cut in the middle throws, while a sheet without its closing
 * EOF is read as far as it goes.
 */
#include "common/excel/XlsSheetReader.h"

#include "common/excel/Biff8Data.h"
#include "common/excel/Biff8Records.h"
#include "common/excel/CellText.h"
#include "common/excel/ExcelError.h"


#include <cmath>
#include <cstring>
#include <map>

namespace excel {

namespace {

using namespace biff8;

// Characters the shared-string table may hold (about 256 MB).
constexpr qsizetype kMaxSharedCharacters = qsizetype(128) << 20;
// What peekType() gives at the end of the stream; it differs from rec::Continue, so continued()
// stops there.
constexpr std::uint16_t kNoRecord = 0xFFFF;

// An RK value keeps a number in 30 bits and two flags in the low bits. With both flags set, a
// stored integer 12345 gives 12345 / 100 = 123.45.
double RkValue(std::uint32_t rk) {
    double value;
    if (rk & kRkInteger) {
        // The cast to a signed type comes before the shift so that the sign is carried down; an
        // unsigned shift would turn a negative number into a large positive one.
        value = double(std::int32_t(rk) >> 2);
    } else {
        // The 30 bits are the top of a double whose other 34 bits are zero. The flags are masked
        // out first, or they would become part of the number.
        const std::uint64_t bits = std::uint64_t(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return rk & kRkTimes100 ? value / 100 : value;
}

// A code outside the seven listed gives "#GETTING_DATA" instead of an exception, so an unfamiliar
// error value does not stop the read.
QString ErrorText(std::uint8_t code) {
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return QStringLiteral("#GETTING_DATA");
    }
}

// The data of a record and of the CONTINUE records after it. Strings may run over from one record
// into the next; where their characters do, the next record begins with a new flags byte.
class ContinuedData {
public:
    // QByteArray is copied on write, so a stored segment keeps its bytes when the record reader
    // loads the next record into the same `data`.
    void add(const QByteArray& segment) { m_segments.push_back(segment); }

    // Used-up and empty segments are passed first, so a trailing empty CONTINUE still counts as
    // the end.
    bool atEnd() {
        skipEmptySegments();
        return m_segment >= m_segments.size();
    }
    std::uint8_t u8() {
        skipEmptySegments();
        if (m_segment >= m_segments.size()) throw ReadError::Damaged(QStringLiteral("строка обрезана"));
        return std::uint8_t(m_segments[m_segment][m_at++]);
    }
    std::uint16_t u16() {
        // The low byte has its own statement because C++ does not fix the order in which the
        // operands of "|" are evaluated. The two bytes may come from different records.
        const std::uint16_t low = u8();
        return std::uint16_t(low | (u8() << 8));
    }
    std::uint32_t u32() {
        const std::uint32_t low = u16();
        return low | (std::uint32_t(u16()) << 16);
    }
    // Crosses from record to record without expecting a flags byte, which is repeated only where
    // characters are split.
    void skip(std::uint64_t bytes) {
        while (bytes > 0) {
            skipEmptySegments();
            if (m_segment >= m_segments.size()) throw ReadError::Damaged(QStringLiteral("строка обрезана"));
            const std::uint64_t step = std::min<std::uint64_t>(bytes, std::uint64_t(m_segments[m_segment].size() - m_at));
            m_at += qsizetype(step);
            bytes -= step;
        }
    }

    // A string: its length (two bytes, or one for `shortLength`), its flags, then for a rich or
    // extended string the sizes of what follows the characters.
    QString string(bool shortLength = false) {
        // The length counts characters, not bytes: three wide characters take six bytes.
        const int count = shortLength ? u8() : u16();
        const std::uint8_t flags = u8();
        const std::uint16_t runs = flags & kStringRich ? u16() : 0;
        const std::uint32_t extension = flags & kStringExtended ? u32() : 0;
        QString text;
        text.reserve(count);
        bool wide = flags & kStringHighByte;
        while (text.size() < count) {
            // The record boundary is handled here and not by skipEmptySegments(), which would move
            // on silently and let the flags byte be read as a character. If "Hello" is cut after
            // "He", the next record holds a flags byte and then "llo".
            if (m_at >= m_segments[m_segment].size()) {
                // The characters go on in the next record, which says their width again.
                ++m_segment;
                m_at = 0;
                if (m_segment >= m_segments.size() || m_segments[m_segment].isEmpty())
                    throw ReadError::Damaged(QStringLiteral("строка обрезана"));
                wide = m_segments[m_segment][m_at++] & kStringHighByte;
                // The loop tests the position again because the new record may hold nothing after
                // its flags byte.
                continue;
            }
            const QByteArray& segment = m_segments[m_segment];
            if (wide) {
                // A two-byte character is not split between records, so a single byte left over
                // means damage.
                if (m_at + 2 > segment.size()) throw ReadError::Damaged(QStringLiteral("строка обрезана"));
                text.append(QChar(ReadU16(segment.constData() + m_at)));
                m_at += 2;
            } else {
                text.append(QChar(uchar(segment[m_at++])));
            }
        }
        // Formatting runs (four bytes each) and the extension follow the characters and must be
        // passed, or the next string of the table would start in the wrong place. The sum is made
        // in 64 bits because the extension's size alone can fill 32.
        skip(std::uint64_t(runs) * 4 + extension);
        return text;
    }

private:
    // Afterwards either m_at points at a readable byte or m_segment is past the last segment, so
    // callers need to test only m_segment.
    void skipEmptySegments() {
        while (m_segment < m_segments.size() && m_at >= m_segments[m_segment].size()) {
            ++m_segment;
            m_at = 0;
        }
    }

    std::vector<QByteArray> m_segments;
    std::size_t m_segment = 0;
    // May equal the segment's size after a read. The step to the next segment waits for the next
    // access, which lets string() notice the boundary.
    qsizetype m_at = 0;
};

} // namespace

// The records of the workbook stream, one after the other.
class Biff8RecordReader {
public:
    explicit Biff8RecordReader(cfb::StreamReader& in) : m_in(in) {}

    std::uint16_t type = 0;
    QByteArray data;

    // False at the end of the stream.
    bool next() {
        char header[4];
        // Fewer than four bytes left count as the end of the stream, whereas a record whose body
        // is cut short is damage.
        if (m_in.read(header, 4) < 4) return false;
        type = ReadU16(header);
        const std::uint16_t size = ReadU16(header + 2);
        // The buffer is used again for the next record, so pointers into `data` hold only until
        // the following next().
        data.resize(size);
        if (m_in.read(data.data(), size) < size)
            throw ReadError::Damaged(QStringLiteral("запись 0x%1 обрезана").arg(type, 4, 16, QLatin1Char('0')));
        return true;
    }

    // Puts the position back, so the following next() reads the same header again.
    std::uint16_t peekType() {
        const std::uint64_t at = m_in.position();
        char header[4];
        const bool got = m_in.read(header, 4) == 4;
        m_in.seek(at);
        return got ? ReadU16(header) : kNoRecord;
    }

    // The current record and the CONTINUE records after it.
    ContinuedData continued() {
        ContinuedData all;
        all.add(data);
        // This leaves `type` and `data` at the last CONTINUE record read; a caller must take what
        // it needs from the first record beforehand.
        while (peekType() == rec::Continue) {
            next();
            all.add(data);
        }
        return all;
    }

    void seek(std::uint64_t offset) { m_in.seek(offset); }
    std::uint64_t position() const { return m_in.position(); }
    std::uint64_t size() const { return m_in.size(); }

    // Throws when the record is shorter than its fixed fields.
    void need(int bytes) const {
        if (data.size() < bytes)
            throw ReadError::Damaged(QStringLiteral("запись 0x%1 короче положенного").arg(type, 4, 16, QLatin1Char('0')));
    }

private:
    cfb::StreamReader& m_in;
};

XlsSheetReader::XlsSheetReader(const QString& path) : m_file(path) {
    if (!m_file.hasStream(QStringLiteral("Workbook"))) {
        if (m_file.hasStream(QStringLiteral("Book")))
            throw ReadError(QStringLiteral("Книги Excel 5.0/95 и более старые не поддерживаются: сохраните книгу в "
                                           "формате Excel 97-2003 (.xls) или .xlsx"));
        // A password-protected .xlsx is itself a compound file, with this stream in place of
        // "Workbook".
        if (m_file.hasStream(QStringLiteral("EncryptedPackage"))) throw ReadError::PasswordProtected();
        throw ReadError::NotWorkbook();
    }
    m_stream = m_file.openStream(QStringLiteral("Workbook"));
    // The record reader keeps a reference to the stream, so the stream is opened first.
    // readGlobals() must run before findSize(), which needs m_sheetStart and may decode cells with
    // the shared strings and date styles.
    m_records = std::make_unique<Biff8RecordReader>(*m_stream);
    readGlobals();
    findSize();
}

// Defined here because unique_ptr needs the complete Biff8RecordReader to delete it, and the
// header only declares that class.
XlsSheetReader::~XlsSheetReader() = default;

void XlsSheetReader::readGlobals() {
    Biff8RecordReader& r = *m_records;
    if (!r.next() || r.type != rec::Bof || r.data.size() < 4)
        throw ReadError::Damaged(QStringLiteral("нет записи начала книги"));
    if (ReadU16(r.data.constData()) != kBiff8Version)
        throw ReadError(QStringLiteral("Книги Excel 5.0/95 и более старые не поддерживаются: сохраните книгу в формате "
                                       "Excel 97-2003 (.xls) или .xlsx"));
    std::map<int, QString> formats;
    std::vector<int> formatOfStyle;
    bool hasSheet = false;
    std::uint32_t sheetOffset = 0;
    std::uint8_t sheetType = 0;
    for (;;) {
        // Unlike a sheet, globals that stop before their EOF are refused, since strings or styles
        // could be lacking.
        if (!r.next()) throw ReadError::Damaged(QStringLiteral("нет записи конца книги"));
        if (r.type == rec::Eof) break;
        switch (r.type) {
        case rec::FilePass:
            // What follows this record is encrypted, so reading stops before it is taken for plain
            // data.
            throw ReadError::PasswordProtected();
        case rec::DateMode:
            r.need(2);
            m_system1904 = ReadU16(r.data.constData()) == 1;
            break;
        case rec::Format: {
            r.need(2);
            ContinuedData code;
            code.add(r.data.mid(2));
            formats[ReadU16(r.data.constData())] = code.string();
            break;
        }
        case rec::Xf:
            r.need(4);
            // Every XF is kept, in file order, because a cell names its style by position in this
            // list.
            formatOfStyle.push_back(ReadU16(r.data.constData() + 2));
            break;
        case rec::Sst:
            readSharedStrings();
            break;
        case rec::BoundSheet:
            r.need(6);
            // Only the first BOUNDSHEET counts; later ones are passed over.
            if (!hasSheet) {
                hasSheet = true;
                sheetOffset = ReadU32(r.data.constData());
                sheetType = std::uint8_t(r.data[5]);
            }
            break;
        default:
            break;
        }
    }
    // Built after the loop, when all styles and format codes have been collected.
    m_dateStyles = DateStyles(formatOfStyle, formats);
    if (!hasSheet) throw ReadError::Damaged(QStringLiteral("в ней не найден первый лист"));
    if (sheetType != kBoundSheetWorksheet) throw ReadError::NotDataSheet();
    r.seek(sheetOffset);
    // The offset comes from the file, so it must lie inside the stream and lead to a BOF record.
    if (sheetOffset >= r.size() || !r.next() || r.type != rec::Bof || r.data.size() < 4)
        throw ReadError::Damaged(QStringLiteral("нет записи начала первого листа"));
    if (ReadU16(r.data.constData() + 2) != kBofSheet) throw ReadError::NotDataSheet();
    m_sheetStart = r.position();
}

void XlsSheetReader::readSharedStrings() {
    m_records->need(8);
    // Read before continued(), which replaces the reader's `data`. The first four bytes are the
    // count of uses, the next four the count of distinct strings.
    const std::uint32_t unique = ReadU32(m_records->data.constData() + 4);
    ContinuedData data = m_records->continued();
    data.skip(8);
    // A table with fewer strings than declared is accepted here; a cell that points past its end
    // is refused in nextCells().
    for (std::uint32_t i = 0; i < unique && !data.atEnd(); ++i) {
        m_strings.add(data.string());
        if (m_strings.characters() > kMaxSharedCharacters)
            throw ReadError::Damaged(QStringLiteral("таблица строк слишком велика"));
    }
}

// Leaves m_rows and m_columns alone, so the size found by a scan survives the return to the start.
void XlsSheetReader::rewind() {
    m_records->seek(m_sheetStart);
    m_nested = 0;
    m_atEnd = false;
    m_lastRow = -1;
    m_pending.clear();
    m_awaitedString = {-1, -1};
}

void XlsSheetReader::findSize() {
    Biff8RecordReader& r = *m_records;
    rewind();
    // Stops at a nested BOF too, so that the dimensions of an embedded chart are not taken for the
    // sheet's.
    while (r.next() && r.type != rec::Eof && r.type != rec::Bof) {
        if (r.type != rec::Dimensions) continue;
        r.need(12);
        // The upper bounds are one past the last used row and column, so they serve as counts from
        // row and column 0.
        const std::uint32_t rows = ReadU32(r.data.constData() + 4);
        const std::uint16_t columns = ReadU16(r.data.constData() + 10);
        if (rows > std::uint32_t(kMaxRows) || columns > kMaxColumns)
            throw ReadError::Damaged(QStringLiteral("размер листа за пределами листа"));
        // If either count is zero the sheet is empty and both become 0: 1 row by 0 columns gives 0
        // by 0.
        m_rows = rows && columns ? int(rows) : 0;
        m_columns = m_rows ? int(columns) : 0;
        rewind();
        return;
    }
    // No size declared: one pass over the cells to find it.
    rewind();
    std::vector<PlacedCell> cells;
    while (nextCells(cells)) {
        for (const PlacedCell& placed : cells) {
            m_rows = std::max(m_rows, placed.row + 1);
            m_columns = std::max(m_columns, placed.column + 1);
        }
    }
    rewind();
}

SheetCell XlsSheetReader::numberCell(double value, std::uint16_t style) const {
    // No workbook holds an infinity or a NaN as a number, and no reader after this one expects it.
    if (!std::isfinite(value)) throw ReadError::Damaged(QStringLiteral("число неверно"));
    // A style number past the table is treated as a plain number, not as damage.
    const bool isDate = style < m_dateStyles.size() && m_dateStyles[style];
    return isDate ? DateCell(value, m_system1904) : NumberCell(value);
}

bool XlsSheetReader::nextCells(std::vector<PlacedCell>& cells) {
    Biff8RecordReader& r = *m_records;
    cells.clear();
    // Records that give no cells are passed over, so a true result comes with at least one cell.
    while (cells.empty()) {
        if (!r.next()) return false; // a sheet cut short: what it holds is given
        const char* d = r.data.constData();
        if (r.type == rec::Bof) {
            ++m_nested;
            continue;
        }
        if (r.type == rec::Eof) {
            if (m_nested == 0) return false;
            --m_nested;
            continue;
        }
        if (m_nested > 0) continue;
        if (r.type == rec::String) {
            // A STRING record with no formula waiting for it has no cell to go to and is ignored.
            if (m_awaitedString.first < 0) continue;
            ContinuedData text = r.continued();
            cells.push_back({m_awaitedString.first, m_awaitedString.second, {CellKind::Text, 0, text.string()}});
            m_awaitedString = {-1, -1};
            break;
        }
        switch (r.type) {
        case rec::Number:
            r.need(14);
            cells.push_back({ReadU16(d), ReadU16(d + 2), numberCell(ReadF64(d + 6), ReadU16(d + 4))});
            break;
        case rec::Rk:
            r.need(10);
            cells.push_back({ReadU16(d), ReadU16(d + 2), numberCell(RkValue(ReadU32(d + 6)), ReadU16(d + 4))});
            break;
        case rec::MulRk:
            r.need(6);
            // The record is a row, a first column, six bytes per cell (style and RK), then a last
            // column of two bytes, which the "- 2" leaves out. With 18 bytes, i = 0 and i = 1 fit
            // (10 and 16 against 16), giving two cells.
            for (int i = 0; 4 + 6 * i + 6 <= r.data.size() - 2; ++i)
                cells.push_back({ReadU16(d), ReadU16(d + 2) + i, numberCell(RkValue(ReadU32(d + 6 + 6 * i)), ReadU16(d + 4 + 6 * i))});
            break;
        case rec::LabelSst: {
            r.need(10);
            const std::uint32_t index = ReadU32(d + 6);
            if (index >= m_strings.size())
                throw ReadError::Damaged(QStringLiteral("ссылка на общую строку %1 вне таблицы строк").arg(index));
            cells.push_back({ReadU16(d), ReadU16(d + 2), {CellKind::Text, 0, m_strings.at(index)}});
            break;
        }
        case rec::Label:
        case rec::RString: {
            r.need(9);
            ContinuedData text;
            text.add(r.data.mid(6));
            cells.push_back({ReadU16(d), ReadU16(d + 2), {CellKind::Text, 0, text.string()}});
            break;
        }
        case rec::BoolErr:
            r.need(8);
            // Byte 7 tells whether byte 6 is an error code or a truth value.
            cells.push_back({ReadU16(d), ReadU16(d + 2),
                             d[7] ? SheetCell{CellKind::Error, 0, ErrorText(std::uint8_t(d[6]))} : BooleanCell(d[6] != 0)});
            break;
        case rec::Formula: {
            r.need(20);
            PlacedCell placed{ReadU16(d), ReadU16(d + 2), {}};
            const char* result = d + 6;
            // The eight result bytes are a double unless their last two hold the marker; then byte
            // 0 tells the kind and byte 2 the value.
            if (ReadU16(result + 6) != kFormulaNotNumber) placed.cell = numberCell(ReadF64(result), ReadU16(d + 4));
            else if (result[0] == kFormulaBoolean) placed.cell = BooleanCell(result[2] != 0);
            else if (result[0] == kFormulaError) placed.cell = {CellKind::Error, 0, ErrorText(std::uint8_t(result[2]))};
            else if (result[0] == kFormulaEmpty) placed.cell = {CellKind::Text, 0, QString()};
            else if (result[0] == kFormulaString) m_awaitedString = {placed.row, placed.column};
            // A formula with a text result gives an empty cell now. Its STRING record later gives
            // a second cell at the same place, which NextRow() puts over the first.
            cells.push_back(std::move(placed));
            break;
        }
        case rec::Blank:
            r.need(6);
            cells.push_back({ReadU16(d), ReadU16(d + 2), {}});
            break;
        case rec::MulBlank:
            r.need(6);
            // Two bytes of style per cell: 12 bytes of data give three cells (6, 8 and 10 against
            // 10).
            for (int i = 0; 4 + 2 * i + 2 <= r.data.size() - 2; ++i)
                cells.push_back({ReadU16(d), ReadU16(d + 2) + i, {}});
            break;
        default:
            break;
        }
        // Another kind of cell record ends the wait for a text. Records without cells do not, so
        // they may stand between a formula and its STRING.
        if (!cells.empty() && r.type != rec::Formula) m_awaitedString = {-1, -1};
    }
    // Checked before NextRow() sizes a row by column number; a run of cells can start inside the
    // sheet and end outside it.
    for (const PlacedCell& placed : cells) {
        if (placed.column >= kMaxColumns)
            throw ReadError::Damaged(QStringLiteral("ссылка на ячейку (строка %1, столбец %2) за пределами листа")
                                         .arg(placed.row + 1)
                                         .arg(placed.column + 1));
    }
    return true;
}

// Rows without cell records are skipped, so row.index can jump. With records for rows 0, 0 and 3,
// the first call returns row 0 and holds row 3 back, the second returns row 3, and the third
// returns false.
bool XlsSheetReader::NextRow(SheetRow& row) {
    row.cells.clear();
    int current = -1;
    auto place = [&row](PlacedCell& placed) {
        // Columns between cells become default cells, and a later cell for the same column
        // replaces the earlier one.
        if (std::size_t(placed.column) >= row.cells.size()) row.cells.resize(std::size_t(placed.column) + 1);
        row.cells[std::size_t(placed.column)] = std::move(placed.cell);
    };
    if (!m_pending.empty()) {
        current = m_pending.front().row;
        for (PlacedCell& placed : m_pending)
            place(placed);
        m_pending.clear();
    }
    std::vector<PlacedCell> cells;
    while (!m_atEnd) {
        if (!nextCells(cells)) {
            // Remembered so that later calls do not read past the sheet's EOF into the next
            // substream.
            m_atEnd = true;
            break;
        }
        // The cells of one record share a row, so the first one speaks for all.
        const int index = cells.front().row;
        if (current < 0 && index > m_lastRow) current = index;
        if (index == current) {
            for (PlacedCell& placed : cells)
                place(placed);
        } else if (index > current) {
            // The record is already consumed, so its cells must be kept for the next call.
            m_pending = std::move(cells);
            break;
        } else {
            throw ReadError::Damaged(QStringLiteral("строка %1 стоит не по порядку").arg(index + 1));
        }
    }
    if (current < 0) return false;
    row.index = current;
    m_lastRow = current;
    return true;
}

} // namespace excel
