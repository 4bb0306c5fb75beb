/*
 * Turns the first sheet of an .xlsx package into rows of typed cells without holding the sheet in
 * memory. The constructor follows the relationships from the package root to the workbook and on
 * to the sheet, and loads the shared strings, date styles and date system into an XlsxWorkbook
 * that the sheet parser consults. SheetXmlParser gathers one row from XML events and suspends, so
 * NextRow resumes the parse and swaps the finished row out. When a count is wanted and the sheet
 * declares no usable size, the sheet is streamed twice: once for its extent, once for its values.
 */
#include "common/excel/XlsxSheetReader.h"

#include "common/core/EchoedValue.h"
#include "common/excel/CellText.h"
#include "common/excel/ExcelSheet.h"
#include "common/excel/SharedStrings.h"
#include "common/excel/TextEscapes.h"
#include "common/excel/XmlPartParser.h"

#include <QDateTime>
#include <QDir>

#include <charconv>
#include <cmath>
#include <cstring>
#include <map>

namespace excel {

namespace {

constexpr int kMaxRows = kXlsxMaxRows;
// The last column allowed is XFD: 24 * 676 + 6 * 26 + 4 = 16384.
constexpr int kMaxColumns = 16384;
// Inflated size allowed per part: the sheet is streamed, the shared strings are held.
constexpr std::int64_t kSmallPartCap = std::int64_t(64) << 20;
constexpr std::int64_t kSharedStringsCap = std::int64_t(256) << 20;
// The cast comes before the shift because 2 << 30 is 2147483648, one more than a 32-bit int holds.
constexpr std::int64_t kSheetCap = std::int64_t(2) << 30;
// Longest text of one cell or shared string we take (a spreadsheet holds 32767 characters).
constexpr std::size_t kMaxTextBytes = 1 << 20;

bool IsTrue(const char* value) {
    return value && (std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0);
}

// The whole text must be a number: trailing characters, surrounding spaces, an empty text and a
// value too large for long long are all refused. A leading minus is accepted, so callers check the
// range themselves.
bool ParseInt(std::string_view text, long long& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// "AB12" into a 0-based row and column; the row part may be absent when `rowOptional`.
bool ParseCellRef(std::string_view ref, int& row, int& column, bool rowOptional = false) {
    std::size_t i = 0;
    long long col = 0;
    // Letters are digits of a base 26 without a zero: "AB" gives 1, then 1 * 26 + 2 = 28, which is
    // column 27 counted from 0. Stopping after four letters keeps the sum small, and four letters
    // already exceed kMaxColumns.
    for (; i < ref.size() && i < 4 && ref[i] >= 'A' && ref[i] <= 'Z'; ++i)
        col = col * 26 + (ref[i] - 'A' + 1);
    if (i == 0 || col > kMaxColumns) return false;
    column = int(col - 1);
    if (i == ref.size() && rowOptional) {
        // -1 tells startCell that the reference named no row, so there is nothing to compare with
        // the current one.
        row = -1;
        return true;
    }
    long long r = 0;
    if (!ParseInt(ref.substr(i), r) || r < 1 || r > kMaxRows) return false;
    row = int(r - 1);
    return true;
}

QString RefText(std::string_view ref) {
    return EchoedValue(QByteArrayView(ref.data(), qsizetype(ref.size())));
}

// Joins a relationship's target to the folder of the part that names it.
QString ResolveTarget(const QString& sourcePart, const QString& target) {
    // Part names in the package carry no leading slash, so an absolute "/xl/workbook.xml" becomes
    // "xl/workbook.xml". A relative "worksheets/sheet1.xml" named by "xl/workbook.xml" becomes
    // "xl/worksheets/sheet1.xml", and cleanPath folds any "..".
    if (target.startsWith(QLatin1Char('/'))) return QDir::cleanPath(target.mid(1));
    const qsizetype slash = sourcePart.lastIndexOf(QLatin1Char('/'));
    return QDir::cleanPath(sourcePart.left(slash + 1) + target);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". An empty part stands for the package
// itself and gives "_rels/.rels", since lastIndexOf returns -1 and both cuts then start at 0.
QString RelsPartOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// A part's relationships: id -> (type's last word, target part).
struct Relationship {
    QString type;
    QString target;
};

class RelsParser final : public XmlPartParser {
public:
    RelsParser(ZipPartStream& in, const QString& part, const QString& sourcePart)
        : XmlPartParser(in, part), m_source(sourcePart) {}
    std::map<QString, Relationship> relationships;

protected:
    void startElement(std::string_view name, const char** attributes) override {
        if (name != "Relationship") return;
        const char* id = attribute(attributes, "Id");
        const char* type = attribute(attributes, "Type");
        const char* target = attribute(attributes, "Target");
        const char* mode = attribute(attributes, "TargetMode");
        // An external target lies outside the package and cannot be opened as a part, so it is
        // left out together with incomplete entries.
        if (!id || !type || !target || (mode && std::strcmp(mode, "External") == 0)) return;
        const std::string_view t(type);
        // Only the word after the last slash of the type is kept, so the URI in front of it does
        // not matter to the comparisons. Without a slash rfind gives npos, npos + 1 wraps to 0 and
        // the whole type stays.
        relationships[QString::fromUtf8(id)] = {QString::fromUtf8(t.substr(t.rfind('/') + 1)),
                              ResolveTarget(m_source, QString::fromUtf8(target))};
    }
    void endElement(std::string_view) override {}

private:
    QString m_source;
};

std::map<QString, Relationship> ReadRels(ZipPackage& package, const QString& sourcePart) {
    const QString part = RelsPartOf(sourcePart);
    // A part without relationships has no such file, so its absence gives an empty map; the
    // constructor decides whether a relationship it needs is lacking.
    if (!package.has(part)) return {};
    ZipPartStream in(package, part, kSmallPartCap);
    RelsParser parser(in, part, sourcePart);
    parser.parseAll();
    return parser.relationships;
}

// workbook.xml: the date system and the relationship of the first sheet.
class WorkbookParser final : public XmlPartParser {
public:
    using XmlPartParser::XmlPartParser;
    bool system1904 = false;
    QString firstSheetId;
    bool hasSheet = false;

protected:
    void startElement(std::string_view name, const char** attributes) override {
        if (name == "workbookPr") {
            system1904 = IsTrue(attribute(attributes, "date1904"));
        } else if (name == "sheet" && !hasSheet) {
            // Set before the id is looked at, so a first sheet without an id is not silently
            // replaced by the second one.
            hasSheet = true;
            if (const char* id = attribute(attributes, "id", true)) firstSheetId = QString::fromUtf8(id);
        }
    }
    void endElement(std::string_view) override {}
};

// Collects the text of <t> elements, leaving out phonetic runs (<rPh>), inside `item` elements.
class TextGatherer {
public:
    void start(std::string_view name) {
        // Counted, not flagged, so that nested phonetic runs would end only with the outermost
        // one.
        if (name == "rPh") ++m_phonetic;
        else if (name == "t" && !m_phonetic) m_inText = true;
    }
    void end(std::string_view name) {
        if (name == "rPh") --m_phonetic;
        else if (name == "t") m_inText = false;
    }
    // False when the text grew past the limit.
    bool characters(std::string_view text) {
        // Text between the elements, such as indentation, arrives here too and is ignored without
        // counting towards the limit.
        if (!m_inText) return true;
        m_text.append(text);
        return m_text.size() <= kMaxTextBytes;
    }
    // The text, the format's escapes undone.
    QString take() {
        QString text = DecodeEscapes(QString::fromUtf8(m_text.data(), qsizetype(m_text.size())));
        // Leaves the gatherer empty for the next item, which SharedStringsParser relies on: it
        // calls clear() nowhere itself.
        clear();
        return text;
    }
    void clear() {
        m_text.clear();
        m_inText = false;
        m_phonetic = 0;
    }

private:
    std::string m_text;
    int m_phonetic = 0;
    bool m_inText = false;
};

class SharedStringsParser final : public XmlPartParser {
public:
    SharedStringsParser(ZipPartStream& in, const QString& part, SharedStrings& strings)
        : XmlPartParser(in, part), m_strings(strings) {}

protected:
    void startElement(std::string_view name, const char**) override {
        if (name == "si") m_inItem = true;
        else if (m_inItem) m_text.start(name);
    }
    void endElement(std::string_view name) override {
        if (name == "si") {
            // Cells refer to these strings by position, so an item without text must be added as
            // an empty string as well; skipping it would shift every later index.
            m_strings.add(m_text.take());
            m_inItem = false;
        } else if (m_inItem) {
            m_text.end(name);
        }
    }
    void characters(std::string_view text) override {
        if (m_inItem && !m_text.characters(text)) fail(damaged(QStringLiteral("слишком длинная строка")));
    }

private:
    SharedStrings& m_strings;
    TextGatherer m_text;
    bool m_inItem = false;
};

// styles.xml: which cell formats (the s attribute of a cell) show dates.
class StylesParser final : public XmlPartParser {
public:
    using XmlPartParser::XmlPartParser;

    // Call it only after parseAll(): the answer needs both the format codes and the list of cell
    // formats complete.
    std::vector<bool> dateStyles() const { return DateStyles(m_formatOfStyle, m_codes); }

protected:
    void startElement(std::string_view name, const char** attributes) override {
        if (name == "cellXfs") {
            m_inCellFormats = true;
        } else if (name == "numFmt") {
            long long id = 0;
            const char* idText = attribute(attributes, "numFmtId");
            const char* code = attribute(attributes, "formatCode");
            if (idText && code && ParseInt(idText, id)) m_codes[int(id)] = QString::fromUtf8(code);
        } else if (name == "xf" && m_inCellFormats) {
            long long id = 0;
            const char* idText = attribute(attributes, "numFmtId");
            // An entry with an unreadable format number still takes its place, with format 0, so
            // that the positions after it keep matching the cells' s values.
            m_formatOfStyle.push_back(idText && ParseInt(idText, id) ? int(id) : 0);
        }
    }
    void endElement(std::string_view name) override {
        if (name == "cellXfs") m_inCellFormats = false;
    }

private:
    std::map<int, QString> m_codes;
    std::vector<int> m_formatOfStyle;
    bool m_inCellFormats = false;
};

} // namespace

// What the cells of the sheet refer to.
struct XlsxWorkbook {
    QString sheetPart;
    SharedStrings strings;
    // Indexed by the s attribute of a cell; true where that format shows a date.
    std::vector<bool> dateStyles;
    bool system1904 = false;
};

namespace {

// The t attribute of a cell.
enum class Type { Number, Shared, InlineString, FormulaString, Boolean, Error, IsoDate, Unknown };

Type TypeOf(const char* t) {
    // A cell without a t attribute is a number by the format's default.
    if (!t || std::strcmp(t, "n") == 0) return Type::Number;
    static const std::pair<const char*, Type> kTypes[] = {{"s", Type::Shared},        {"inlineStr", Type::InlineString},
                                                          {"str", Type::FormulaString}, {"b", Type::Boolean},
                                                          {"e", Type::Error},          {"d", Type::IsoDate}};
    for (const auto& [name, type] : kTypes)
        if (std::strcmp(t, name) == 0) return type;
    return Type::Unknown;
}

} // namespace

// The sheet's XML: stops once at the start of the cells (the declared size is known by then) and
// then after every row.
class SheetXmlParser final : public XmlPartParser {
public:
    SheetXmlParser(ZipPartStream& in, const XlsxWorkbook& workbook, bool convertValues)
        : XmlPartParser(in, workbook.sheetPart), m_workbook(workbook), m_convert(convertValues) {}

    // The last cell of <dimension>, when the sheet declares one.
    bool hasDimension = false;
    // Both are 0-based and stay -1 until a usable dimension is read; "A1:C10" gives 9 and 2.
    int lastRow = -1;
    int lastColumn = -1;

    // Parses up to the start of the cells.
    void readHead() {
        // Only this call makes the sheetData element suspend the parse. The counting pass skips
        // readHead(), so its first next() runs straight on to the first row instead of stopping
        // with an empty one.
        m_inHead = true;
        parseUntilSuspended();
        m_inHead = false;
    }

    bool next(SheetRow& row) {
        if (!parseUntilSuspended()) return false;
        // The swap hands the row over without copying its cells. The caller's old row lands in
        // m_row, where startRow() clears it before use. At the end of the sheet the caller's row
        // is left untouched.
        std::swap(row, m_row);
        return true;
    }

protected:
    void startElement(std::string_view name, const char** attributes) override {
        // Inside a cell only the value elements matter, so this test comes first: other names
        // there, such as a formula's, are passed over.
        if (m_inCell) {
            if (name == "v") {
                m_inValue = true;
                m_hasValue = true;
            } else if (name == "is") {
                m_inInline = true;
                m_hasValue = true;
            } else if (m_inInline) {
                m_inline.start(name);
            }
        } else if (name == "c") {
            startCell(attributes);
        } else if (name == "row") {
            startRow(attributes);
        } else if (name == "sheetData") {
            if (m_inHead) suspend();
        } else if (name == "dimension") {
            readDimension(attributes);
        }
    }

    void endElement(std::string_view name) override {
        if (name == "c") {
            // A cell that startCell() refused never set m_inCell and has nothing to store.
            if (m_inCell) endCell();
        } else if (m_inCell) {
            if (name == "v") m_inValue = false;
            else if (name == "is") m_inInline = false;
            else if (m_inInline) m_inline.end(name);
        } else if (name == "row" && m_inRow) {
            m_inRow = false;
            // A row without cells is not reported, but it has already moved m_lastRow, so the next
            // row's index still counts it. Callers therefore see gaps in SheetRow::index.
            if (!m_row.cells.empty()) suspend();
        }
    }

    void characters(std::string_view text) override {
        if (m_inValue) {
            m_value.append(text);
            if (m_value.size() > kMaxTextBytes) fail(damaged(QStringLiteral("слишком длинное значение ячейки")));
        } else if (m_inInline && !m_inline.characters(text)) {
            fail(damaged(QStringLiteral("слишком длинное значение ячейки")));
        }
    }

private:
    void readDimension(const char** attributes) {
        const char* ref = attribute(attributes, "ref");
        if (!ref) return;
        std::string_view text(ref);
        // Takes the corner after the colon, or the whole text when there is none: "B2:D9" gives
        // "D9", "D9" gives itself.
        const std::string_view last = text.substr(text.find(':') == std::string_view::npos ? 0 : text.find(':') + 1);
        int row = 0, column = 0;
        if (!ParseCellRef(last, row, column))
            return fail(damaged(QStringLiteral("размер листа \"%1\" за пределами листа").arg(RefText(text))));
        // "A1" is written for an empty sheet as well as for a sheet of one cell: it tells nothing.
        if (last == "A1") return;
        hasDimension = true;
        lastRow = row;
        lastColumn = column;
    }

    void startRow(const char** attributes) {
        // A row without a number follows the previous one; m_lastRow starts at -1, so the first
        // such row is 0.
        int index = m_lastRow + 1;
        if (const char* r = attribute(attributes, "r")) {
            long long value = 0;
            if (!ParseInt(r, value) || value < 1 || value > kMaxRows)
                return fail(damaged(QStringLiteral("номер строки \"%1\" за пределами листа").arg(RefText(r))));
            index = int(value - 1);
        }
        // Reached by a row without a number that follows the last one allowed; a stated number was
        // bounded above.
        if (index >= kMaxRows) return fail(damaged(QStringLiteral("строк больше, чем вмещает лист")));
        // Indexes must grow strictly, so a repeated row number is refused as well as a lower one.
        // The counting pass depends on this: it takes the last row seen as the largest.
        if (index <= m_lastRow)
            return fail(damaged(QStringLiteral("строка %1 стоит не по порядку").arg(index + 1)));
        m_lastRow = index;
        m_inRow = true;
        m_row.index = index;
        m_row.cells.clear();
        // Column positions start again in each row, so that a first cell without a reference falls
        // into column 0.
        m_lastColumn = -1;
    }

    void startCell(const char** attributes) {
        if (!m_inRow) return fail(damaged(QStringLiteral("ячейка вне строки")));
        // A cell without a reference stands right after the previous one: after "C5" it is taken
        // as column 3, that is D.
        int column = m_lastColumn + 1;
        if (const char* r = attribute(attributes, "r")) {
            int row = 0;
            if (!ParseCellRef(r, row, column, true))
                return fail(damaged(QStringLiteral("ссылка на ячейку \"%1\" за пределами листа").arg(RefText(r))));
            if (row >= 0 && row != m_row.index)
                return fail(damaged(QStringLiteral("ячейка \"%1\" стоит в строке %2").arg(RefText(r), QString::number(m_row.index + 1))));
        }
        if (column >= kMaxColumns) return fail(damaged(QStringLiteral("столбцов больше, чем вмещает лист")));
        m_lastColumn = column;
        m_type = TypeOf(attribute(attributes, "t"));
        m_style = -1;
        if (const char* s = attribute(attributes, "s")) {
            long long value = 0;
            // The bound keeps the narrowing to int exact; an unreadable style leaves -1, which
            // cellValue() treats as not a date.
            if (ParseInt(s, value) && value >= 0 && value < (1LL << 31)) m_style = int(value);
        }
        m_inCell = true;
        m_hasValue = false;
        m_value.clear();
        // Clearing here, not in endCell(), matters because a cell's text may be left unread, as in
        // the counting pass.
        m_inline.clear();
    }

    void endCell() {
        m_inCell = m_inValue = m_inInline = false;
        // The vector only grows, so cells out of column order keep their places and columns passed
        // over become default cells. A cell without a value widens the row too, which gives the
        // counting pass its width.
        if (std::size_t(m_lastColumn) >= m_row.cells.size()) m_row.cells.resize(std::size_t(m_lastColumn) + 1);
        // Conversion waits for the closing tag because the text may arrive in several pieces. A
        // cell without a value stays a default one and its type is not checked.
        if (m_convert && m_hasValue) m_row.cells[std::size_t(m_lastColumn)] = cellValue();
    }

    SheetCell cellValue() {
        const std::string_view value = Trimmed(m_value);
        switch (m_type) {
        case Type::InlineString:
            return SheetCell{CellKind::Text, 0, m_inline.take()};
        case Type::FormulaString:
            // Uses the untrimmed text: spaces at the ends belong to a formula's string, while they
            // are only padding around a number or an index.
            return SheetCell{CellKind::Text, 0, DecodeEscapes(QString::fromUtf8(m_value.data(), qsizetype(m_value.size())))};
        case Type::Error:
            return SheetCell{CellKind::Error, 0, QString::fromUtf8(value.data(), qsizetype(value.size()))};
        case Type::Shared: {
            long long index = 0;
            // The sign is tested before the cast to size_t, which would turn a negative index into
            // a huge one.
            if (!ParseInt(value, index) || index < 0 || std::size_t(index) >= m_workbook.strings.size()) {
                fail(damaged(QStringLiteral("ссылка на общую строку \"%1\" вне таблицы строк").arg(RefText(value))));
                return {};
            }
            return SheetCell{CellKind::Text, 0, m_workbook.strings.at(std::size_t(index))};
        }
        case Type::Boolean:
            if (value != "0" && value != "1" && value != "true" && value != "false") {
                fail(damaged(QStringLiteral("логическое значение \"%1\" неверно").arg(RefText(value))));
                return {};
            }
            return BooleanCell(value == "1" || value == "true");
        case Type::IsoDate:
            return isoDate(value);
        case Type::Unknown:
            fail(damaged(QStringLiteral("неизвестный тип ячейки")));
            return {};
        case Type::Number:
            break;
        }
        double number = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
        // from_chars accepts "inf" and "nan", so finiteness is tested apart. An empty value
        // element in a numeric cell is refused here too, unlike a cell with no value element at
        // all.
        if (value.empty() || error != std::errc() || end != value.data() + value.size() || !std::isfinite(number)) {
            fail(damaged(QStringLiteral("число \"%1\" неверно").arg(RefText(value))));
            return {};
        }
        // A style beyond the table counts as a plain number, not as damage.
        const bool isDate = m_style >= 0 && std::size_t(m_style) < m_workbook.dateStyles.size() &&
                            m_workbook.dateStyles[std::size_t(m_style)];
        return isDate ? DateCell(number, m_workbook.system1904) : NumberCell(number);
    }

    // A cell of type "d" holds an ISO 8601 date and time.
    SheetCell isoDate(std::string_view value) {
        const QDateTime when = QDateTime::fromString(QString::fromUtf8(value.data(), qsizetype(value.size())), Qt::ISODateWithMs);
        if (!when.isValid()) {
            fail(damaged(QStringLiteral("дата \"%1\" неверна").arg(RefText(value))));
            return {};
        }
        // Days since 1899-12-30 plus the fraction of the day: 1900-03-01 at noon gives 61 +
        // 43200000 / 86400000 = 61.5.
        const double serial = double(QDate(1899, 12, 30).daysTo(when.date())) + when.time().msecsSinceStartOfDay() / 86400000.0;
        // The 1900 date system counts a 29 February 1900 that never was, as day 60, so earlier
        // dates lie one lower than the plain difference: 1900-01-01 is 2 days after the base and
        // becomes 1, 1900-02-28 goes from 60 to 59. The serial is built in that system, hence
        // false whatever the workbook uses.
        return DateCell(serial + (serial < 61 && serial >= 1 ? -1 : 0), false);
    }

    // Held by reference, so the workbook data must outlive the parser.
    const XlsxWorkbook& m_workbook;
    // False for the counting pass: cells then only set the width of their row, and bad values are
    // not reported until the row is really read.
    const bool m_convert;
    SheetRow m_row;
    int m_lastRow = -1;
    int m_lastColumn = -1;
    bool m_inHead = false;
    bool m_inRow = false;
    bool m_inCell = false;
    bool m_inValue = false;
    bool m_inInline = false;
    bool m_hasValue = false;
    Type m_type = Type::Number;
    int m_style = -1;
    std::string m_value;
    TextGatherer m_inline;
};

XlsxSheetReader::XlsxSheetReader(const QString& path, SheetSizing sizing)
    : m_package(path), m_workbook(std::make_unique<XlsxWorkbook>()) {
    // The package's root relationships name the workbook part.
    QString workbookPart;
    for (const auto& [id, rel] : ReadRels(m_package, QString())) {
        if (rel.type == QLatin1String("officeDocument")) workbookPart = rel.target;
    }
    if (workbookPart.isEmpty())
        throw ReadError::NotWorkbook();
    if (workbookPart.endsWith(QLatin1String(".bin"), Qt::CaseInsensitive))
        throw ReadError(QStringLiteral("Двоичные книги Excel (.xlsb) не поддерживаются: сохраните книгу в формате .xlsx"));

    {
        ZipPartStream in(m_package, workbookPart, kSmallPartCap);
        WorkbookParser parser(in, workbookPart);
        parser.parseAll();
        m_workbook->system1904 = parser.system1904;
        const auto rels = ReadRels(m_package, workbookPart);
        const auto sheet = rels.find(parser.firstSheetId);
        if (!parser.hasSheet || sheet == rels.end())
            throw ReadError::Damaged(QStringLiteral("в ней не найден первый лист"));
        if (sheet->second.type != QLatin1String("worksheet"))
            throw ReadError::NotDataSheet();
        // Set before openSheetStream(), which takes the part to open from here.
        m_workbook->sheetPart = sheet->second.target;
        // Strings and styles are found by relationship type, not by a fixed path. A workbook may
        // lack either: without styles no number is read as a date, and without strings a shared
        // reference is reported as damage.
        for (const auto& [id, rel] : rels) {
            if (rel.type == QLatin1String("sharedStrings")) {
                ZipPartStream strings(m_package, rel.target, kSharedStringsCap);
                SharedStringsParser(strings, rel.target, m_workbook->strings).parseAll();
            } else if (rel.type == QLatin1String("styles")) {
                ZipPartStream styles(m_package, rel.target, kSmallPartCap);
                StylesParser parser(styles, rel.target);
                parser.parseAll();
                m_workbook->dateStyles = parser.dateStyles();
            }
        }
    }

    openSheetStream();
    if (m_parser->hasDimension) {
        // The declared corner is 0-based: "A1:C10" gives 9 + 1 = 10 rows and 2 + 1 = 3 columns.
        m_rows = m_parser->lastRow + 1;
        m_columns = m_parser->lastColumn + 1;
        return;
    }
    if (sizing == SheetSizing::DeclaredOnly) {
        // -1 tells the caller that the size is unknown, sparing it the extra pass; the stream
        // already stands at the first row.
        m_rows = m_columns = -1;
        return;
    }
    // No size declared: one pass over the rows to find it, then back to the start.
    m_parser.reset();
    // The parser reads from the stream, so it is released first.
    m_stream.reset();
    {
        ZipPartStream in(m_package, m_workbook->sheetPart, kSheetCap);
        SheetXmlParser scan(in, *m_workbook, false);
        SheetRow row;
        while (scan.next(row)) {
            // Rows come in increasing order, so the last one gives the count, with empty rows
            // before it included; the width needs the maximum. A sheet without cells leaves both
            // at 0.
            m_rows = row.index + 1;
            m_columns = std::max(m_columns, int(row.cells.size()));
        }
    }
    openSheetStream();
}

// Defined here because the header only declares the parser and workbook types, and unique_ptr
// needs them complete to delete them.
XlsxSheetReader::~XlsxSheetReader() {
    m_parser.reset();
    m_stream.reset();
}

// Must be called with no parser alive: assigning m_stream destroys the old stream, which an old
// parser would still refer to. On return the parse stands before the first row and the declared
// size, if any, is known.
void XlsxSheetReader::openSheetStream() {
    m_stream = std::make_unique<ZipPartStream>(m_package, m_workbook->sheetPart, kSheetCap);
    m_parser = std::make_unique<SheetXmlParser>(*m_stream, *m_workbook, true);
    m_parser->readHead();
}

bool XlsxSheetReader::NextRow(SheetRow& row) {
    return m_parser->next(row);
}

} // namespace excel
