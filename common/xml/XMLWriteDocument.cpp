/*
 * Builds an XML tree in memory and streams it out as windows-1251 text. Elements, attributes and
 * their already encoded values lie in an arena of blocks that is given up as a whole, so no node
 * is freed on its own. AddElement and PutAttribute add to m_length the bytes that Write will later
 * produce, so a change to the layout in Write must be matched in the length helpers. Text and
 * WriteXMLPartFile both take the text from Write, the second through a temporary file.
 */
#include "common/xml/XMLWriteDocument.h"

#include "common/core/Cp1251.h"
#include "common/core/FileWriteError.h"
#include "common/xml/XMLError.h"

#include <QSaveFile>

#include <algorithm>
#include <cerrno>

namespace {

constexpr std::size_t kBlockSize = 1024 * 1024;
// Blocks of documents that are gone, kept for the next document of the thread: an export makes
// one document after another, and fresh memory costs a page fault per page on first touch.
constexpr std::size_t kPooledBlocks = 64;
thread_local std::vector<std::unique_ptr<char[]>> t_blockPool;
constexpr qint64 kLineBreak = 2; // CR LF

// "<Tag/>"
qint64 EmptyElementLength(const XMLName& tag) {
    return tag.size() + 3;
}

// What turning "<Tag/>" into "<Tag>" CR LF "</Tag>" adds.
qint64 OpenedElementGrowth(const XMLName& tag) {
    // The open form takes 2n + 7 characters against n + 3, so a 3-letter tag grows from 6 to 13,
    // by 7.
    return tag.size() + 4;
}

// ' Name="value"'
qint64 AttributeLength(const XMLName& name, std::uint32_t valueSize) {
    return name.size() + valueSize + 4;
}

// False means the character's code is also its output byte, so callers can copy it without
// encoding. Non-ASCII letters count as true.
bool NeedsEscape(char16_t c) {
    return c < 0x20 || c > 0x7E || c == u'&' || c == u'<' || c == u'>' || c == u'"';
}

bool IsXMLCharacter(char16_t c) {
    return c >= 0x20 ? c != 0xFFFE && c != 0xFFFF : (c == u'\t' || c == u'\n' || c == u'\r');
}

// p stands on the ampersand. Returns the code point and sets `after` past the semicolon, or
// returns -1 for an unknown or unfinished reference, which the caller then reads as plain
// characters.
int EntityValue(const char* p, const char* end, const char** after) {
    const char* semicolon = std::find(p, end, ';');
    if (semicolon == end) return -1;
    const QByteArray name(p + 1, int(semicolon - p - 1));
    *after = semicolon + 1;
    if (name == "amp") return '&';
    if (name == "lt") return '<';
    if (name == "gt") return '>';
    if (name == "quot") return '"';
    if (name == "apos") return '\'';
    if (name.startsWith('#')) {
        bool ok = false;
        // For "&#1046;" the name is "#1046" and the value 1046; "&#x416;" gives the same in base
        // 16.
        const int value = name.startsWith("#x") ? name.mid(2).toInt(&ok, 16) : name.mid(1).toInt(&ok);
        return ok ? value : -1;
    }
    return -1;
}

} // namespace

QByteArray EscapeXMLAttribute(QStringView value) {
    if (std::none_of(value.begin(), value.end(), [](QChar c) { return NeedsEscape(c.unicode()); }))
        return value.toLatin1();
    QString text;
    text.reserve(value.size() + 16);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        switch (c) {
        case u'&': text += u"&amp;"; break;
        case u'<': text += u"&lt;"; break;
        case u'>': text += u"&gt;"; break;
        case u'"': text += u"&quot;"; break;
        case u'\t': text += u"&#9;"; break;
        case u'\n': text += u"&#10;"; break;
        case u'\r': text += u"&#13;"; break;
        default:
            text += IsXMLCharacter(c) ? QChar(c) : QChar(0xFFFD);
        }
    }
    // Encoding comes after escaping: the references it adds for characters the code page lacks
    // begin with an ampersand, which must not be escaped again.
    return EncodeCp1251(text);
}

