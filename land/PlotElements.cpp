#include "land/PlotElements.h"

#include <QString>

namespace {

// Reaches the element behind a handle, and makes a handle of another element of its document.
class ElementAccess : public TXMLNode {
public:
    explicit ElementAccess(const TXMLNode& node) : TXMLNode(node) {}

    pugi::xml_node Element() const { return IsNull() ? pugi::xml_node() : Resolved(); }
    TXMLNode Sibling(pugi::xml_node element) const {
        ElementAccess handle(*this);
        handle.m_node = element;
        handle.m_type = nullptr;
        handle.m_absent.reset();
        return handle;
    }
};

// False for a byte that is or may begin a character that trimming drops.
bool KeptByTrimming(uchar lead) {
    if (lead < 0x80) return lead > 0x20 || lead < 0x09 || (lead > 0x0d && lead < 0x20);
    return lead != 0xc2 && lead != 0xe1 && lead != 0xe2 && lead != 0xe3;
}

} // namespace

pugi::xml_node ElementOf(const TXMLNode& node) {
    return ElementAccess(node).Element();
}

QByteArrayView RequireText(const TXMLNode& owner, pugi::xml_node element) {
    if (const char* text = XMLElementText(element)) return QByteArrayView(text, qsizetype(std::strlen(text)));
    // The handle's reading reports the fault in its own words.
    ElementAccess(owner).Sibling(element).Text();
    return {};
}

QByteArray WellFormedUtf8(const QByteArray& utf8) {
    return utf8.isValidUtf8() ? utf8 : QString::fromUtf8(utf8).toUtf8();
}

QByteArray Utf8ForColumn(const QByteArray& utf8, int size) {
    // A text of at most `size` bytes has at most `size` UTF-16 units.
    if (utf8.size() <= size && utf8.isValidUtf8()) return utf8;
    const QString text = QString::fromUtf8(utf8);
    return (text.size() > size ? text.left(size) : text).toUtf8();
}

bool NeedsNoTrimming(QByteArrayView utf8) {
    if (utf8.isEmpty() || !KeptByTrimming(uchar(utf8.front()))) return false;
    qsizetype last = utf8.size() - 1;
    while (last > 0 && (uchar(utf8[last]) & 0xc0) == 0x80)
        --last;
    return KeptByTrimming(uchar(utf8[last]));
}
