#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

// A document that is only ever written: its elements and attributes are kept in an arena in the
// exact bytes they are written with (windows-1251, markup escaped), and the document keeps the
// length of its own text up to date with every change. So the length can be asked for at any
// moment for nothing, and the text is produced once, streamed straight into its file.
//
// The text layout is fixed: no indentation; every child element begins on a line of its own
// (CR LF before it), and so does the end tag of an element that has children; an element without
// children is written "<Tag/>"; attribute values stand in double quotes. A character that
// windows-1251 cannot hold is written as a numeric character reference, so every byte of the
// text is one character of it.
//
// Element and attribute names are string literals (XMLName), never data.
//
// A document and its handles belong to one thread.

// An element or attribute name: a string literal of the program's own.
class XMLName {
public:
    template <std::size_t N> consteval XMLName(const char (&name)[N]) : m_text(name), m_size(N - 1) {}
    const char* text() const { return m_text; }
    std::uint32_t size() const { return m_size; }
    bool operator==(const XMLName& other) const {
        return m_size == other.m_size && std::memcmp(m_text, other.m_text, m_size) == 0;
    }

private:
    const char* m_text;
    std::uint32_t m_size;
};

class XMLWriteDocument {
public:
    struct Attribute {
        XMLName name;
        const char* value; // escaped windows-1251 bytes
        std::uint32_t valueSize;
        Attribute* next;
    };
    struct Element {
        XMLName tag;
        Element* parent;
        Element* firstChild;
        Element* lastChild;
        Element* next;
        Attribute* firstAttribute;
        Attribute* lastAttribute;
    };

    // A document whose document element has this tag.
    explicit XMLWriteDocument(XMLName rootTag);
    ~XMLWriteDocument();
    XMLWriteDocument(const XMLWriteDocument&) = delete;
    XMLWriteDocument& operator=(const XMLWriteDocument&) = delete;

    Element* Root() const { return m_root; }

    // A new element at the end of the parent's children, or before `before` (a child of parent).
    Element* AddElement(Element* parent, XMLName tag, Element* before = nullptr);
    // Sets an attribute: a new one goes after the element's other attributes, an existing one
    // keeps its place and takes the new value.
    void SetAttribute(Element* element, XMLName name, QStringView value);
    // The same for a value of ASCII characters that need no escaping (numbers, codes).
    void SetAsciiAttribute(Element* element, XMLName name, const char* value, std::uint32_t size);
    static Attribute* FindAttribute(const Element* element, const char* name);
    // The attribute's value as text (markup and character references resolved).
    static QString AttributeText(const Attribute* attribute);

    // Length of the document element's text in characters (which are also its bytes).
    qint64 Length() const { return m_length; }
    // The document element's text, handed out piece by piece.
    void Write(const std::function<void(const char* data, qint64 size)>& sink) const;
    QByteArray Text() const;

private:
    void* Allocate(std::size_t size, std::size_t align);
    const char* Store(const char* data, std::size_t size);
    // `stored`: bytes already in the arena.
    void PutAttribute(Element* element, XMLName name, const char* stored, std::uint32_t size);

    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::vector<std::unique_ptr<char[]>> m_largeBlocks; // for a value larger than a block
    char* m_free = nullptr;
    std::size_t m_left = 0;
    Element* m_root = nullptr;
    qint64 m_length = 0;
};

// Escapes markup (& < > " and the line and tab characters, which an attribute would otherwise
// lose) and encodes to windows-1251 with character references for what the code page lacks. A
// character XML 1.0 cannot carry at all (other control characters, U+FFFE, U+FFFF, a lone
// surrogate) becomes U+FFFD.
QByteArray EscapeXMLAttribute(QStringView value);

// The declaration line of every exported document, with its CR LF.
inline constexpr char kXMLDeclarationCp1251[] = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n";

// Writes a part file: the declaration line, then the document's text. The file is written under
// a temporary name and takes its own name only when complete, replacing a file of that name.
// Throws FileWriteError naming the file and the cause when it cannot be written.
void WriteXMLPartFile(const QString& path, const XMLWriteDocument& document);
