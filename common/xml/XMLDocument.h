#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <pugixml.hpp>

#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

// Where a document's text fails to parse, as an offset into the text as it was before parsing,
// and why; no fault when the offset is negative.
struct XMLParseFault {
    qsizetype offset = -1;
    QString reason;
    explicit operator bool() const { return offset >= 0; }
};

// A parsed XML document held in memory. The text is transcoded to UTF-8 once
// and parsed in place, so the document costs about its file size plus the
// node tree. Handles (XMLBinding.h) share it; it is freed with the last one.
class XMLDocumentData {
public:
    // The parsed text; the nodes point into it, so it lives as long as the tree.
    QByteArray buffer;
    pugi::xml_document document;

    // Parses `buffer` in place, the way every document is parsed (kXMLParseOptions, UTF-8), after
    // looking for character references to characters that XML does not allow.
    XMLParseFault Parse();

    // The child elements of `parent` with the local name `itemTag` (all child
    // elements when it is null), gathered once and kept until the document's
    // structure changes, so that walking a list by index costs no rescan.
    std::shared_ptr<const std::vector<pugi::xml_node>> Children(pugi::xml_node parent, const char* itemTag);
    // Forgets the gathered lists; called whenever elements are added.
    void StructureChanged() { m_children.clear(); }

private:
    struct Key {
        const void* node;
        const char* tag;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.node) ^ (std::hash<const void*>()(k.tag) << 1);
        }
    };
    std::unordered_map<Key, std::shared_ptr<const std::vector<pugi::xml_node>>, KeyHash> m_children;
};

// The part of a node or attribute name after its prefix.
inline const char* XMLLocalName(const char* name) {
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// True when the local name of `name` is `tag`. Most names have no prefix, and a lookup compares
// many names that differ from their first bytes: the name is compared as it stands, and a prefix
// is looked for only past the first difference (a colon before it would stand in the tag as well,
// which a local name never holds).
inline bool XMLNameMatches(const char* name, const char* tag) {
    std::size_t i = 0;
    bool prefixed = false;
    for (; name[i] != 0 && name[i] == tag[i]; ++i)
        prefixed |= name[i] == ':';
    if (name[i] == tag[i]) return !prefixed;
    const char* colon = std::strrchr(name + i, ':');
    return colon && std::strcmp(colon + 1, tag) == 0;
}

// A namespace declaration ("xmlns" or "xmlns:prefix"), which is no attribute.
inline bool XMLIsNamespaceDeclaration(const char* name) {
    return name[0] == 'x' && std::strncmp(name, "xmlns", 5) == 0 && (name[5] == 0 || name[5] == ':');
}

// An attribute by its name or local name; namespace declarations are none.
inline pugi::xml_attribute XMLFindAttribute(pugi::xml_node element, const char* tag) {
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        const char* name = a.name();
        if (!XMLIsNamespaceDeclaration(name) && XMLNameMatches(name, tag)) return a;
    }
    return {};
}

// The first child element of this local name.
inline pugi::xml_node XMLFindChild(pugi::xml_node element, const char* tag) {
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && XMLNameMatches(child.name(), tag)) return child;
    return {};
}

// The text of an element: its own (embedded) text, or its single text or CDATA child; "" for an
// empty element, null when it holds anything else.
inline const char* XMLElementText(pugi::xml_node element) {
    const pugi::xml_node first = element.first_child();
    if (*element.value()) return first ? nullptr : element.value();
    if (!first) return "";
    if ((first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata) && !first.next_sibling())
        return first.value();
    return nullptr;
}

// How every document is parsed: whitespace between elements is dropped; the
// text of a leaf element is kept in the element itself rather than in a node
// of its own. Doctype contents, comments and processing instructions are
// skipped, and only the predefined and numeric character references are
// expanded.
inline constexpr unsigned kXMLParseOptions = (pugi::parse_default | pugi::parse_embed_pcdata) &
                                             ~(pugi::parse_doctype | pugi::parse_comments | pugi::parse_pi);

// The text of an element that must hold text only: its own text, its single text or CDATA
// child, "" when empty; any other content fails with EXMLDocError ("Element ... does not contain
// a single text node").
const char* XMLRequireElementText(pugi::xml_node element);

// A line and a column in a document's UTF-8 text, both counted from 1, the column in characters
// (UTF-16 units, as an editor shows it); moved on over the text passed.
struct XMLTextPosition {
    qint64 line = 1;
    qint64 column = 1;

    void Advance(QByteArrayView passed);
};

// The offset of the first character reference in `text` to a character that XML does not allow
// (U+0000 and the other control characters but tab, line feed and carriage return, a surrogate,
// U+FFFE, U+FFFF, anything beyond U+10FFFF), or -1; references in comments, CDATA sections and
// processing instructions are only text. The parser would write such a character into the text as
// bytes that are no UTF-8, or end the text at it.
qsizetype XMLInvalidCharacterReference(QByteArrayView text);

// Where the construct that the end of a cut text leaves open starts: the last markup when it is
// not closed, else the text behind it (at the latest the last character, where the parser names
// the elements left open). The parser's fault at or after it is the cut's own.
qsizetype XMLCutConstructStart(QByteArrayView text);

// The words for a parser's status, and the message of a parse failure at a line and a column: the
// parser's status in those words, or a reason of our own.
QString XMLParseStatusText(pugi::xml_parse_status status);
QString XMLParseErrorMessage(qint64 line, qint64 column, const QString& reason);

// Reads and parses an XML file: the encoding comes from a byte order mark or
// the XML declaration (UTF-8 when none is named; windows-1251 is supported).
// No DTD is processed and no external entity is fetched. Throws EXMLDocError
// when the file cannot be read, its encoding is not supported or it is not
// well-formed XML.
std::shared_ptr<XMLDocumentData> LoadXMLDocument(const QString& fileName);

// The same for a document already in memory.
std::shared_ptr<XMLDocumentData> LoadXMLDocumentFromData(QByteArray data);
