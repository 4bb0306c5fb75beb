#pragma once

#include "common/xml/XMLBinding.h"
#include "common/xml/XMLDocument.h"

#include <QByteArray>
#include <QByteArrayView>

#include <pugixml.hpp>

#include <array>
#include <cstddef>
#include <cstring>

// Reading a plot of a valuation list straight from its parsed elements. The import reads every
// plot of a list of millions, so it takes each element's children in one pass and keeps texts in
// the document's own UTF-8 instead of going through a handle and a QString per value. Names are
// matched by local name, as the document model does.

// The element behind a handle; null for a null handle or an absent element.
pugi::xml_node ElementOf(const TXMLNode& node);

// The first child element of each local name of `tags`, found in one pass over the children.
template <std::size_t N>
std::array<pugi::xml_node, N> FirstChildren(pugi::xml_node parent, const std::array<const char*, N>& tags);

// An attribute's value by its local name (namespace declarations are none); null when absent.
inline const char* AttributeByLocalName(pugi::xml_node element, const char* name) {
    const pugi::xml_attribute attribute = XMLFindAttribute(element, name);
    return attribute ? attribute.value() : nullptr;
}

// The text of an element of the document of `owner`, which fails as TXMLNode::Text does when the
// element holds anything but text.
QByteArrayView RequireText(const TXMLNode& owner, pugi::xml_node element);

// A text of the document without a copy; it lives as long as the document.
inline QByteArray DocumentText(const char* text) {
    return text ? QByteArray::fromRawData(text, qsizetype(std::strlen(text))) : QByteArray();
}

// A UTF-8 text as the database must receive it: a malformed sequence is replaced as QString
// would replace it.
QByteArray WellFormedUtf8(const QByteArray& utf8);
// The same, cut to `size` characters (UTF-16 units, as CutToColumn cuts).
QByteArray Utf8ForColumn(const QByteArray& utf8, int size);

// True when QString::trimmed would leave a UTF-8 text as it is: it is not empty, and neither its
// first nor its last character can be a space (ASCII blanks, U+0085, U+00A0, U+1680, U+2000 to
// U+3000 start with a byte this rules out).
bool NeedsNoTrimming(QByteArrayView utf8);

template <std::size_t N>
std::array<pugi::xml_node, N> FirstChildren(pugi::xml_node parent, const std::array<const char*, N>& tags) {
    std::array<pugi::xml_node, N> found;
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        const char* name = XMLLocalName(child.name());
        for (std::size_t i = 0; i < N; ++i)
            if (std::strcmp(name, tags[i]) == 0) {
                if (!found[i]) found[i] = child;
                break;
            }
    }
    return found;
}
