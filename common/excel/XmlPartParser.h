#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

// A pull-style XML parser over one part of a package, on expat. Elements and attributes reach the
// handlers by their local names (namespace prefixes vary between writers). A handler may suspend
// the parse to hand out what it has gathered, and may fail it with a message of our own.
//
// A part may not carry a document type declaration (no package part has one, and it is the door
// to entity expansion), and no token may grow past a few megabytes, so a hostile part costs
// bounded memory.
struct XML_ParserStruct;

namespace excel {

class ZipPartStream;

class XmlPartParser {
public:
    XmlPartParser(ZipPartStream& in, QString partName);
    virtual ~XmlPartParser();
    XmlPartParser(const XmlPartParser&) = delete;
    XmlPartParser& operator=(const XmlPartParser&) = delete;

    // Parses to the end of the part. Throws ReadError on malformed XML or a failure raised by a
    // handler.
    void parseAll();
    // Parses until a handler suspends (true) or the part ends (false). Throws as parseAll.
    bool parseUntilSuspended();

protected:
    virtual void startElement(std::string_view name, const char** attributes) = 0;
    virtual void endElement(std::string_view name) = 0;
    virtual void characters(std::string_view) {}

    // Called from a handler: the parse returns to parseUntilSuspended's caller after it.
    void suspend();
    // Called from a handler: the parse ends with ReadError(`message`); later events are dropped.
    void fail(const QString& message);
    bool failed() const { return !m_error.isEmpty(); }

    // The value of the attribute with that local name; `qualified` asks for one with a namespace
    // prefix (such as r:id). Null when absent.
    static const char* attribute(const char** attributes, std::string_view name, bool qualified = false);
    // "Книга Excel повреждена: в части "<part>" <what>".
    QString damaged(const QString& what) const;

private:
    static void onStart(void* self, const char* name, const char** attributes);
    static void onEnd(void* self, const char* name);
    static void onText(void* self, const char* text, int length);
    static void onDoctype(void* self, const char*, const char*, const char*, int);
    [[noreturn]] void throwError();

    ZipPartStream& m_in;
    QString m_part;
    XML_ParserStruct* m_parser = nullptr;
    QString m_error;
    std::int64_t m_fedSinceEvent = 0;
    bool m_suspended = false;
    bool m_final = false;
    bool m_done = false;
};

// The local part of an element or attribute name given by the parser.
std::string_view LocalName(const char* name);

} // namespace excel
