#include "common/xml/XMLDocument.h"

#include "common/core/EchoedValue.h"
#include "common/xml/XMLEncoding.h"
#include "common/xml/XMLError.h"

#include <QByteArrayView>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

struct StatusText {
    pugi::xml_parse_status status;
    const char* text;
};

constexpr StatusText kStatusTexts[] = {
    {pugi::status_out_of_memory, "недостаточно памяти"},
    {pugi::status_unrecognized_tag, "неверный тег"},
    {pugi::status_bad_pi, "неверная инструкция обработки"},
    {pugi::status_bad_comment, "неверный комментарий"},
    {pugi::status_bad_cdata, "неверная секция CDATA"},
    {pugi::status_bad_doctype, "неверное объявление типа документа"},
    {pugi::status_bad_pcdata, "неверный текст элемента"},
    {pugi::status_bad_start_element, "неверный открывающий тег"},
    {pugi::status_bad_attribute, "неверный атрибут"},
    {pugi::status_bad_end_element, "неверный закрывающий тег"},
    {pugi::status_end_element_mismatch, "закрывающий тег не соответствует открывающему"},
    {pugi::status_no_document_element, "нет корневого элемента"},
};

// In-place parsing rewrites the text, so the position of a fault is counted
// on a fresh copy of it.
QString parseErrorMessage(const XMLParseFault& fault, const QByteArray& text) {
    XMLTextPosition position;
    position.Advance(QByteArrayView(text).first(std::clamp<qsizetype>(fault.offset, 0, text.size())));
    return XMLParseErrorMessage(position.line, position.column, fault.reason);
}

// The first fault of a document is the one it names, whichever kind: a fault of its text (see
// XMLDataAsUtf8) is named only where the parser finds none before it. Text cut at such a fault
// makes the parser fail on what the cut leaves open; that is no fault.
template <class Reread> std::shared_ptr<XMLDocumentData> parse(XMLDecodedText text, Reread reread) {
    auto doc = std::make_shared<XMLDocumentData>();
    doc->buffer = std::move(text.utf8);
    const qsizetype open = text.complete ? doc->buffer.size() : XMLCutConstructStart(doc->buffer);
    XMLParseFault fault = doc->Parse();
    if (text.faultOffset >= 0 && (!fault || fault.offset >= open))
        fault = {text.faultOffset, text.faultReason};
    if (fault) throw EXMLDocError(parseErrorMessage(fault, reread().utf8));
    return doc;
}

