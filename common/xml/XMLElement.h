#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

class TXMLNode;
namespace pugi {
struct xml_node_struct;
}

// A text of a parsed document, seen in place: UTF-8, valid (the document's encoding was checked
// when it was read), alive as long as the document. Readers that go through millions of values
// measure, trim and cut texts here without turning each into a QString.
class XMLTextView {
public:
    XMLTextView() = default;
    explicit XMLTextView(QByteArrayView utf8) : m_utf8(utf8) {}

    QByteArrayView Utf8() const { return m_utf8; }
    bool IsEmpty() const { return m_utf8.isEmpty(); }

    // The text without the blanks at its ends, as QString::trimmed drops them.
    XMLTextView Trimmed() const;
    // The text's length in UTF-16 units (what a text column counts).
    qsizetype Units() const;
    // True when the text has more than `units` UTF-16 units (what a text column counts); reads no
    // further than needed to tell.
    bool LongerThan(qsizetype units) const;
    // The first `units` UTF-16 units of the text (a character is never split), as a view.
    XMLTextView CutTo(qsizetype units) const;

    QString ToString() const { return QString::fromUtf8(m_utf8); }

private:
    QByteArrayView m_utf8;
};

// One element of a parsed document, read directly: its children, attributes and text by local
// name, in one pass where asked, without the bookkeeping of the model handles (XMLBinding.h). An
// import reads each of millions of plots this way. Valid as long as the document is.
class XMLElement {
public:
    XMLElement() = default;
    // The element behind a handle; null for a null handle or an absent element.
    static XMLElement Of(const TXMLNode& node);

    bool IsNull() const { return m_node == nullptr; }
    explicit operator bool() const { return m_node != nullptr; }

    // The first child element of this local name, or null.
    XMLElement Child(const char* tag) const;
    // The first child element of each local name of `tags`, found in one pass over the children.
    template <std::size_t N>
    std::array<XMLElement, N> Children(const std::array<const char*, N>& tags) const {
        std::array<XMLElement, N> found;
        FindChildren(tags.data(), found.data(), N);
        return found;
    }
    // The child elements in document order, whatever their names.
    XMLElement FirstChild() const;
    XMLElement NextSibling() const;
    // The items of a list element: its child elements of this local name in document order, other
    // elements passed over.
    XMLElement FirstChild(const char* tag) const;
    XMLElement NextSibling(const char* tag) const;

    // An attribute's value by its local name (namespace declarations are none); none when absent.
    std::optional<XMLTextView> Attribute(const char* name) const;
    // The value of each attribute of `names`, found in one pass over the attributes.
    template <std::size_t N>
    std::array<std::optional<XMLTextView>, N> Attributes(const std::array<const char*, N>& names) const {
        std::array<std::optional<XMLTextView>, N> found;
        FindAttributes(names.data(), found.data(), N);
        return found;
    }
    // The element's text: its own text or its single text or CDATA child, empty for an empty
    // element; none when it holds anything else.
    std::optional<XMLTextView> Text() const;
    // The same, where anything but text fails as TXMLNode::Text does (EXMLDocError).
    XMLTextView RequireText() const;

private:
    explicit XMLElement(pugi::xml_node_struct* node) : m_node(node) {}
    void FindChildren(const char* const* tags, XMLElement* found, std::size_t count) const;
    void FindAttributes(const char* const* names, std::optional<XMLTextView>* found, std::size_t count) const;

    pugi::xml_node_struct* m_node = nullptr;
};
