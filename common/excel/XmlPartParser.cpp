/*
 * Feeds the inflated bytes of one package part to expat in chunks and passes expat's events on to
 * the subclass. Expat calls static functions with the object as user data, and these call the
 * virtual handlers. A handler answers by stopping expat, resumably or for good, and
 * parseUntilSuspended turns the resulting status into a return value or a ReadError. A failure's
 * message waits in m_error until expat has returned, so fail throws nothing through the C library.
 */
#include "common/excel/XmlPartParser.h"

#include "common/excel/ExcelError.h"
#include "common/excel/ZipPart.h"

#include <expat.h>

#include <cstring>

namespace excel {

namespace {

// Names reach us as written, with their prefix: the parser's namespace processing would cost a
// copy of the namespace's URI for every name, and the prefixes are all we need to strip.
constexpr char kPrefixSeparator = ':';
constexpr int kChunk = 1 << 16;
// Bytes that may pass without one event: more means one token is that long.
constexpr std::int64_t kMaxToken = 16 << 20;

} // namespace

std::string_view LocalName(const char* name) {
    const char* cut = std::strchr(name, kPrefixSeparator);
    return cut ? std::string_view(cut + 1) : std::string_view(name);
}

XmlPartParser::XmlPartParser(ZipPartStream& in, QString partName) : m_in(in), m_part(std::move(partName)) {
    m_parser = XML_ParserCreate(nullptr);
    if (!m_parser) throw ReadError(QStringLiteral("Недостаточно памяти для чтения книги Excel"));
    XML_SetUserData(m_parser, this);
    XML_SetElementHandler(m_parser, &XmlPartParser::onStart, &XmlPartParser::onEnd);
    XML_SetCharacterDataHandler(m_parser, &XmlPartParser::onText);
    XML_SetStartDoctypeDeclHandler(m_parser, &XmlPartParser::onDoctype);
}

XmlPartParser::~XmlPartParser() {
    XML_ParserFree(m_parser);
}

void XmlPartParser::parseAll() {
    while (parseUntilSuspended()) {
    }
}

bool XmlPartParser::parseUntilSuspended() {
    for (;;) {
        XML_Status status;
        // A suspended parse goes on with the bytes expat already holds, so no chunk is read here.
        // m_final keeps its value from the last read, so a parse suspended in the final chunk
        // still ends as done.
        if (m_suspended) {
            m_suspended = false;
            status = XML_ResumeParser(m_parser);
        } else if (m_done) {
            return false;
        } else {
            void* buffer = XML_GetBuffer(m_parser, kChunk);
            if (!buffer) throw ReadError(QStringLiteral("Недостаточно памяти для чтения книги Excel"));
            const int got = m_in.read(static_cast<char*>(buffer), kChunk);
            m_final = got == 0;
            m_fedSinceEvent += got;
            status = XML_ParseBuffer(m_parser, got, m_final);
        }
        if (status == XML_STATUS_ERROR || failed()) throwError();
        if (status == XML_STATUS_SUSPENDED) {
            m_suspended = true;
            return true;
        }
        // Checked after the chunk is parsed, because an event in it has then set the count to 0.
        // 256 full chunks of 65536 bytes without an event make exactly 16 MB and pass; the next
        // one throws.
        if (m_fedSinceEvent > kMaxToken)
            throw ReadError(damaged(QStringLiteral("слишком длинный элемент XML")));
        if (m_final) {
            m_done = true;
            return false;
        }
    }
}

void XmlPartParser::suspend() {
    XML_StopParser(m_parser, XML_TRUE);
}

// The first message wins. It must not be empty, since a non-empty m_error is what marks the parse
// as failed.
void XmlPartParser::fail(const QString& message) {
    if (failed()) return;
    m_error = message;
    XML_StopParser(m_parser, XML_FALSE);
}

const char* XmlPartParser::attribute(const char** attributes, std::string_view name, bool qualified) {
    for (; *attributes; attributes += 2) {
        const char* cut = std::strchr(attributes[0], kPrefixSeparator);
        // Namespace declarations are left out, or xmlns:r would answer a qualified search for r.
        if (qualified != (cut != nullptr) || std::strncmp(attributes[0], "xmlns", 5) == 0) continue;
        if ((cut ? std::string_view(cut + 1) : std::string_view(attributes[0])) == name) return attributes[1];
    }
    return nullptr;
}

QString XmlPartParser::damaged(const QString& what) const {
    return ReadError::Damaged(QStringLiteral("в части \"%1\" %2").arg(m_part, what)).message();
}

void XmlPartParser::onStart(void* self, const char* name, const char** attributes) {
    auto* parser = static_cast<XmlPartParser*>(self);
    // Expat may still deliver some events after it is stopped, and these must not reach the
    // subclass.
    if (parser->failed()) return;
    parser->m_fedSinceEvent = 0;
    parser->startElement(LocalName(name), attributes);
}

void XmlPartParser::onEnd(void* self, const char* name) {
    auto* parser = static_cast<XmlPartParser*>(self);
    if (parser->failed()) return;
    parser->m_fedSinceEvent = 0;
    parser->endElement(LocalName(name));
}

void XmlPartParser::onText(void* self, const char* text, int length) {
    auto* parser = static_cast<XmlPartParser*>(self);
    if (parser->failed()) return;
    parser->m_fedSinceEvent = 0;
    parser->characters(std::string_view(text, std::size_t(length)));
}

// Expat calls this before it reads the internal subset, so the parse fails before an entity is
// declared.
void XmlPartParser::onDoctype(void* self, const char*, const char*, const char*, int) {
    static_cast<XmlPartParser*>(self)->fail(
        static_cast<XmlPartParser*>(self)->damaged(QStringLiteral("объявлен тип документа (DTD)")));
}

void XmlPartParser::throwError() {
    // After fail, expat's own error says only that parsing was aborted, so the handler's message
    // goes first.
    if (failed()) throw ReadError(m_error);
    throw ReadError(damaged(QStringLiteral("ошибка XML в строке %1: %2")
                                .arg(XML_GetCurrentLineNumber(m_parser))
                                .arg(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(m_parser))))));
}

} // namespace excel