XMLWriteDocument::XMLWriteDocument(XMLName rootTag) {
    m_root = static_cast<Element*>(Allocate(sizeof(Element), alignof(Element)));
    *m_root = Element{rootTag, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    m_length = EmptyElementLength(rootTag);
}

// Once the pool is full, the remaining blocks are freed with m_blocks. Element and Attribute
// pointers are dead from here on, since the thread's next document may overwrite the same memory.
XMLWriteDocument::~XMLWriteDocument() {
    for (auto& block : m_blocks)
        if (t_blockPool.size() < kPooledBlocks) t_blockPool.push_back(std::move(block));
}

// Hands out the next aligned piece of the current block: with alignment 8 and an address 5 past a
// multiple of 8, pad is 3. When the piece does not fit, the rest of the block is abandoned and a
// new one becomes current.
void* XMLWriteDocument::Allocate(std::size_t size, std::size_t align) {
    std::size_t pad = (align - reinterpret_cast<std::uintptr_t>(m_free) % align) % align;
    if (!m_free || pad + size > m_left) {
        const std::size_t blockSize = std::max(kBlockSize, size + align);
        if (blockSize == kBlockSize && !t_blockPool.empty()) {
            m_blocks.push_back(std::move(t_blockPool.back()));
            t_blockPool.pop_back();
        } else {
            // Not cleared: every byte is written before it is read. A larger block is never pooled.
            auto& blocks = blockSize == kBlockSize ? m_blocks : m_largeBlocks;
            blocks.push_back(std::unique_ptr<char[]>(new char[blockSize]));
        }
        m_free = (blockSize == kBlockSize ? m_blocks : m_largeBlocks).back().get();
        m_left = blockSize;
        pad = (align - reinterpret_cast<std::uintptr_t>(m_free) % align) % align;
    }
    char* at = m_free + pad;
    m_free = at + size;
    m_left -= pad + size;
    return at;
}

const char* XMLWriteDocument::Store(const char* data, std::size_t size) {
    char* at = static_cast<char*>(Allocate(size, 1));
    if (size) std::memcpy(at, data, size);
    return at;
}

// Length example: a root "<A/>" has 4 characters. Its first child B adds 5 for opening A and 6 for
// the line break and "<B/>", 15 in all, as Write gives. `before` must be null or a child of
// parent, because the search below has no end check.
XMLWriteDocument::Element* XMLWriteDocument::AddElement(Element* parent, XMLName tag, Element* before) {
    auto* child = static_cast<Element*>(Allocate(sizeof(Element), alignof(Element)));
    *child = Element{tag, parent, nullptr, nullptr, nullptr, nullptr, nullptr};
    if (!parent->firstChild) m_length += OpenedElementGrowth(parent->tag);
    m_length += kLineBreak + EmptyElementLength(tag);
    if (!before) {
        if (parent->lastChild)
            parent->lastChild->next = child;
        else
            parent->firstChild = child;
        parent->lastChild = child;
    } else if (parent->firstChild == before) {
        child->next = before;
        parent->firstChild = child;
    } else {
        // Siblings are linked forward only, so inserting before a later child walks the list from
        // its start. lastChild stays right because `before` still follows the new element.
        Element* previous = parent->firstChild;
        while (previous->next != before)
            previous = previous->next;
        child->next = before;
        previous->next = child;
    }
    // The element's own length counts in its ancestors' as they grow with it.
    return child;
}

XMLWriteDocument::Attribute* XMLWriteDocument::FindAttribute(const Element* element, const char* name) {
    for (Attribute* a = element->firstAttribute; a; a = a->next)
        if (std::strcmp(a->name.text(), name) == 0) return a;
    return nullptr;
}

void XMLWriteDocument::PutAttribute(Element* element, XMLName name, const char* stored, std::uint32_t size) {
    if (Attribute* existing = FindAttribute(element, name.text())) {
        // The cast makes the difference signed: going from 5 bytes to 3 must give -2. The old
        // value's bytes stay in the arena until the document goes.
        m_length += qint64(size) - existing->valueSize;
        existing->value = stored;
        existing->valueSize = size;
        return;
    }
    auto* attribute = static_cast<Attribute*>(Allocate(sizeof(Attribute), alignof(Attribute)));
    *attribute = Attribute{name, stored, size, nullptr};
    if (element->lastAttribute)
        element->lastAttribute->next = attribute;
    else
        element->firstAttribute = attribute;
    element->lastAttribute = attribute;
    m_length += AttributeLength(name, size);
}

void XMLWriteDocument::SetAttribute(Element* element, XMLName name, QStringView value) {
    // Most values (numbers, codes) are plain ASCII: they go straight into the arena.
    if (std::none_of(value.begin(), value.end(), [](QChar c) { return NeedsEscape(c.unicode()); })) {
        char* stored = static_cast<char*>(Allocate(std::size_t(value.size()), 1));
        for (qsizetype i = 0; i < value.size(); ++i)
            stored[i] = char(value[i].unicode());
        PutAttribute(element, name, stored, std::uint32_t(value.size()));
        return;
    }
    const QByteArray bytes = EscapeXMLAttribute(value);
    PutAttribute(element, name, Store(bytes.constData(), std::size_t(bytes.size())), std::uint32_t(bytes.size()));
}

void XMLWriteDocument::SetAsciiAttribute(Element* element, XMLName name, const char* value, std::uint32_t size) {
    PutAttribute(element, name, Store(value, size), size);
}

QString XMLWriteDocument::AttributeText(const Attribute* attribute) {
    if (!attribute) return {};
    QString text;
    const char* p = attribute->value;
    const char* const end = p + attribute->valueSize;
    while (p < end) {
        const char* after = nullptr;
        // An ampersand that starts no known reference is decoded as an ordinary character and the
        // scan moves on by one byte, so the loop always advances.
        const int entity = *p == '&' ? EntityValue(p, end, &after) : -1;
        if (entity >= 0) {
            const char32_t codePoint = char32_t(entity);
            text += QString::fromUcs4(&codePoint, 1);
            p = after;
        } else {
            text += DecodeCp1251(QByteArrayView(p, 1));
            ++p;
        }
    }
    return text;
}

void XMLWriteDocument::Write(const std::function<void(const char* data, qint64 size)>& sink) const {
    std::string buffer;
    buffer.reserve(1 << 20);
    auto flushIfFull = [&] {
        // Checked between elements, not within one, so a start tag longer than the 4096 bytes kept
        // spare can take the buffer past its reserve. The string then simply grows.
        if (buffer.size() >= (1 << 20) - 4096) {
            sink(buffer.data(), qint64(buffer.size()));
            buffer.clear();
        }
    };
    auto put = [&](const char* data, std::size_t size) { buffer.append(data, size); };
    auto startTag = [&](const Element* e) {
        buffer += '<';
        put(e->tag.text(), e->tag.size());
        for (const Attribute* a = e->firstAttribute; a; a = a->next) {
            buffer += ' ';
            put(a->name.text(), a->name.size());
            buffer += "=\"";
            put(a->value, a->valueSize);
            buffer += '"';
        }
    };
    // Walks the tree without recursion: down to the first child, on to the next sibling, up to
    // close the parent.
    const Element* e = m_root;
    while (e) {
        startTag(e);
        if (e->firstChild) {
            buffer += ">\r\n";
            e = e->firstChild;
            flushIfFull();
            continue;
        }
        buffer += "/>";
        flushIfFull();
        // Climbs while the current element is the last of its siblings, closing each parent on the
        // way. For A holding only B: after "<B/>" it writes "</A>", then reaches the root's null
        // parent and both loops end.
        while (e && !e->next) {
            e = e->parent;
            if (e) {
                buffer += "\r\n</";
                put(e->tag.text(), e->tag.size());
                buffer += '>';
            }
        }
        if (e) {
            buffer += "\r\n";
            e = e->next;
        }
    }
    if (!buffer.empty()) sink(buffer.data(), qint64(buffer.size()));
}

QByteArray XMLWriteDocument::Text() const {
    QByteArray text;
    text.reserve(m_length);
    Write([&](const char* data, qint64 size) { text.append(data, size); });
    return text;
}

// Until the commit the target file is untouched: leaving by an exception destroys the QSaveFile,
// which discards the temporary file.
void WriteXMLPartFile(const QString& path, const XMLWriteDocument& document) {
    QSaveFile file(path);
    // The system's reason is read where a call fails, before anything else can change it.
    int systemError = 0;
    const auto fail = [&] { throw FileWriteFailure(path, file, systemError); };
    if (!file.open(QIODevice::WriteOnly)) {
        systemError = errno;
        fail();
    }
    const auto put = [&](const char* data, qint64 size) {
        // Write cannot be stopped midway, so after a failure the remaining pieces are dropped here
        // and the error is raised once the walk is over. EIO stands in when errno is zero, because
        // a zero systemError would read as success.
        if (systemError || file.write(data, size) == size) return;
        systemError = errno ? errno : EIO;
    };
    put(kXMLDeclarationCp1251, qint64(sizeof kXMLDeclarationCp1251 - 1));
    document.Write(put);
    if (systemError) fail();
    // What waits in Qt's buffer is written here: a commit that fails to write it would still
    // give the file its name, empty or cut short.
    if (!file.flush()) {
        systemError = errno ? errno : EIO;
        fail();
    }
    // Cleared so that a commit failing without a system error is not reported with a leftover
    // code.
    errno = 0;
    if (!file.commit()) {
        systemError = errno;
        fail();
    }
}
