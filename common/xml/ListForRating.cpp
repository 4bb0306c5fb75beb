/*
 * Expands the model with the XML_INFO macros and loads a document from a file or from memory; both
 * loaders parse first, then leave the root check and the binding to bindRoot.
 */
#include "common/xml/ListForRating.h"

#include "common/xml/XMLDocument.h"

LIST_FOR_RATING_MODEL(XML_INFO_ELEMENT, XML_INFO_END, XML_INFO_ATTR, XML_INFO_LEAF, XML_INFO_CHILD,
                      XML_INFO_LIST_CHILD, XML_INFO_TEXT_LIST, XML_INFO_ITEM_LIST)

namespace {

IXMLListForRating bindRoot(std::shared_ptr<XMLDocumentData> doc) {
    const TXMLNode root = TXMLNode::DocumentElement(std::move(doc));
    // The local name leaves out a namespace prefix, so a prefixed root passes too.
    if (root.LocalName() != QLatin1String("ListForRating")) return {};
    return root.Bind<TXMLListForRating>();
}

} // namespace

IXMLListForRating LoadListForRating(const QString& fileName) {
    return bindRoot(LoadXMLDocument(fileName));
}

IXMLListForRating LoadListForRatingFromData(const QByteArray& data) {
    return bindRoot(LoadXMLDocumentFromData(data));
}
