#pragma once

#include "common/xml/XMLBinding.h"

#include <iterator>
#include <type_traits>

// Generators of model classes from a table of rows. A model table is a macro
// taking eight row macros:
//
//   ELEMENT(T, Base)          opens element type T (class TXML##T, derived from Base)
//     ATTR(T, Tag, Kind)      attribute Tag; Kind is Text, Integer, Unsigned or Boolean
//     LEAF(T, Tag, Kind)      child element Tag holding a value
//     CHILD(T, Tag, C)        child element Tag bound to element type C
//     LIST_CHILD(T, Tag, L)   child element Tag bound to list type L
//   END(T)                    closes element type T
//   TEXT_LIST(T, ItemTag)     list type T whose items are text elements ItemTag
//   ITEM_LIST(T, ItemTag, C)  list type T whose items are elements ItemTag of type C
//
// Accessors are named after their tags: Tag() reads, SetTag(value) writes
// attributes and leaf elements; a list offers Count(), the item accessor named
// after its item tag (also as Items), Add and Insert. IXML##T names the same
// class as TXML##T. A base element type must stand before the types derived
// from it.
//
// Expand in a header, in this order:
//   MODEL(XML_DECLARE_ELEMENT, XML_NOTHING, XML_NOTHING3, XML_NOTHING3, XML_NOTHING3, XML_NOTHING3,
//         XML_DECLARE_TEXT_LIST, XML_DECLARE_ITEM_LIST)
//   MODEL(XML_CLASS_ELEMENT, XML_CLASS_END, XML_CLASS_ATTR, XML_CLASS_LEAF, XML_CLASS_CHILD,
//         XML_CLASS_CHILD, XML_CLASS_TEXT_LIST, XML_CLASS_ITEM_LIST)
//   MODEL(XML_NOTHING2, XML_NOTHING, XML_NOTHING3, XML_NOTHING3, XML_INLINE_CHILD, XML_INLINE_LIST_CHILD,
//         XML_NOTHING2, XML_INLINE_ITEM_LIST)
// and once in a source file:
//   MODEL(XML_INFO_ELEMENT, XML_INFO_END, XML_INFO_ATTR, XML_INFO_LEAF, XML_INFO_CHILD,
//         XML_INFO_LIST_CHILD, XML_INFO_TEXT_LIST, XML_INFO_ITEM_LIST)

#define XML_NOTHING(a)
#define XML_NOTHING2(a, b)
#define XML_NOTHING3(a, b, c)

// Forward declarations.
#define XML_DECLARE_ELEMENT(T, Base)                                                                         \
    class TXML##T;                                                                                           \
    using IXML##T = TXML##T;
#define XML_DECLARE_TEXT_LIST(T, ItemTag) XML_DECLARE_ELEMENT(T, _)
#define XML_DECLARE_ITEM_LIST(T, ItemTag, C) XML_DECLARE_ELEMENT(T, _)

// Class bodies.
#define XML_CLASS_ELEMENT(T, Base)                                                                           \
    class TXML##T : public Base {                                                                            \
    public:                                                                                                  \
        using XMLBase = Base;                                                                                \
        static const XMLTypeInfo& XMLType();
#define XML_CLASS_END(T)                                                                                     \
    }                                                                                                        \
    ;
#define XML_CLASS_ATTR(T, Tag, Kind)                                                                         \
    XML##Kind::Value Tag() const {                                                                           \
        return ReadAttribute<XML##Kind>(#Tag);                                                               \
    }                                                                                                        \
    void Set##Tag(XML##Kind::Param value) {                                                                  \
        WriteAttribute<XML##Kind>(#Tag, value);                                                              \
    }
#define XML_CLASS_LEAF(T, Tag, Kind)                                                                         \
    XML##Kind::Value Tag() const {                                                                           \
        return ReadLeaf<XML##Kind>(#Tag);                                                                    \
    }                                                                                                        \
    void Set##Tag(XML##Kind::Param value) {                                                                  \
        WriteLeaf<XML##Kind>(#Tag, value);                                                                   \
    }
#define XML_CLASS_CHILD(T, Tag, C) TXML##C Tag() const;
#define XML_CLASS_TEXT_LIST(T, ItemTag)                                                                      \
    class TXML##T : public TXMLNodeCollection {                                                              \
    public:                                                                                                  \
        static const XMLTypeInfo& XMLType();                                                                 \
        QString ItemTag(int index) const { return ItemText(index); }                                         \
        QString Items(int index) const { return ItemText(index); }                                           \
        TXMLNode Add(const QString& text) { return AddTextItem(text); }                                      \
        TXMLNode Insert(int index, const QString& text) { return InsertTextItem(index, text); }              \
    };
