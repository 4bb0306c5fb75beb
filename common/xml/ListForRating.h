#pragma once

#include "common/xml/ListForRatingModel.h"
#include "common/xml/XMLModelGen.h"

#include <QString>

// The valuation-list document model: one class per type of the list-for-rating
// schema (TXMLtParcel, IXMLtParcel, ...), generated from ListForRatingModel.h.

LIST_FOR_RATING_MODEL(XML_DECLARE_ELEMENT, XML_NOTHING, XML_NOTHING3, XML_NOTHING3, XML_NOTHING3,
                      XML_NOTHING3, XML_DECLARE_TEXT_LIST, XML_DECLARE_ITEM_LIST)

LIST_FOR_RATING_MODEL(XML_CLASS_ELEMENT, XML_CLASS_END, XML_CLASS_ATTR, XML_CLASS_LEAF, XML_CLASS_CHILD,
                      XML_CLASS_CHILD, XML_CLASS_TEXT_LIST, XML_CLASS_ITEM_LIST)

LIST_FOR_RATING_MODEL(XML_NOTHING2, XML_NOTHING, XML_NOTHING3, XML_NOTHING3, XML_INLINE_CHILD,
                      XML_INLINE_LIST_CHILD, XML_NOTHING2, XML_INLINE_ITEM_LIST)

// Loads a valuation list. The result holds the whole document until the last
// handle of it goes; it is null when the document's root is not
// "ListForRating". Throws EXMLDocError when the file cannot be read or is not
// well-formed XML.
IXMLListForRating LoadListForRating(const QString& fileName);

// The same for a document already in memory.
IXMLListForRating LoadListForRatingFromData(const QByteArray& data);
