#pragma once

#include "common/xml/XMLWriteDocument.h"

#include <QString>
#include <QStringView>

#include <memory>

// Handles over the elements of an XMLWriteDocument, and the generators of the typed models that
// are only written (the cost results and the cost dictionary).
//
// A handle holds its document alive: the document goes with the last handle to it or to any of
// its elements. Elements appear in the order they are first created, attributes in the order
// they are first set; nothing is created before it is read or written.
class TXMLWriteNode {
public:
    TXMLWriteNode() = default;
    TXMLWriteNode(std::shared_ptr<XMLWriteDocument> document, XMLWriteDocument::Element* element)
        : m_document(std::move(document)), m_element(element) {}

    bool IsNull() const { return !m_element; }
    explicit operator bool() const { return m_element != nullptr; }
    QString NodeName() const { return QString::fromLatin1(m_element->tag.text(), m_element->tag.size()); }

    // Generic node operations: a new child element at the end of the children; the first child
    // of a tag, created at the end when there is none; an attribute set or read by name.
    TXMLWriteNode AddChild(XMLName tag) const { return Wrap<TXMLWriteNode>(AppendChild(tag)); }
    TXMLWriteNode ChildNode(XMLName tag) const { return Wrap<TXMLWriteNode>(FirstOrNewChild(tag)); }
    void SetAttribute(XMLName name, QStringView value) const { m_document->SetAttribute(m_element, name, value); }
    // A value of plain ASCII characters that needs no escaping (a formatted number, a code).
    void SetAsciiAttribute(XMLName name, const char* value, std::uint32_t size) const {
        m_document->SetAsciiAttribute(m_element, name, value, size);
    }
    bool HasAttribute(const char* name) const { return XMLWriteDocument::FindAttribute(m_element, name); }
    QString Attribute(const char* name) const {
        return XMLWriteDocument::AttributeText(XMLWriteDocument::FindAttribute(m_element, name));
    }
    // All child elements.
    int ChildCount() const;
    TXMLWriteNode ChildAt(int index) const { return Wrap<TXMLWriteNode>(ElementAt(nullptr, index)); }

    const std::shared_ptr<XMLWriteDocument>& Document() const { return m_document; }

protected:
    using Element = XMLWriteDocument::Element;

    template <class T> T Wrap(Element* element) const {
        T node;
        static_cast<TXMLWriteNode&>(node) = TXMLWriteNode(m_document, element);
        return node;
    }
    Element* AppendChild(XMLName tag) const { return m_document->AddElement(m_element, tag); }
    Element* FirstOrNewChild(XMLName tag) const;
    // Children of one tag (all children when tag is null): count, the one at an index (fails
    // with "List index out of bounds (%d)"), and a new one before the one at an index (after
    // the last of them when the index is their count).
    int CountOf(const XMLName* tag) const;
    Element* ElementAt(const XMLName* tag, int index) const;
    Element* InsertBefore(XMLName newTag, const XMLName* tag, int index) const;

    std::shared_ptr<XMLWriteDocument> m_document;
    Element* m_element = nullptr;
};

// A new document with its document element of type T (the model's root class).
template <class T> T NewXMLWriteDocument(XMLName rootTag) {
    auto document = std::make_shared<XMLWriteDocument>(rootTag);
    T root;
    static_cast<TXMLWriteNode&>(root) = TXMLWriteNode(document, document->Root());
    return root;
}

// Generators of model classes from a table. A model table is a macro taking seven row macros:
//
//   ELEMENT(T)                  opens element type T (class TXML##T; IXML##T names it too)
//     ATTR(T, Tag)              text attribute: Tag() reads, SetTag(text) writes
//     CHILD(T, Tag, C)          single child element Tag of type C, created when first read
//     MEMBER_LIST(T, Tag, L)    the repeated children Tag of the element, as list type L
//     ITEMS(T, ItemTag, C)      the element is a collection of ItemTag children of type C
//   END(T)
//   LIST(L, ItemTag, C)         member list type L: the owner's ItemTag children of type C
//
// A collection and a list offer Count(), Items(index), Add() and Insert(index). Type names are
// expanded before they are pasted, so a table may spell a common prefix with a macro. Expand:
//   MODEL(XMLW_DECLARE, XMLW_NOTHING, XMLW_NOTHING2, XMLW_NOTHING3, XMLW_NOTHING3, XMLW_NOTHING3,
//         XMLW_DECLARE_LIST)
//   MODEL(XMLW_CLASS_ELEMENT, XMLW_CLASS_END, XMLW_CLASS_ATTR, XMLW_CLASS_CHILD,
//         XMLW_CLASS_MEMBER_LIST, XMLW_CLASS_ITEMS, XMLW_CLASS_LIST)
//   MODEL(XMLW_NOTHING, XMLW_NOTHING, XMLW_NOTHING2, XMLW_INLINE_CHILD, XMLW_INLINE_MEMBER_LIST,
//         XMLW_INLINE_ITEMS, XMLW_INLINE_LIST)