// Whether XML allows the character of this code point.
bool isXMLCharacter(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The code point of the numeric character reference ("&#65;", "&#x41;") at the start of `text`,
// capped one beyond U+10FFFF; nothing when no complete reference starts there (the parser leaves
// such text as it is).
std::optional<char32_t> referencedCodePoint(QByteArrayView text) {
    if (!text.startsWith("&#")) return std::nullopt;
    const bool hex = text.size() > 2 && text[2] == 'x';
    const int base = hex ? 16 : 10;
    constexpr char32_t kBeyond = 0x110000;
    char32_t value = 0;
    qsizetype i = hex ? 3 : 2;
    const qsizetype first = i;
    for (; i < text.size() && text[i] != ';'; ++i) {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return std::nullopt;
        value = std::min<char32_t>(value * char32_t(base) + char32_t(digit), kBeyond);
    }
    if (i == first || i >= text.size()) return std::nullopt;
    return value;
}

// The comments, CDATA sections and processing instructions of a text, where a reference is not
// expanded, found going forward once: asked about positions in increasing order, it searches each
// part of the text at most once, however many references it holds.
class UnparsedSections {
public:
    explicit UnparsedSections(QByteArrayView text) : m_text(text) {}

    bool Contain(qsizetype at) {
        static constexpr std::pair<QByteArrayView, QByteArrayView> kSections[] = {
            {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};
        while (m_searched <= at) {
            const qsizetype open = m_text.indexOf('<', m_searched);
            if (open < 0 || open >= at) {
                m_searched = open < 0 ? m_text.size() : open;
                return false;
            }
            m_searched = open + 1;
            for (const auto& [start, end] : kSections) {
                if (!m_text.sliced(open).startsWith(start)) continue;
                const qsizetype close = m_text.indexOf(end, open + start.size());
                m_start = open;
                m_searched = m_end = close < 0 ? m_text.size() : close + end.size();
                break;
            }
        }
        return m_start < at && at < m_end;
    }

private:
    QByteArrayView m_text;
    qsizetype m_searched = 0; // no section starts before it that is not known
    qsizetype m_start = 0;    // the last section found
    qsizetype m_end = 0;
};

} // namespace

qsizetype XMLInvalidCharacterReference(QByteArrayView text) {
    const char* const data = text.data();
    const char* const end = data + text.size();
    UnparsedSections unparsed(text);
    // Every object of a list passes here: a plain search for '&', which most never hold.
    for (const char* amp = data;
         amp != end && (amp = static_cast<const char*>(std::memchr(amp, '&', size_t(end - amp)))); ++amp) {
        const qsizetype at = amp - data;
        const std::optional<char32_t> c = referencedCodePoint(text.sliced(at));
        if (c && !isXMLCharacter(*c) && !unparsed.Contain(at)) return at;
    }
    return -1;
}

qsizetype XMLCutConstructStart(QByteArrayView text) {
    const qsizetype markup = text.lastIndexOf('<');
    const qsizetype closed = text.lastIndexOf('>');
    // Elements left open are named at the text's last character.
    const qsizetype open = std::min(closed > markup ? closed + 1 : markup, text.size() - 1);
    return std::max<qsizetype>(open, 0);
}

QString XMLParseStatusText(pugi::xml_parse_status status) {
    for (const StatusText& known : kStatusTexts)
        if (known.status == status) return QString::fromUtf8(known.text);
    return QStringLiteral("ошибка разбора");
}

QString XMLParseErrorMessage(qint64 line, qint64 column, const QString& reason) {
    return QStringLiteral("Ошибка в XML-документе (строка %1, позиция %2): %3")
        .arg(line)
        .arg(column)
        .arg(reason);
}

void XMLTextPosition::Advance(QByteArrayView passed) {
    if (const qsizetype lastBreak = passed.lastIndexOf('\n'); lastBreak >= 0) {
        line += std::count(passed.begin(), passed.end(), '\n');
        column = 1;
        passed = passed.sliced(lastBreak + 1);
    }
    // UTF-16 units: one per character that does not continue another, two for one beyond U+FFFF.
    for (const char c : passed) {
        const uchar b = uchar(c);
        if ((b & 0xC0) != 0x80) ++column;
        if ((b & 0xF8) == 0xF0) ++column;
    }
}

const char* XMLRequireElementText(pugi::xml_node element) {
    if (const char* text = XMLElementText(element)) return text;
    throw EXMLDocError(QStringLiteral("Element \"%1\" does not contain a single text node")
                           .arg(EchoedValue(QByteArrayView(element.name()))));
}

XMLParseFault XMLDocumentData::Parse() {
    const qsizetype reference = XMLInvalidCharacterReference(buffer);
    const pugi::xml_parse_result result = document.load_buffer_inplace(
        buffer.data(), size_t(buffer.size()), kXMLParseOptions, pugi::encoding_utf8);
    // The first of the two faults; the parser stops at its own.
    if (!result && (reference < 0 || qsizetype(result.offset) < reference))
        return {qsizetype(result.offset), XMLParseStatusText(result.status)};
    if (reference >= 0) {
        document.reset();
        return {reference, QStringLiteral("ссылка на символ, недопустимый в XML")};
    }
    return {};
}

std::shared_ptr<const std::vector<pugi::xml_node>> XMLDocumentData::Children(pugi::xml_node parent,
                                                                             const char* itemTag) {
    auto& slot = m_children[Key{parent.internal_object(), itemTag}];
    if (!slot) {
        auto nodes = std::make_shared<std::vector<pugi::xml_node>>();
        for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_element && (!itemTag || XMLNameMatches(child.name(), itemTag)))
                nodes->push_back(child);
        slot = std::move(nodes);
    }
    return slot;
}

std::shared_ptr<XMLDocumentData> LoadXMLDocument(const QString& fileName) {
    return parse(ReadXMLFileAsUtf8(fileName), [&] { return ReadXMLFileAsUtf8(fileName); });
}

std::shared_ptr<XMLDocumentData> LoadXMLDocumentFromData(QByteArray data) {
    XMLDecodedText text = XMLDataAsUtf8(data);
    return parse(std::move(text), [&] { return XMLDataAsUtf8(data); });
}
