/*
 * Measures, trims and cuts UTF-8 text in place, and walks pugixml nodes to hand out such text and
 * further elements. Text views point into the parsed document and elements wrap a bare node
 * pointer, so neither owns anything and both need the document to outlive them. An element gives
 * its children, siblings and attribute values, and a value goes on as a view to the text methods.
 * These step from character to character by lead byte, with no bounds checks inside a character,
 * which relies on the text being valid UTF-8.
 */
#include "common/xml/XMLElement.h"

#include "common/xml/XMLBinding.h"
#include "common/xml/XMLDocument.h"

#include <QChar>

#include <cstring>

namespace {

// The length of the UTF-8 character that starts with `lead`.
int CharacterLength(uchar lead) {
    // Continuation bytes (0x80 to 0xBF) also give 1, but in valid text the callers land only on
    // lead bytes.
    if (lead < 0xC0) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}

char32_t CodePoint(const uchar* at, int length) {
    // Indexed by length, so entry 0 is a filler. For the bytes D0 94, 0xD0 & 0x1F is 0x10, and
    // (0x10 << 6) | 0x14 gives U+0414.
    static constexpr uchar kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t code = at[0] & kLeadMask[length];
    for (int i = 1; i < length; ++i)
        code = (code << 6) | (at[i] & 0x3F);
    return code;
}

// The index in `names` of the local name `local`, or `count` when it is none of them; a name that
// does not begin as `local` does is passed at one look.
std::size_t IndexOfName(const char* local, const char* const* names, std::size_t count) {
    std::size_t i = 0;
    while (i < count && (local[0] != names[i][0] || std::strcmp(local, names[i]) != 0))
        ++i;
    return i;
}

// Copies nothing: the view covers the bytes up to the terminating null.
XMLTextView TextOf(const char* text) {
    return XMLTextView(QByteArrayView(text, qsizetype(std::strlen(text))));
}

} // namespace

XMLTextView XMLTextView::Trimmed() const {
    const auto* data = reinterpret_cast<const uchar*>(m_utf8.data());
    qsizetype begin = 0;
    qsizetype end = m_utf8.size();
    while (begin < end) {
        const int length = CharacterLength(data[begin]);
        if (!QChar::isSpace(CodePoint(data + begin, length))) break;
        begin += length;
    }
    // Text of blanks alone has begin equal to end here, so the loop is skipped and the result is
    // empty.
    while (end > begin) {
        qsizetype start = end - 1;
        // Backs over continuation bytes to the lead byte, so that a blank of several bytes is
        // tested and dropped whole.
        while (start > begin && (data[start] & 0xC0) == 0x80)
            --start;
        if (!QChar::isSpace(CodePoint(data + start, int(end - start)))) break;
        end = start;
    }
    return XMLTextView(m_utf8.sliced(begin, end - begin));
}

qsizetype XMLTextView::Units() const {
    // A character takes one unit, a character beyond U+FFFF (a lead byte from 0xF0) two.
    qsizetype units = 0;
    for (const char c : m_utf8) {
        const auto byte = uchar(c);
        // Continuation bytes add 0. A four-byte character adds 1 + 1 for its lead byte and nothing
        // for the rest.
        units += ((byte & 0xC0) != 0x80) + (byte >= 0xF0);
    }
    return units;
}

bool XMLTextView::LongerThan(qsizetype units) const {
    // Each byte holds at most one unit.
    if (m_utf8.size() <= units) return false;
    // The cut stops at the first character that does not fit, so bytes left over mean the text is
    // longer.
    return CutTo(units).Utf8().size() < m_utf8.size();
}

XMLTextView XMLTextView::CutTo(qsizetype units) const {
    const auto* data = reinterpret_cast<const uchar*>(m_utf8.data());
    qsizetype at = 0;
    qsizetype counted = 0;
    while (at < m_utf8.size()) {
        const int length = CharacterLength(data[at]);
        const int width = length == 4 ? 2 : 1; // a character beyond U+FFFF takes a surrogate pair
        // A pair that would straddle the limit is left out whole: cutting "a😀" to 2 units gives
        // "a", as 1 + 2 > 2.
        if (counted + width > units) break;
        counted += width;
        at += length;
    }
    return XMLTextView(m_utf8.first(at));
}

XMLElement XMLElement::Of(const TXMLNode& node) {
    if (node.IsNull()) return {};
    return XMLElement(node.Resolved().internal_object());
}

XMLElement XMLElement::Child(const char* tag) const {
    return XMLElement(XMLFindChild(pugi::xml_node(m_node), tag).internal_object());
}

// Slots of `found` must come in null, since a filled one is taken as already found. A name
// repeated in `tags` fills only its first slot.
void XMLElement::FindChildren(const char* const* tags, XMLElement* found, std::size_t count) const {
    for (pugi::xml_node child = pugi::xml_node(m_node).first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        const std::size_t i = IndexOfName(XMLLocalName(child.name()), tags, count);
        // The first child of a name wins; later ones are ignored.
        if (i < count && !found[i]) found[i] = XMLElement(child.internal_object());
    }
}

void XMLElement::FindAttributes(const char* const* names, std::optional<XMLTextView>* found,
                                std::size_t count) const {
    for (pugi::xml_attribute a = pugi::xml_node(m_node).first_attribute(); a; a = a.next_attribute()) {
        const char* name = a.name();
        // Tested on the full name, before the prefix is dropped, so that a declaration is not
        // taken for an attribute with the same local name.
        if (XMLIsNamespaceDeclaration(name)) continue;
        const std::size_t i = IndexOfName(XMLLocalName(name), names, count);
        // An attribute with an empty value still fills its slot, so empty and absent stay
        // distinct.
        if (i < count && !found[i]) found[i] = TextOf(a.value());
    }
}

XMLElement XMLElement::FirstChild() const {
    pugi::xml_node child = pugi::xml_node(m_node).first_child();
    while (child && child.type() != pugi::node_element)
        child = child.next_sibling();
    return XMLElement(child.internal_object());
}

XMLElement XMLElement::NextSibling() const {
    pugi::xml_node sibling = pugi::xml_node(m_node).next_sibling();
    while (sibling && sibling.type() != pugi::node_element)
        sibling = sibling.next_sibling();
    return XMLElement(sibling.internal_object());
}

XMLElement XMLElement::FirstChild(const char* tag) const {
    return Child(tag);
}

XMLElement XMLElement::NextSibling(const char* tag) const {
    pugi::xml_node sibling = pugi::xml_node(m_node).next_sibling();
    // Stops at the next match or at the end of the siblings, where the empty node becomes a null
    // element and ends the caller's loop.
    while (sibling && !(sibling.type() == pugi::node_element && XMLNameMatches(sibling.name(), tag)))
        sibling = sibling.next_sibling();
    return XMLElement(sibling.internal_object());
}

std::optional<XMLTextView> XMLElement::Attribute(const char* name) const {
    const pugi::xml_attribute attribute = XMLFindAttribute(pugi::xml_node(m_node), name);
    if (!attribute) return std::nullopt;
    return TextOf(attribute.value());
}

std::optional<XMLTextView> XMLElement::Text() const {
    const char* text = XMLElementText(pugi::xml_node(m_node));
    // A null pointer means the content is not plain text; an empty string passes on as present,
    // empty text.
    if (!text) return std::nullopt;
    return TextOf(text);
}

XMLTextView XMLElement::RequireText() const {
    return TextOf(XMLRequireElementText(pugi::xml_node(m_node)));
}
