/*
 * Finds, counts and inserts the children of one element by walking its sibling list, so the cost
 * grows with the number of children passed. A null tag matches every child, which lets the same
 * methods serve whole collections and lists of a single tag.
 */
#include "common/xml/XMLWriteModel.h"

#include "common/xml/XMLError.h"

namespace {

bool HasTag(const XMLWriteDocument::Element* element, const XMLName* tag) {
    return !tag || element->tag == *tag;
}

[[noreturn]] void OutOfBounds(int index) {
    throw EXMLDocError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

} // namespace

int TXMLWriteNode::ChildCount() const {
    return CountOf(nullptr);
}

TXMLWriteNode::Element* TXMLWriteNode::FirstOrNewChild(XMLName tag) const {
    for (Element* child = m_element->firstChild; child; child = child->next)
        if (child->tag == tag) return child;
    return AppendChild(tag);
}

int TXMLWriteNode::CountOf(const XMLName* tag) const {
    int count = 0;
    for (const Element* child = m_element->firstChild; child; child = child->next)
        count += HasTag(child, tag);
    return count;
}

// The index counts matching children only: among children a, b, a, index 1 of tag a is the third
// child.
TXMLWriteNode::Element* TXMLWriteNode::ElementAt(const XMLName* tag, int index) const {
    if (index >= 0) {
        int at = 0;
        for (Element* child = m_element->firstChild; child; child = child->next)
            if (HasTag(child, tag) && at++ == index) return child;
    }
    OutOfBounds(index);
}

// With children a, b, a, c and tag a, index 2 equals the count and lands between the second a and
// c. With no tag, an index past the end appends.
TXMLWriteNode::Element* TXMLWriteNode::InsertBefore(XMLName newTag, const XMLName* tag, int index) const {
    if (index < 0) OutOfBounds(index);
    int at = 0;
    Element* lastTagged = nullptr;
    for (Element* child = m_element->firstChild; child; child = child->next) {
        if (!HasTag(child, tag)) continue;
        if (at++ == index) return m_document->AddElement(m_element, newTag, child);
        lastTagged = child;
    }
    // Past the last of them: right after it, or at the end when there is none.
    if (tag && index > at) OutOfBounds(index);
    return m_document->AddElement(m_element, newTag, lastTagged ? lastTagged->next : nullptr);
}
