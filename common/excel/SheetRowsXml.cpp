/*
 * Turns rows of cells into worksheet XML, appended to a buffer the caller owns. The constructor
 * prepares the style attributes and column names once; Append then puts them together with the row
 * number for each cell it writes and hands texts to AppendInlineText, which converts UTF-16 to
 * UTF-8 and escapes in the same pass. Numbers are formatted with std::to_chars, so the locale's
 * decimal comma cannot get into the XML.
 */
#include "common/excel/SheetRowsXml.h"

#include "common/excel/ExcelError.h"
#include "common/excel/TextEscapes.h"

#include <charconv>
#include <cmath>

namespace excel {

namespace {

// Longest text of one cell, in UTF-16 units.
constexpr qsizetype kMaxCellText = 32767;

void appendInt(std::string& out, long long value) {
    // Room for a sign and the 19 digits of the longest value; to_chars writes no terminating zero,
    // so the length comes from the returned end.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

// The shortest digits that read back as the same double.
void appendNumber(std::string& out, double value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

// A row height as the package writes it: six significant digits.
void appendHeight(std::string& out, double value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6).ptr;
    out.append(buffer, end);
}

bool isBlank(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// A character in the format's escape for what XML cannot hold: "_x001F_".
void appendEscape(std::string& out, char16_t c) {
    static const char digits[] = "0123456789ABCDEF";
    const char escape[] = {'_', 'x', digits[(c >> 12) & 15], digits[(c >> 8) & 15], digits[(c >> 4) & 15],
                           digits[c & 15], '_'};
    out.append(escape, sizeof escape);
}

} // namespace

std::string ColumnLetters(int column) {
    std::string name;
    // Letters come out last first, in a base 26 without a zero digit, hence the c - 1. Column 27:
    // c = 28 gives 27 % 26 = 1, "B", then c = 27 / 26 = 1 gives "A", so "AB".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.insert(name.begin(), char('A' + (c - 1) % 26));
    return name;
}

void AppendInlineText(std::string& out, const QString& text) {
    const char16_t* begin = reinterpret_cast<const char16_t*>(text.utf16());
    // The limit counts units of the source text, before entities and escapes lengthen it.
    qsizetype size = std::min(text.size(), kMaxCellText);
    if (size > 0 && QChar::isHighSurrogate(begin[size - 1])) --size; // a pair is not cut in two
    const char16_t* end = begin + size;
    // Judged on the text after the cut; the size check comes first because an empty text has no
    // first or last unit to look at.
    const bool keepBlanks = size > 0 && (isBlank(begin[0]) || isBlank(end[-1]));
    out += keepBlanks ? "<t xml:space=\"preserve\">" : "<t>";
    for (const char16_t* p = begin; p < end; ++p) {
        const char16_t c = *p;
        if (c < 0x80) {
            switch (c) {
            case u'&':
                out += "&amp;";
                break;
            case u'<':
                out += "&lt;";
                break;
            case u'>':
                out += "&gt;";
                break;
            case u'_':
                // A reader would take what follows for an escape: its "_" is escaped.
                if (IsEscapeAt(p, end)) appendEscape(out, c);
                else out += '_';
                break;
            default:
                // Tab and line feed pass as they are. A carriage return becomes "_x000D_", since
                // an XML parser would turn a raw one into a line feed.
                if (c < 0x20 && c != u'\t' && c != u'\n') appendEscape(out, c);
                else out += char(c);
            }
        } else if (c < 0x800) {
            // Two bytes: U+00E9 becomes C3 A9.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && p + 1 < end && QChar::isLowSurrogate(p[1])) {
            // Both halves of the pair make one four-byte character, so the low half is stepped
            // over here: D83D DE00 is U+1F600, written F0 9F 98 80.
            const char32_t u = QChar::surrogateToUcs4(c, p[1]);
            ++p;
            out += char(0xF0 | (u >> 18));
            out += char(0x80 | ((u >> 12) & 0x3F));
            out += char(0x80 | ((u >> 6) & 0x3F));
            out += char(0x80 | (u & 0x3F));
        } else if (c == 0xFFFE || c == 0xFFFF) {
            appendEscape(out, c);
        } else {
            // A surrogate without its pair is no character: the replacement character stands for it.
            const char16_t shown = QChar::isSurrogate(c) ? char16_t(0xFFFD) : c;
            out += char(0xE0 | (shown >> 12));
            out += char(0x80 | ((shown >> 6) & 0x3F));
            out += char(0x80 | (shown & 0x3F));
        }
    }
    out += "</t>";
}

// The layout is kept by reference and must outlive this object. The position in xfOfStyle is the
// style index that cells carry.
SheetRowsXml::SheetRowsXml(const SheetLayout& layout, std::vector<int> xfOfStyle) : m_layout(layout) {
    for (const int xf : xfOfStyle)
        m_styleAttributes.push_back(" s=\"" + std::to_string(xf) + '"');
    for (int c = 0; c < layout.ColCount; ++c)
        m_columnNames.push_back(ColumnLetters(c));
}

void SheetRowsXml::Append(std::string& out, int row, const std::vector<Cell>& cells) {
    const auto height = m_layout.RowHeight(row);
    bool anyCell = false;
    // Goes by the declared kind: a styled empty cell counts, and so does an empty text, even
    // though the loop below may then write no cell for it.
    for (const Cell& cell : cells)
        anyCell = anyCell || cell.Type != Cell::Kind::Empty || cell.Style >= 0;
    if (!anyCell && !height) return;
    out += "<row r=\"";
    appendInt(out, row + 1);
    out += '"';
    if (height) {
        out += " ht=\"";
        appendHeight(out, *height);
        out += "\" customHeight=\"1\"";
    }
    if (!anyCell) {
        out += "/>";
        return;
    }
    out += '>';
    char rowName[16];
    // The row's digits are made once, as each written cell repeats them after its column letters,
    // as in "B7".
    const std::size_t rowNameSize = std::size_t(std::to_chars(rowName, rowName + sizeof rowName, row + 1).ptr - rowName);
    // A row may be wider than the layout's ColCount; the names missing are added and kept for
    // later rows.
    while (m_columnNames.size() < cells.size())
        m_columnNames.push_back(ColumnLetters(int(m_columnNames.size())));
    for (std::size_t c = 0; c < cells.size(); ++c) {
        const Cell& cell = cells[c];
        Cell::Kind kind = cell.Type;
        // A value the format cannot hold as a number (not finite) leaves its cell empty.
        if (kind == Cell::Kind::Number && !std::isfinite(cell.Number)) kind = Cell::Kind::Empty;
        if (kind == Cell::Kind::Text && cell.Text.isEmpty()) kind = Cell::Kind::Empty;
        // Skipping a cell does not shift those after it, because each carries its own reference.
        if (kind == Cell::Kind::Empty && cell.Style < 0) continue;
        out += "<c r=\"";
        out += m_columnNames[c];
        out.append(rowName, rowNameSize);
        out += '"';
        if (cell.Style >= 0) {
            if (std::size_t(cell.Style) >= m_styleAttributes.size()) throw ExcelError::UnknownStyle(cell.Style);
            out += m_styleAttributes[std::size_t(cell.Style)];
        }
        switch (kind) {
        case Cell::Kind::Number:
            out += "><v>";
            appendNumber(out, cell.Number);
            out += "</v></c>";
            break;
        case Cell::Kind::Text:
            out += " t=\"inlineStr\"><is>";
            AppendInlineText(out, cell.Text);
            out += "</is></c>";
            break;
        case Cell::Kind::Empty:
            out += "/>";
            break;
        }
    }
    out += "</row>";
}

} // namespace excel