#define XMLW_CAT_(a, b) a##b
#define XMLW_CAT(a, b) XMLW_CAT_(a, b)
#define XMLW_T(T) XMLW_CAT(TXML, T)
#define XMLW_NOTHING(a)
#define XMLW_NOTHING2(a, b)
#define XMLW_NOTHING3(a, b, c)

#define XMLW_DECLARE(T)                                                                                      \
    class XMLW_T(T);                                                                                         \
    using XMLW_CAT(IXML, T) = XMLW_T(T);
#define XMLW_DECLARE_LIST(L, ItemTag, C) XMLW_DECLARE(L)

#define XMLW_CLASS_ELEMENT(T)                                                                                \
    class XMLW_T(T) : public TXMLWriteNode {                                                                 \
    public:
#define XMLW_CLASS_END(T)                                                                                    \
    }                                                                                                        \
    ;
#define XMLW_CLASS_ATTR(T, Tag)                                                                              \
    QString Tag() const { return Attribute(#Tag); }                                                          \
    void XMLW_CAT(Set, Tag)(QStringView value) const { SetAttribute(#Tag, value); }
#define XMLW_CLASS_CHILD(T, Tag, C) XMLW_T(C) Tag() const;
#define XMLW_CLASS_MEMBER_LIST(T, Tag, L) XMLW_T(L) Tag() const;
#define XMLW_CLASS_ITEMS(T, ItemTag, C)                                                                      \
    int Count() const { return CountOf(&kItemTag); }                                                         \
    XMLW_T(C) Items(int index) const;                                                                        \
    XMLW_T(C) Add() const;                                                                                   \
    XMLW_T(C) Insert(int index) const;                                                                       \
    static constexpr XMLName kItemTag{#ItemTag};
#define XMLW_CLASS_LIST(L, ItemTag, C)                                                                       \
    XMLW_CLASS_ELEMENT(L)                                                                                    \
    int Count() const { return CountOf(&kItemTag); }                                                         \
    XMLW_T(C) Items(int index) const;                                                                        \
    XMLW_T(C) Add() const;                                                                                   \
    XMLW_T(C) Insert(int index) const;                                                                       \
    static constexpr XMLName kItemTag{#ItemTag};                                                             \
    XMLW_CLASS_END(L)

#define XMLW_INLINE_CHILD(T, Tag, C)                                                                         \
    inline XMLW_T(C) XMLW_T(T)::Tag() const { return Wrap<XMLW_T(C)>(FirstOrNewChild(#Tag)); }
#define XMLW_INLINE_MEMBER_LIST(T, Tag, L)                                                                   \
    inline XMLW_T(L) XMLW_T(T)::Tag() const { return Wrap<XMLW_T(L)>(m_element); }
// A collection's content is its items alone, so a position among the items is a position among
// all its children; a member list counts only the children of its tag.
#define XMLW_INLINE_ITEMS(T, ItemTag, C)                                                                     \
    inline XMLW_T(C) XMLW_T(T)::Items(int index) const { return Wrap<XMLW_T(C)>(ElementAt(&kItemTag, index)); } \
    inline XMLW_T(C) XMLW_T(T)::Add() const { return Wrap<XMLW_T(C)>(AppendChild(kItemTag)); }           \
    inline XMLW_T(C) XMLW_T(T)::Insert(int index) const {                                                    \
        return Wrap<XMLW_T(C)>(InsertBefore(kItemTag, nullptr, index));                                      \
    }
#define XMLW_INLINE_LIST(L, ItemTag, C)                                                                      \
    inline XMLW_T(C) XMLW_T(L)::Items(int index) const { return Wrap<XMLW_T(C)>(ElementAt(&kItemTag, index)); } \
    inline XMLW_T(C) XMLW_T(L)::Add() const { return Wrap<XMLW_T(C)>(AppendChild(kItemTag)); }           \
    inline XMLW_T(C) XMLW_T(L)::Insert(int index) const {                                                    \
        return Wrap<XMLW_T(C)>(InsertBefore(kItemTag, &kItemTag, index));                                    \
    }

#define XMLW_MODEL(MODEL)                                                                                    \
    MODEL(XMLW_DECLARE, XMLW_NOTHING, XMLW_NOTHING2, XMLW_NOTHING3, XMLW_NOTHING3, XMLW_NOTHING3,            \
          XMLW_DECLARE_LIST)                                                                                 \
    MODEL(XMLW_CLASS_ELEMENT, XMLW_CLASS_END, XMLW_CLASS_ATTR, XMLW_CLASS_CHILD, XMLW_CLASS_MEMBER_LIST,     \
          XMLW_CLASS_ITEMS, XMLW_CLASS_LIST)                                                                 \
    MODEL(XMLW_NOTHING, XMLW_NOTHING, XMLW_NOTHING2, XMLW_INLINE_CHILD, XMLW_INLINE_MEMBER_LIST,             \
          XMLW_INLINE_ITEMS, XMLW_INLINE_LIST)
