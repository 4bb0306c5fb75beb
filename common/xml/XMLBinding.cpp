/*
 * Reads and writes the elements of a pugixml tree through handles that may stand for an element
 * not there yet. A handle holds a node, or a record of its parent handle and tag; reads go through
 * Resolved, which looks for the element again, and writes through Materialize, which creates what
 * is missing. Handles share the document and its cache of gathered child lists, so adding an
 * element must be followed by StructureChanged. Static type tables decide which class a child or
 * item handle is bound to.
 */
#include "common/xml/XMLBinding.h"

#include "common/xml/XMLDocument.h"

// Where an absent element would stand: its parent (present or absent itself)
// and its tag. Writing creates it there.
struct TXMLNode::Absent {
    TXMLNode parent;
    // Kept as a pointer, not copied: the text must outlive the handles that carry this record, as
    // a string literal does.
    const char* tag;
};

namespace {

[[noreturn]] void throwIndexError(int index) {
    throw EXMLDocError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

void setElementText(pugi::xml_node node, const QByteArray& value) {
    if (*node.value()) {
        node.set_value(value.constData());
        return;
    }
    node.text().set(value.constData());
}

} // namespace

bool XMLTypeInfo::Is(const XMLTypeInfo& other) const {
    // Types are compared by address, which works because each XMLType returns its one static
    // table.
    for (const XMLTypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

const XMLTypeInfo* XMLTypeInfo::ChildType(const char* localName) const {
    // Goes from the class to its bases, so the first match wins and a class's own entry hides one
    // of its base.
    for (const XMLTypeInfo* t = this; t; t = t->base) {
        if (t->isList) {
            if (std::strcmp(t->itemTag, localName) == 0) return t->itemType ? &t->itemType() : nullptr;
            continue;
        }
        for (const XMLMemberInfo& m : t->members)
            if (m.type && std::strcmp(m.tag, localName) == 0) return &m.type();
    }
    return nullptr;
}

const XMLTypeInfo& TXMLNode::XMLType() {
    // A static local is built on first use, so another type's table can take its address whatever
    // the initialization order across source files.
    static const XMLTypeInfo info{"IXMLNode", nullptr, false, nullptr, nullptr, {}};
    return info;
}

TXMLNode TXMLNode::DocumentElement(std::shared_ptr<XMLDocumentData> doc) {
    return DocumentElement(std::move(doc), XMLType());
}

TXMLNode TXMLNode::DocumentElement(std::shared_ptr<XMLDocumentData> doc, const XMLTypeInfo& type) {
    TXMLNode node;
    // Must come before the move below, which leaves doc empty.
    node.m_node = doc->document.document_element();
    node.m_doc = std::move(doc);
    node.m_type = &type;
    return node;
}

void TXMLNode::RequireNotNull() const {
    if (!m_doc) throw EXMLDocError(QStringLiteral("Access to a null XML node"));
}

pugi::xml_node TXMLNode::Resolved() const {
    RequireNotNull();
    if (!m_node && m_absent) {
        // Another handle may have created the element since.
        const pugi::xml_node parent = m_absent->parent.Resolved();
        if (parent) m_node = XMLFindChild(parent, m_absent->tag);
        if (m_node) m_absent.reset();
    }
    return m_node;
}

pugi::xml_node TXMLNode::Materialize() {
    // Looking again first keeps a second handle to the same absent element from creating a
    // duplicate.
    if (Resolved()) return m_node;
    TXMLNode parent = m_absent->parent;
    // Parents are created first, from the top down: writing through absent b below absent a
    // appends a, then b inside it.
    m_node = parent.Materialize().append_child(m_absent->tag);
    m_doc->StructureChanged();
    m_absent.reset();
    return m_node;
}

bool TXMLNode::Exists() const {
    return m_doc && Resolved();
}

const XMLTypeInfo& TXMLNode::BoundType() const {
    return m_type ? *m_type : XMLType();
}

QString TXMLNode::NodeName() const {
    const pugi::xml_node node = Resolved();
    return node ? QString::fromUtf8(node.name()) : QString::fromUtf8(m_absent->tag);
}

QString TXMLNode::LocalName() const {
    // The temporary byte array lives until the end of this statement, so the pointer into it is
    // still valid when fromUtf8 copies the text.
    return QString::fromUtf8(XMLLocalName(NodeName().toUtf8().constData()));
}

QString TXMLNode::Text() const {
    const pugi::xml_node node = Resolved();
    return node ? QString::fromUtf8(XMLRequireElementText(node)) : QString();
}

bool TXMLNode::HasAttribute(const char* name) const {
    return AttributeRaw(name) != nullptr;
}

QString TXMLNode::AttributeText(const char* name) const {
    return XMLText::FromRaw(AttributeRaw(name));
}

const char* TXMLNode::AttributeRaw(const char* tag) const {
    const pugi::xml_node node = Resolved();
    if (!node) return nullptr;
    const pugi::xml_attribute a = XMLFindAttribute(node, tag);
    // pugixml gives an empty string for an attribute without text, so null means absent only.
    return a ? a.value() : nullptr;
}

const char* TXMLNode::LeafRaw(const char* tag) const {
    const pugi::xml_node node = Resolved();
    if (!node) return nullptr;
    const pugi::xml_node child = XMLFindChild(node, tag);
    return child ? XMLRequireElementText(child) : nullptr;
}

void TXMLNode::WriteAttributeRaw(const char* tag, const QByteArray& value) {
    pugi::xml_node node = Materialize();
    pugi::xml_attribute a = XMLFindAttribute(node, tag);
    // No StructureChanged is needed here, as the gathered lists hold elements only.
    if (!a) a = node.append_attribute(tag);
    a.set_value(value.constData());
}

void TXMLNode::WriteLeafRaw(const char* tag, const QByteArray& value) {
    pugi::xml_node node = Materialize();
    pugi::xml_node child = XMLFindChild(node, tag);
    if (!child) {
        child = node.append_child(tag);
        m_doc->StructureChanged();
    }
    setElementText(child, value);
}

TXMLNode TXMLNode::Child(const char* tag) const {
    const pugi::xml_node node = Resolved();
    TXMLNode child;
    child.m_doc = m_doc;
    child.m_node = node ? XMLFindChild(node, tag) : pugi::xml_node();
    // The record copies this handle, including its own absence, so a chain of reads through
    // missing elements builds up without touching the document.
    if (!child.m_node) child.m_absent = std::make_shared<const Absent>(Absent{*this, tag});
    return child;
}

TXMLNodeList TXMLNode::ChildNodes() const {
    TXMLNodeList list;
    list.m_parent = *this;
    // The list shares ownership of the gathered vector, so it stays usable after the cache is
    // cleared but does not show elements added later.
    if (const pugi::xml_node node = Resolved()) list.m_nodes = m_doc->Children(node, nullptr);
    return list;
}

TXMLNode TXMLNode::FindChildNode(const char* tag) const {
    const pugi::xml_node node = Resolved();
    const pugi::xml_node found = node ? XMLFindChild(node, tag) : pugi::xml_node();
    if (!found) return {};
    TXMLNode child;
    child.m_doc = m_doc;
    child.m_node = found;
    child.m_type = BoundType().ChildType(XMLLocalName(found.name()));
    return child;
}

TXMLNode TXMLNodeList::Nodes(int index) const {
    // Count is 0 when nothing was gathered, so this check also keeps a null m_nodes from being
    // dereferenced.
    if (index < 0 || index >= Count()) throwIndexError(index);
    const pugi::xml_node node = (*m_nodes)[size_t(index)];
    TXMLNode child;
    child.m_doc = m_parent.m_doc;
    child.m_node = node;
    child.m_type = m_parent.BoundType().ChildType(XMLLocalName(node.name()));
    return child;
}

const XMLTypeInfo& TXMLNodeCollection::XMLType() {
    // isList stays false because this base has no item tag: ChildType passes the tag of each list
    // type it meets to strcmp.
    static const XMLTypeInfo info{"IXMLNodeCollection", &TXMLNode::XMLType(), false, nullptr, nullptr, {}};
    return info;
}

// The cache owns the vector, so the returned reference ends with the next StructureChanged.
const std::vector<pugi::xml_node>& TXMLNodeCollection::Items() const {
    static const std::vector<pugi::xml_node> none;
    const pugi::xml_node node = Resolved();
    if (!node || !m_type || !m_type->itemTag) return none;
    // The document keeps the gathered list until its structure changes.
    return *m_doc->Children(node, m_type->itemTag);
}

int TXMLNodeCollection::Count() const {
    return int(Items().size());
}

TXMLNode TXMLNodeCollection::BindItem(pugi::xml_node node) const {
    TXMLNode item;
    item.m_doc = m_doc;
    item.m_node = node;
    item.m_type = m_type->itemType ? &m_type->itemType() : nullptr;
    return item;
}

TXMLNode TXMLNodeCollection::ItemNode(int index) const {
    const auto& items = Items();
    if (index < 0 || size_t(index) >= items.size()) throwIndexError(index);
    return BindItem(items[size_t(index)]);
}

TXMLNode TXMLNodeCollection::NewItem(int index) {
    const char* tag = m_type->itemTag;
    pugi::xml_node list = Materialize();
    const auto held = m_doc->Children(list, tag); // survives the structure change below
    const std::vector<pugi::xml_node>& items = *held;
    if (index < 0 || size_t(index) > items.size()) throwIndexError(index);
    // With three items, index 1 inserts before the second and index 3 after the last. Inserting
    // after the last item, not at the end of the element, keeps items together when other children
    // follow them.
    const pugi::xml_node node = size_t(index) < items.size()
                                    ? list.insert_child_before(tag, items[size_t(index)])
                                : items.empty() ? list.append_child(tag)
                                                : list.insert_child_after(tag, items.back());
    m_doc->StructureChanged();
    return BindItem(node);
}

TXMLNode TXMLNodeCollection::AddItem() {
    // For an absent list Count is 0, and NewItem creates the list along with its first item.
    return NewItem(Count());
}

TXMLNode TXMLNodeCollection::InsertItem(int index) {
    return NewItem(index);
}

TXMLNode TXMLNodeCollection::AddTextItem(const QString& text) {
    TXMLNode item = AddItem();
    // A new item already has its node, so m_node is used without Resolved.
    setElementText(item.m_node, text.toUtf8());
    return item;
}

TXMLNode TXMLNodeCollection::InsertTextItem(int index, const QString& text) {
    // A bad index throws here, before any text is written.
    TXMLNode item = InsertItem(index);
    setElementText(item.m_node, text.toUtf8());
    return item;
}