#define XML_CLASS_ITEM_LIST(T, ItemTag, C)                                                                   \
    class TXML##T : public TXMLNodeCollection {                                                              \
    public:                                                                                                  \
        static const XMLTypeInfo& XMLType();                                                                 \
        TXML##C ItemTag(int index) const;                                                                    \
        TXML##C Items(int index) const;                                                                      \
        TXML##C Add();                                                                                       \
        TXML##C Insert(int index);                                                                           \
    };

// Accessors that need the classes they return.
#define XML_INLINE_CHILD(T, Tag, C)                                                                          \
    static_assert(!std::is_base_of_v<TXMLNodeCollection, TXML##C>, #T "." #Tag " is no list");               \
    inline TXML##C TXML##T::Tag() const {                                                                    \
        return ReadChild<TXML##C>(#Tag);                                                                     \
    }
#define XML_INLINE_LIST_CHILD(T, Tag, L)                                                                     \
    static_assert(std::is_base_of_v<TXMLNodeCollection, TXML##L>, #T "." #Tag " is a list");                 \
    inline TXML##L TXML##T::Tag() const {                                                                    \
        return ReadChild<TXML##L>(#Tag);                                                                     \
    }
#define XML_INLINE_ITEM_LIST(T, ItemTag, C)                                                                  \
    inline TXML##C TXML##T::ItemTag(int index) const {                                                       \
        return Rebound<TXML##C>(ItemNode(index));                                                            \
    }                                                                                                        \
    inline TXML##C TXML##T::Items(int index) const {                                                         \
        return Rebound<TXML##C>(ItemNode(index));                                                            \
    }                                                                                                        \
    inline TXML##C TXML##T::Add() {                                                                          \
        return Rebound<TXML##C>(AddItem());                                                                  \
    }                                                                                                        \
    inline TXML##C TXML##T::Insert(int index) {                                                              \
        return Rebound<TXML##C>(InsertItem(index));                                                          \
    }

// Binding data: the member rows of each element type, the item of each list.
#define XML_INFO_ELEMENT(T, Base)                                                                            \
    const XMLTypeInfo& TXML##T::XMLType() {                                                                  \
        static const XMLMemberInfo members[] = {
#define XML_INFO_ATTR(T, Tag, Kind) {#Tag, XMLMemberKind::Attribute, XMLValueKind::Kind, nullptr},
#define XML_INFO_LEAF(T, Tag, Kind) {#Tag, XMLMemberKind::LeafElement, XMLValueKind::Kind, nullptr},
#define XML_INFO_CHILD(T, Tag, C) {#Tag, XMLMemberKind::ComplexChild, XMLValueKind::None, &TXML##C::XMLType},
#define XML_INFO_LIST_CHILD(T, Tag, L)                                                                       \
    {#Tag, XMLMemberKind::ListChild, XMLValueKind::None, &TXML##L::XMLType},
#define XML_INFO_END(T)                                                                                      \
    { nullptr, XMLMemberKind::Attribute, XMLValueKind::None, nullptr }                                       \
    }                                                                                                        \
    ;                                                                                                        \
    static const XMLTypeInfo info{#T,      &TXML##T::XMLBase::XMLType(),                                     \
                                  false,   nullptr,                                                          \
                                  nullptr, std::span<const XMLMemberInfo>(members, std::size(members) - 1)}; \
    return info;                                                                                             \
    }
#define XML_INFO_TEXT_LIST(T, ItemTag)                                                                       \
    const XMLTypeInfo& TXML##T::XMLType() {                                                                  \
        static const XMLTypeInfo info{#T, &TXMLNodeCollection::XMLType(), true, #ItemTag, nullptr, {}};      \
        return info;                                                                                         \
    }
#define XML_INFO_ITEM_LIST(T, ItemTag, C)                                                                    \
    const XMLTypeInfo& TXML##T::XMLType() {                                                                  \
        static const XMLTypeInfo info{#T, &TXMLNodeCollection::XMLType(), true, #ItemTag, &TXML##C::XMLType, \
                                      {}};                                                                   \
        return info;                                                                                         \
    }
