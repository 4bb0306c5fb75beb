#pragma once

#include "common/xml/XMLError.h"
#include "common/xml/XMLValue.h"

#include <QString>

#include <pugixml.hpp>

#include <memory>
#include <span>
#include <vector>

// Typed, reference-counted handles over the elements of a parsed XML document.
//
// A handle holds its document alive: the document and every node of it are
// freed when the last handle goes. Handles are cheap values; a handle of a
// model class (generated from a table, see XMLModelGen.h) reads and writes
// the members of its element by tag.
//
// Tags are matched by local name, so a prefixed or default-namespaced
// document reads like one without namespace; the match is case-sensitive.
// Reading an absent member never grows the document: an absent attribute or
// text element reads as the empty text, an absent complex child as an empty
// node of its class, an absent list as a list of no items. Writing through
// such an empty node creates the missing elements.
//
// A document is used by one thread at a time.

class XMLDocumentData;
class TXMLNode;

enum class XMLMemberKind { Attribute, LeafElement, ComplexChild, ListChild };

struct XMLTypeInfo;
using XMLTypeGetter = const XMLTypeInfo& (*)();

// One member of an element type: its tag, kind, value kind (attributes and
// leaf elements) or class (complex and list children).
struct XMLMemberInfo {
    const char* tag;
    XMLMemberKind kind;
    XMLValueKind value;
    XMLTypeGetter type;
};

// What a model class binds: its own members (element types) or its item tag
// and item class (list types; no item class for lists of text items).
struct XMLTypeInfo {
    const char* name;
    const XMLTypeInfo* base;
    bool isList;
    const char* itemTag;
    XMLTypeGetter itemType;
    std::span<const XMLMemberInfo> members;

    // True when a node bound to this type answers `other` (itself or a base).
    bool Is(const XMLTypeInfo& other) const;
    // The class registered for a child element of this local name, or null.
    const XMLTypeInfo* ChildType(const char* localName) const;
};

class TXMLNodeList;

class TXMLNode {
public:
    static const XMLTypeInfo& XMLType();

    TXMLNode() = default;

    // A null reference: no document behind it (a failed interface query, or
    // a document whose root is not the expected one).
    bool IsNull() const { return !m_doc; }
    explicit operator bool() const { return m_doc != nullptr; }
    // False for the empty stand-in of an absent element.
    bool Exists() const;

    QString NodeName() const;
    QString LocalName() const;
    // The element's text: empty for an empty element, the text of its one
    // text or CDATA node, and a failure for any other content.
    QString Text() const;

    bool HasAttribute(const char* name) const;
    QString AttributeText(const char* name) const;

    // The child elements in document order, each bound to the class its
    // parent registers for its tag (a plain node otherwise).
    TXMLNodeList ChildNodes() const;
    // The first child element of this local name, or a null node.
    TXMLNode FindChildNode(const char* tag) const;

    // The class this node is bound to.
    const XMLTypeInfo& BoundType() const;
    // This node as the model class T, or a null T when it does not answer T.
    template <class T> T As() const {
        if (IsNull() || !BoundType().Is(T::XMLType())) return T();
        T result = Rebound<T>(*this);
        static_cast<TXMLNode&>(result).m_type = m_type; // still a node of its own class
        return result;
    }
    // Binds this node to the model class T whatever it was bound to (used
    // for a document's root element).
    template <class T> T Bind() const { return IsNull() ? T() : Rebound<T>(*this); }

    // The document element of a loaded document, as a plain node.
    static TXMLNode DocumentElement(std::shared_ptr<XMLDocumentData> doc);
    // The same, bound to the model class `type` (for an element read on its
    // own, away from the parent that would register its class).
    static TXMLNode DocumentElement(std::shared_ptr<XMLDocumentData> doc, const XMLTypeInfo& type);

protected:
    template <class T> static T Rebound(const TXMLNode& node) {
        T result;
        static_cast<TXMLNode&>(result) = node;
        static_cast<TXMLNode&>(result).m_type = &T::XMLType();
        return result;
    }

    template <class K> typename K::Value ReadAttribute(const char* tag) const {
        return K::FromRaw(AttributeRaw(tag));
    }
    template <class K> void WriteAttribute(const char* tag, typename K::Param value) {
        WriteAttributeRaw(tag, K::ToRaw(value));
    }
    template <class K> typename K::Value ReadLeaf(const char* tag) const { return K::FromRaw(LeafRaw(tag)); }
    template <class K> void WriteLeaf(const char* tag, typename K::Param value) {
        WriteLeafRaw(tag, K::ToRaw(value));
    }
    template <class T> T ReadChild(const char* tag) const { return Rebound<T>(Child(tag)); }

    // The raw UTF-8 text of an attribute, null when absent.
    const char* AttributeRaw(const char* tag) const;
    // The raw text of the first child element of this tag, null when absent.
    const char* LeafRaw(const char* tag) const;
    void WriteAttributeRaw(const char* tag, const QByteArray& value);
    void WriteLeafRaw(const char* tag, const QByteArray& value);
    // The first child element of this tag, or an empty stand-in for it.
    TXMLNode Child(const char* tag) const;

    // The element behind this handle, null for an absent one that was not
    // created since.
    pugi::xml_node Resolved() const;
    // The element behind this handle, created (with its absent parents) when
    // it is missing.
    pugi::xml_node Materialize();
    void RequireNotNull() const;

    struct Absent;
    std::shared_ptr<XMLDocumentData> m_doc;
    mutable pugi::xml_node m_node;
    const XMLTypeInfo* m_type = nullptr;
    mutable std::shared_ptr<const Absent> m_absent;

    friend class TXMLNodeList;
    friend class TXMLNodeCollection;
    friend class XMLElement;
};

// A snapshot of child elements, indexed in constant time.
class TXMLNodeList {
public:
    TXMLNodeList() = default;
    int Count() const { return m_nodes ? int(m_nodes->size()) : 0; }
    // Fails with "List index out of bounds (%d)" outside 0 to Count - 1.
    TXMLNode Nodes(int index) const;
    TXMLNode operator[](int index) const { return Nodes(index); }

private:
    friend class TXMLNode;
    TXMLNode m_parent;
    std::shared_ptr<const std::vector<pugi::xml_node>> m_nodes;
};

// The base of list types: an element whose items are its child elements of
// one tag. The items are gathered once and then read by index in constant
// time; other children are no items.
class TXMLNodeCollection : public TXMLNode {
public:
    static const XMLTypeInfo& XMLType();

    int Count() const;

protected:
    // The item element at an index, bound to the item class (plain for text
    // items); fails with "List index out of bounds (%d)".
    TXMLNode ItemNode(int index) const;
    QString ItemText(int index) const { return ItemNode(index).Text(); }
    // A new item element after the last item, or before the item at `index`
    // (an index equal to Count appends).
    TXMLNode AddItem();
    TXMLNode InsertItem(int index);
    TXMLNode AddTextItem(const QString& text);
    TXMLNode InsertTextItem(int index, const QString& text);

private:
    const std::vector<pugi::xml_node>& Items() const;
    TXMLNode BindItem(pugi::xml_node node) const;
    TXMLNode NewItem(int index);
};
