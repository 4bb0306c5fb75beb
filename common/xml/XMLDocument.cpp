#include "common/xml/XMLDocument.h"

#include "common/xml/XMLEncoding.h"
#include "common/xml/XMLError.h"

#include <QByteArrayView>

#include <algorithm>

namespace {

struct StatusText {
    pugi::xml_parse_status status;
    const char* text;
};

constexpr StatusText kStatusTexts[] = {
    {pugi::status_out_of_memory, "недостаточно памяти"},
    {pugi::status_unrecognized_tag, "неверный тег"},
    {pugi::status_bad_pi, "неверная инструкция обработки"},
    {pugi::status_bad_comment, "неверный комментарий"},
    {pugi::status_bad_cdata, "неверная секция CDATA"},
    {pugi::status_bad_doctype, "неверное объявление типа документа"},
    {pugi::status_bad_pcdata, "неверный текст элемента"},
    {pugi::status_bad_start_element, "неверный открывающий тег"},
    {pugi::status_bad_attribute, "неверный атрибут"},
    {pugi::status_bad_end_element, "неверный закрывающий тег"},
    {pugi::status_end_element_mismatch, "закрывающий тег не соответствует открывающему"},
    {pugi::status_no_document_element, "нет корневого элемента"},
};

QString statusText(pugi::xml_parse_status status) {
    for (const StatusText& known : kStatusTexts)
        if (known.status == status) return QString::fromUtf8(known.text);
    return QStringLiteral("ошибка разбора");
}

// In-place parsing rewrites the text, so the position of a fault is counted
// on a fresh copy of it.
QString parseErrorMessage(const pugi::xml_parse_result& result, const QByteArray& text) {
    XMLTextPosition position;
    position.Advance(
        QByteArrayView(text).first(std::clamp<qsizetype>(qsizetype(result.offset), 0, text.size())));
    return XMLParseErrorMessage(position.line, position.column, result.status);
}

template <class Reread> std::shared_ptr<XMLDocumentData> parse(QByteArray utf8, Reread reread) {
    auto doc = std::make_shared<XMLDocumentData>();
    doc->buffer = std::move(utf8);
    const pugi::xml_parse_result result = doc->Parse();
    if (!result) throw EXMLDocError(parseErrorMessage(result, reread()));
    return doc;
}

} // namespace

QString XMLParseErrorMessage(qint64 line, qint64 column, pugi::xml_parse_status status) {
    return XMLParseErrorMessage(line, column, statusText(status));
}

QString XMLParseErrorMessage(qint64 line, qint64 column, const QString& reason) {
    return QStringLiteral("Ошибка в XML-документе (строка %1, позиция %2): %3")
        .arg(line)
        .arg(column)
        .arg(reason);
}

void XMLTextPosition::Advance(QByteArrayView passed) {
    if (const qsizetype lastBreak = passed.lastIndexOf('\n'); lastBreak >= 0) {
        line += std::count(passed.begin(), passed.end(), '\n');
        column = 1;
        passed = passed.sliced(lastBreak + 1);
    }
    // UTF-16 units: one per character that does not continue another, two for one beyond U+FFFF.
    for (const char c : passed) {
        const uchar b = uchar(c);
        if ((b & 0xC0) != 0x80) ++column;
        if ((b & 0xF8) == 0xF0) ++column;
    }
}

const char* XMLRequireElementText(pugi::xml_node element) {
    if (const char* text = XMLElementText(element)) return text;
    throw EXMLDocError(QStringLiteral("Element \"%1\" does not contain a single text node")
                           .arg(QString::fromUtf8(element.name())));
}

pugi::xml_parse_result XMLDocumentData::Parse() {
    return document.load_buffer_inplace(buffer.data(), size_t(buffer.size()), kXMLParseOptions,
                                        pugi::encoding_utf8);
}

std::shared_ptr<const std::vector<pugi::xml_node>> XMLDocumentData::Children(pugi::xml_node parent,
                                                                             const char* itemTag) {
    auto& slot = m_children[Key{parent.internal_object(), itemTag}];
    if (!slot) {
        auto nodes = std::make_shared<std::vector<pugi::xml_node>>();
        for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_element && (!itemTag || XMLNameMatches(child.name(), itemTag)))
                nodes->push_back(child);
        slot = std::move(nodes);
    }
    return slot;
}

std::shared_ptr<XMLDocumentData> LoadXMLDocument(const QString& fileName) {
    return parse(ReadXMLFileAsUtf8(fileName), [&] { return ReadXMLFileAsUtf8(fileName); });
}

std::shared_ptr<XMLDocumentData> LoadXMLDocumentFromData(QByteArray data) {
    QByteArray utf8 = XMLDataAsUtf8(data);
    return parse(std::move(utf8), [&] { return XMLDataAsUtf8(data); });
}
