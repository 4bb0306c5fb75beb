#include "common/xml/ListForRatingStream.h"

#include "common/xml/XMLDocument.h"
#include "common/xml/XMLEncoding.h"
#include "common/xml/XMLError.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

constexpr qsizetype kHeadSize = 1024;
constexpr char kRootTag[] = "ListForRating";
constexpr char kObjectsTag[] = "Objects";
constexpr char kListInfoTag[] = "ListInfo";

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A table of the bytes of `bytes`, for scans that stop at any of them at one look per byte.
using ByteSet = std::array<bool, 256>;
constexpr ByteSet byteSet(std::string_view bytes) {
    ByteSet set{};
    for (const char c : bytes)
        set[static_cast<unsigned char>(c)] = true;
    return set;
}
// The bytes that end a tag's name, and those a start tag is scanned to (its end, a quote, or a
// '<' that makes it malformed).
constexpr ByteSet kNameEnd = byteSet(" \t\r\n/>");
constexpr ByteSet kStartTagStop = byteSet("><\"'");

bool in(const ByteSet& set, char c) {
    return set[static_cast<unsigned char>(c)];
}

QByteArrayView localName(QByteArrayView name) {
    const qsizetype colon = name.lastIndexOf(':');
    return colon < 0 ? name : name.sliced(colon + 1);
}

// The name of the tag that starts at `at` ("<name ..." or "</name ...").
QByteArrayView tagNameAt(QByteArrayView text, qsizetype at) {
    qsizetype begin = at + 1;
    if (begin < text.size() && text[begin] == '/') ++begin;
    qsizetype end = begin;
    while (end < text.size() && !in(kNameEnd, text[end]))
        ++end;
    return text.sliced(begin, end - begin);
}

// One attribute of a start tag: its name and its whole text (name="value").
struct Attribute {
    QByteArrayView name;
    QByteArrayView text;
};

// The attributes of the start tag `tag` ("<name a='1' ...>"), as far as they
// are well-formed; the parser of the document judges the rest.
std::vector<Attribute> attributesOf(QByteArrayView tag) {
    std::vector<Attribute> attributes;
    qsizetype i = tagNameAt(tag, 0).size() + 1;
    const qsizetype size = tag.size();
    for (;;) {
        while (i < size && isSpace(tag[i]))
            ++i;
        const qsizetype nameBegin = i;
        while (i < size && !isSpace(tag[i]) && tag[i] != '=' && tag[i] != '/' && tag[i] != '>')
            ++i;
        if (i == nameBegin) return attributes;
        const qsizetype nameEnd = i;
        while (i < size && (isSpace(tag[i]) || tag[i] == '='))
            ++i;
        if (i >= size || (tag[i] != '"' && tag[i] != '\'')) return attributes;
        const qsizetype close = tag.indexOf(tag[i], i + 1);
        if (close < 0) return attributes;
        i = close + 1;
        attributes.push_back(
            {tag.sliced(nameBegin, nameEnd - nameBegin), tag.sliced(nameBegin, i - nameBegin)});
    }
}

bool isNamespaceDeclaration(QByteArrayView name) {
    return name == "xmlns" || name.startsWith("xmlns:");
}

// The member of "Objects" that is the list of this local name, or null.
const XMLMemberInfo* objectListNamed(QByteArrayView local) {
    for (const XMLMemberInfo& member : TXMLListForRating_Objects::XMLType().members)
        if (member.kind == XMLMemberKind::ListChild && local == member.tag) return &member;
    return nullptr;
}

} // namespace

// The declarations in scope inside the element of start tag `tag`: those of
// its parent, each replaced by one of the same name that the tag makes.
ListForRatingStream::Namespaces ListForRatingStream::Namespaces::Inside(QByteArrayView tag) const {
    Namespaces inside = *this;
    bool changed = false;
    for (const Attribute& a : attributesOf(tag)) {
        if (!isNamespaceDeclaration(a.name)) continue;
        auto same = std::find_if(inside.declarations.begin(), inside.declarations.end(),
                                 [&](const Declaration& d) { return d.name == a.name; });
        if (same == inside.declarations.end())
            inside.declarations.push_back({a.name.toByteArray(), a.text.toByteArray()});
        else
            same->text = a.text.toByteArray();
        changed = true;
    }
    if (changed) {
        inside.text.clear();
        for (const Declaration& d : inside.declarations)
            inside.text += ' ' + d.text;
    }
    return inside;
}

// The declarations in scope that the start tag of `element` does not make itself.
QByteArray ListForRatingStream::Namespaces::MissingFrom(QByteArrayView element) const {
    const qsizetype tagEnd = element.indexOf('>');
    const QByteArrayView startTag = element.first(tagEnd < 0 ? element.size() : tagEnd + 1);
    if (!startTag.contains("xmlns")) return text;
    const std::vector<Attribute> own = attributesOf(startTag);
    QByteArray missing;
    for (const Declaration& d : declarations)
        if (std::none_of(own.begin(), own.end(), [&](const Attribute& o) { return o.name == d.name; }))
            missing += ' ' + d.text;
    return missing;
}

ListForRatingStream::ListForRatingStream(const QString& fileName, qint64 chunkSize)
    : m_file(fileName), m_chunkSize(std::max<qint64>(chunkSize, 1)) {
    if (!m_file.open(QIODevice::ReadOnly))
        throw EXMLDocError(
            QStringLiteral("Не удалось открыть файл \"%1\": %2").arg(fileName, m_file.errorString()));
    m_fileSize = m_file.size();
    m_decoder = std::make_unique<XMLChunkDecoder>(m_file.peek(kHeadSize));
    Walk(); // up to the first object or the end
}

ListForRatingStream::~ListForRatingStream() = default;

qint64 ListForRatingStream::BytesRead() const {
    return m_file.pos();
}

qint64 ListForRatingStream::FileSize() const {
    return m_fileSize;
}

double ListForRatingStream::ReadShare() const {
    const qint64 size = FileSize();
    const qint64 decoded = m_bufStart + m_buf.size();
    if (size <= 0 || decoded <= 0) return 1;
    // The text passed, turned back into bytes of the file at the rate the file has decoded so far.
    const double passed = double(m_bufStart + m_pos) * double(BytesRead()) / double(decoded);
    return std::clamp(passed / double(size), 0.0, 1.0);
}

bool ListForRatingStream::NextObject(ListForRatingObject& object) {
    try {
        while (!m_done)
            if (Walk() == Step::Item) {
                object = ReadItem();
                return true;
            }
    } catch (...) {
        m_done = true; // a stream that failed reads no further
        throw;
    }
    return false;
}

bool ListForRatingStream::ListInfoFollowsObjects() {
    for (ListForRatingObject object; NextObject(object);) {
    }
    return m_listInfoAfterHead;
}

// ---- Reading and positions ----

bool ListForRatingStream::Refill() {
    if (m_textCut) FailAtTextFault();
    if (m_eof) return false;
    Compact(m_itemStart >= 0 ? m_itemStart : m_pos);
    m_raw.resize(qsizetype(m_chunkSize));
    const qint64 read = m_file.read(m_raw.data(), m_chunkSize);
    if (read < 0)
        throw EXMLDocError(QStringLiteral("Не удалось прочитать файл \"%1\": %2")
                               .arg(m_file.fileName(), m_file.errorString()));
    m_eof = read == 0 || m_file.atEnd();
    // The text up to a fault of the text is read on (as far as it goes) before the fault is
    // named, so that a fault before it is named first, as the reader of the whole document does.
    if (!m_decoder->Append(QByteArrayView(m_raw.constData(), qsizetype(read)), m_buf, m_eof) &&
        !m_decoder->FailedOnWholeText()) {
        m_textCut = true;
        m_eof = false; // a construct the fault cuts off is no fault of its own
    }
    return true;
}

// Names the fault where the text ends before the document does; a fault the parser finds before
// the construct the cut leaves open (the object being read, or the head) comes first.
void ListForRatingStream::FailAtTextFault() {
    if (m_itemStart >= 0) {
        const ItemDocument parsed = ParseItemText(m_buf.size());
        const qsizetype open = XMLCutConstructStart(QByteArrayView(m_buf).sliced(m_itemStart));
        if (parsed.fault) {
            const qsizetype offset = ItemTextOffset(parsed);
            if (offset < open) Fail(m_itemStart + offset, parsed.fault.reason);
        }
    } else if (m_rootSeen) {
        FinishHead();
    }
    FailAtTextOffset(m_decoder->FailedAt(), m_decoder->FailureReason());
}

// Drops the text before `keepFrom`, which has been dealt with.
void ListForRatingStream::Compact(qsizetype keepFrom) {
    if (keepFrom <= 0) return;
    m_buf.remove(0, keepFrom);
    m_bufStart += keepFrom;
    m_pos -= keepFrom;
    if (m_itemStart >= 0) m_itemStart -= keepFrom;
}

void ListForRatingStream::Fail(qsizetype at, pugi::xml_parse_status status) const {
    Fail(at, XMLParseStatusText(status));
}

void ListForRatingStream::Fail(qsizetype at, const QString& reason) const {
    FailAtTextOffset(m_bufStart + std::clamp<qsizetype>(at, 0, m_buf.size()), reason);
}

void ListForRatingStream::FailAtTextOffset(qint64 offset, const QString& reason) const {
    const XMLTextPosition at = PositionOf(offset);
    throw EXMLDocError(XMLParseErrorMessage(at.line, at.column, reason));
}

// The line and column of a fault are only needed then: they are counted on the
// text read again from the start of the file.
XMLTextPosition ListForRatingStream::PositionOf(qint64 offset) const {
    XMLTextPosition position;
    QFile file(m_file.fileName());
    if (file.open(QIODevice::ReadOnly)) {
        XMLChunkDecoder decoder(file.peek(kHeadSize));
        QByteArray text;
        for (qint64 passed = 0; passed < offset;) {
            const QByteArray raw = file.read(std::max<qint64>(m_chunkSize, 1 << 16));
            if (raw.isEmpty()) break;
            text.clear();
            const bool decoded = decoder.Append(raw, text, file.atEnd());
            const qsizetype take = qsizetype(std::min<qint64>(text.size(), offset - passed));
            position.Advance(QByteArrayView(text).first(take));
            passed += take;
            if (!decoded) break;
        }
    }
    return position;
}

// ---- Tokens ----

// The token at `at`: text up to the next tag, a tag, or other markup
// (comment, CDATA, processing instruction, doctype). More when the buffer ends
// inside it and more of the file is to come; Malformed when it is no markup
// or the file ends inside it.
ListForRatingStream::Scan ListForRatingStream::ScanToken(qsizetype at, Token& token) const {
    const char* const data = m_buf.constData();
    const qsizetype size = m_buf.size();
    const Scan incomplete = m_eof ? Scan::Malformed : Scan::More;
    auto closedBy = [&](qsizetype from, const char* end) {
        const qsizetype found = m_buf.indexOf(end, from);
        if (found < 0) return incomplete;
        token = {TokenKind::Markup, at, found + qsizetype(std::strlen(end))};
        return Scan::Token;
    };
    auto quoteEnd = [&](qsizetype quote) -> qsizetype {
        const void* close = std::memchr(data + quote + 1, data[quote], size_t(size - quote - 1));
        return close ? static_cast<const char*>(close) - data + 1 : -1;
    };

    if (data[at] != '<') {
        const void* next = std::memchr(data + at, '<', size_t(size - at));
        if (!next && !m_eof) return Scan::More;
        token = {TokenKind::Text, at, next ? static_cast<const char*>(next) - data : size};
        return Scan::Token;
    }
    if (size - at < 2) return incomplete;
    const QByteArrayView rest(data + at, size - at);
    switch (data[at + 1]) {
    case '?':
        return closedBy(at + 2, "?>");
    case '!':
        if (rest.size() < 9 && !m_eof) return Scan::More;
        if (rest.startsWith("<!--")) return closedBy(at + 4, "-->");
        if (rest.startsWith("<![CDATA[")) return closedBy(at + 9, "]]>");
        if (rest.startsWith("<!DOCTYPE")) {
            // Skipped whole, internal subset included: nothing in it is used.
            int brackets = 0;
            for (qsizetype i = at + 9; i < size;) {
                const char c = data[i];
                if (c == '"' || c == '\'') {
                    i = quoteEnd(i);
                    if (i < 0) return incomplete;
                    continue;
                }
                if (c == '<' && QByteArrayView(data + i, size - i).startsWith("<!--")) {
                    const qsizetype close = m_buf.indexOf("-->", i + 4);
                    if (close < 0) return incomplete;
                    i = close + 3;
                    continue;
                }
                if (c == '[') ++brackets;
                if (c == ']') --brackets;
                if (c == '>' && brackets <= 0) {
                    token = {TokenKind::Markup, at, i + 1};
                    return Scan::Token;
                }
                ++i;
            }
            return incomplete;
        }
        return Scan::Malformed;
    case '/': {
        const void* close = std::memchr(data + at + 2, '>', size_t(size - at - 2));
        if (!close) return incomplete;
        token = {TokenKind::EndTag, at, static_cast<const char*>(close) - data + 1};
        return Scan::Token;
    }
    default:
        break;
    }
    if (isSpace(data[at + 1]) || data[at + 1] == '>' || data[at + 1] == '<') return Scan::Malformed;
    // A start tag: '>' ends it unless it stands in a quoted attribute value.
    for (qsizetype i = at + 1;;) {
        while (i < size && !in(kStartTagStop, data[i]))
            ++i;
        if (i == size) return incomplete;
        const char c = data[i];
        if (c == '>') {
            token = {data[i - 1] == '/' ? TokenKind::EmptyTag : TokenKind::StartTag, at, i + 1};
            return Scan::Token;
        }
        if (c == '<') return Scan::Malformed;
        i = quoteEnd(i);
        if (i < 0) return incomplete;
    }
}

// Reports a fault found from `from` on as the parser of the whole document
// would: the rest of the text read is parsed from there.
void ListForRatingStream::FailByParsing(qsizetype from) {
    QByteArray text = m_buf.sliced(from);
    pugi::xml_document doc;
    const pugi::xml_parse_result result =
        doc.load_buffer_inplace(text.data(), size_t(text.size()), kXMLParseOptions, pugi::encoding_utf8);
    if (!result) Fail(from + qsizetype(result.offset), result.status);
    Fail(from, pugi::status_bad_start_element);
}

// ---- The walk through the document's structure ----

ListForRatingStream::Step ListForRatingStream::Walk() {
    for (;;) {
        Token token;
        const Scan scan = m_pos < m_buf.size() ? ScanToken(m_pos, token) : Scan::More;
        if (scan == Scan::Malformed) FailByParsing(m_pos);
        if (scan == Scan::More) {
            if (Refill()) continue;
            // The parser reports a fault at the end of a document on its last character.
            if (!m_open.empty()) Fail(m_buf.size() - 1, pugi::status_end_element_mismatch);
            if (!m_rootSeen) Fail(m_buf.size() - 1, pugi::status_no_document_element);
            FinishHead();
            // A fault of the whole text is named once the document is found sound otherwise.
            if (m_decoder->Failed()) FailAtTextOffset(m_decoder->FailedAt(), m_decoder->FailureReason());
            m_done = true;
            return Step::End;
        }
        const Step step = m_open.empty() ? OnRootLevel(token) : OnElementLevel(token);
        if (step != Step::Continue) return step;
    }
}

// Before and after the root: the prolog (declaration, doctype, comments) is
// skipped, as is anything after the root.
ListForRatingStream::Step ListForRatingStream::OnRootLevel(const Token& token) {
    switch (token.kind) {
    case TokenKind::Text:
    case TokenKind::Markup:
        break;
    case TokenKind::EndTag:
        FailByParsing(token.begin);
    case TokenKind::StartTag:
    case TokenKind::EmptyTag:
        if (m_rootSeen) {
            PushStart(token, Role::Skipped);
            break;
        }
        m_rootSeen = true;
        if (localName(tagNameAt(m_buf, token.begin)) != kRootTag) {
            // A document of another kind: no head and no objects.
            m_headDone = true;
            m_done = true;
            return Step::End;
        }
        CopyToHead(token.begin, token.end);
        PushStart(token, Role::Root);
        break;
    }
    m_pos = token.end;
    return Step::Continue;
}

ListForRatingStream::Step ListForRatingStream::OnElementLevel(const Token& token) {
    const Open& parent = m_open.back();
    const bool copy = !m_headDone && parent.role != Role::Skipped;
    if (token.kind == TokenKind::StartTag || token.kind == TokenKind::EmptyTag) {
        const QByteArrayView local = localName(tagNameAt(m_buf, token.begin));
        Role role = Role::Skipped;
        switch (parent.role) {
        case Role::Root:
            if (local == kObjectsTag) {
                if (!m_objectsSeen) role = Role::Objects;
                m_objectsSeen = true;
            } else if (!m_headDone) {
                role = Role::Copied;
            } else if (local == kListInfoTag) {
                m_listInfoAfterHead = true;
            }
            break;
        case Role::Copied:
            role = Role::Copied;
            break;
        case Role::Objects:
            if (const XMLMemberInfo* list = objectListNamed(local);
                list && std::find(m_listsSeen.begin(), m_listsSeen.end(), list->tag) == m_listsSeen.end()) {
                m_listsSeen.push_back(list->tag);
                role = Role::List;
            }
            break;
        case Role::List:
            if (local == parent.itemTag) {
                if (!m_headDone) {
                    FinishHead(); // the object is read on the next call
                    return Step::HeadDone;
                }
                m_itemStart = token.begin;
                m_itemSelfClosed = token.kind == TokenKind::EmptyTag;
                m_pos = token.end;
                return Step::Item;
            }
            break;
        case Role::Skipped:
            break;
        }
        if (role != Role::Skipped && !m_headDone) CopyToHead(token.begin, token.end);
        PushStart(token, role);
    } else {
        if (token.kind == TokenKind::EndTag) PopEnd(token);
        if (copy) CopyToHead(token.begin, token.end);
    }
    m_pos = token.end;
    return Step::Continue;
}

void ListForRatingStream::PushStart(const Token& token, Role role) {
    if (token.kind == TokenKind::EmptyTag) return;
    const QByteArrayView tag = QByteArrayView(m_buf).sliced(token.begin, token.end - token.begin);
    Open open;
    open.role = role;
    open.name = tagNameAt(tag, 0).toByteArray();
    if (role == Role::Root || role == Role::Objects || role == Role::List)
        open.namespaces = m_open.empty() ? Namespaces().Inside(tag) : m_open.back().namespaces.Inside(tag);
    if (role == Role::List) {
        const XMLMemberInfo* list = objectListNamed(localName(open.name));
        const XMLTypeInfo& listType = list->type();
        open.listTag = list->tag;
        open.itemTag = listType.itemTag;
        open.itemType = &listType.itemType();
    }
    m_open.push_back(std::move(open));
}

void ListForRatingStream::PopEnd(const Token& token) {
    if (tagNameAt(m_buf, token.begin) != m_open.back().name)
        Fail(token.begin + 2, pugi::status_end_element_mismatch);
    m_open.pop_back();
}

// ---- Objects ----

// Finds the end of the object that starts at m_itemStart, reading on as far
// as needed. An end tag that does not match ends the search there: the
// object's parser then reports the fault as the whole document's would.
qsizetype ListForRatingStream::ScanItemEnd() {
    if (m_itemSelfClosed) return m_pos;
    // The open elements' names, as offsets from the object's start, which
    // stays in the buffer.
    struct Name {
        qsizetype at;
        qsizetype size;
    };
    QVarLengthArray<Name, 32> open{{1, tagNameAt(m_buf, m_itemStart).size()}};
    for (;;) {
        Token token;
        const Scan scan = m_pos < m_buf.size() ? ScanToken(m_pos, token) : Scan::More;
        if (scan == Scan::Malformed || (scan == Scan::More && !Refill())) FailByParsing(m_itemStart);
        if (scan == Scan::More) continue;
        m_pos = token.end;
        if (token.kind == TokenKind::StartTag) {
            const QByteArrayView name = tagNameAt(m_buf, token.begin);
            open.push_back({name.data() - m_buf.constData() - m_itemStart, name.size()});
        } else if (token.kind == TokenKind::EndTag) {
            // The end tag closes the element on top when its name is that element's whole name:
            // the same bytes, then a byte that ends a name (the tag's '>' at the latest).
            const Name& top = open.back();
            const char* const name = m_buf.constData() + token.begin + 2;
            if (token.end - token.begin - 2 <= top.size ||
                std::memcmp(name, m_buf.constData() + m_itemStart + top.at, size_t(top.size)) != 0 ||
                !in(kNameEnd, name[top.size]))
                return token.end;
            open.pop_back();
            if (open.empty()) return token.end;
        }
    }
}

ListForRatingObject ListForRatingStream::ReadItem() {
    // Most objects end at the first end tag of their name: the object up to there is taken when it
    // parses whole. Where that end tag stands in a comment, a section or a value, or closes an
    // object of the same name inside, or the object is faulty, the text cut there does not parse,
    // and the object's end is found by its structure (which reports a fault at its place).
    if (!m_itemSelfClosed)
        if (const qsizetype end = FirstEndTagOfItem(); end > 0)
            if (ItemDocument parsed = ParseItemText(end); !parsed.fault) {
                m_pos = end;
                return TakeItem(std::move(parsed.document));
            }
    return ParseItem(ScanItemEnd());
}

// The end of the first end tag in the buffer with the name of the object that starts at
// m_itemStart, or -1 when the buffer holds none.
qsizetype ListForRatingStream::FirstEndTagOfItem() const {
    const QByteArrayView text(m_buf);
    const QByteArrayView name = tagNameAt(text, m_itemStart);
    QVarLengthArray<char, 64> endTag;
    endTag.append("</", 2);
    endTag.append(name.data(), name.size());
    const QByteArrayView pattern(endTag.data(), endTag.size());
    for (qsizetype from = m_pos;;) {
        const qsizetype found = text.indexOf(pattern, from);
        if (found < 0) return -1;
        const qsizetype after = found + pattern.size();
        if (after == text.size()) return -1;
        if (in(kNameEnd, text[after])) {
            const void* close = std::memchr(text.data() + after, '>', size_t(text.size() - after));
            return close ? static_cast<const char*>(close) - text.data() + 1 : -1;
        }
        from = after;
    }
}

ListForRatingStream::ItemDocument ListForRatingStream::ParseItemText(qsizetype itemEnd) const {
    const Open& list = m_open.back();
    const QByteArrayView text = QByteArrayView(m_buf).sliced(m_itemStart, itemEnd - m_itemStart);
    // The namespace declarations of the ancestors go along, so that the
    // object reads as a document of its own.
    const QByteArray declarations = list.namespaces.MissingFrom(text);
    ItemDocument item;
    item.insertAt = 1 + tagNameAt(text, 0).size();
    item.inserted = declarations.size();
    item.document = std::make_shared<XMLDocumentData>();
    QByteArray& buffer = item.document->buffer;
    if (declarations.isEmpty()) {
        buffer = text.toByteArray();
    } else {
        buffer.reserve(text.size() + declarations.size());
        buffer.append(text.first(item.insertAt)).append(declarations).append(text.sliced(item.insertAt));
    }
    item.fault = item.document->Parse();
    return item;
}

// The offset of an object's fault in its own text, the namespace declarations inserted taken out.
qsizetype ListForRatingStream::ItemTextOffset(const ItemDocument& parsed) {
    const qsizetype offset = parsed.fault.offset;
    return offset > parsed.insertAt ? std::max(parsed.insertAt, offset - parsed.inserted) : offset;
}

ListForRatingObject ListForRatingStream::ParseItem(qsizetype itemEnd) {
    ItemDocument parsed = ParseItemText(itemEnd);
    if (parsed.fault) Fail(m_itemStart + ItemTextOffset(parsed), parsed.fault.reason);
    return TakeItem(std::move(parsed.document));
}

ListForRatingObject ListForRatingStream::TakeItem(std::shared_ptr<XMLDocumentData> document) {
    const Open& list = m_open.back();
    m_itemStart = -1;
    return {QLatin1StringView(list.listTag), TXMLNode::DocumentElement(std::move(document), *list.itemType)};
}

// ---- The head ----

void ListForRatingStream::CopyToHead(qsizetype begin, qsizetype end) {
    if (m_bufStart + begin != m_headCopiedUpTo)
        m_headSegments.push_back({m_headText.size(), m_bufStart + begin});
    m_headText.append(m_buf.constData() + begin, end - begin);
    m_headCopiedUpTo = m_bufStart + end;
}

void ListForRatingStream::AddToHead(const QByteArray& text) {
    m_headSegments.push_back({m_headText.size(), m_bufStart + m_pos});
    m_headText.append(text);
    m_headCopiedUpTo = -1;
}

// Closes the elements still open and parses the head; a fault in it is
// reported at its place in the file.
void ListForRatingStream::FinishHead() {
    if (m_headDone) return;
    m_headDone = true;
    for (auto open = m_open.rbegin(); open != m_open.rend(); ++open)
        AddToHead("</" + open->name + '>');

    auto doc = std::make_shared<XMLDocumentData>();
    doc->buffer = m_headText;
    if (const XMLParseFault fault = doc->Parse()) {
        const qsizetype offset = std::clamp<qsizetype>(fault.offset, 0, m_headText.size());
        auto segment = std::upper_bound(m_headSegments.begin(), m_headSegments.end(), offset,
                                        [](qsizetype at, const HeadSegment& s) { return at < s.headOffset; });
        const HeadSegment& within = *std::prev(segment);
        FailAtTextOffset(within.textOffset + (offset - within.headOffset), fault.reason);
    }
    m_head = TXMLNode::DocumentElement(std::move(doc)).Bind<TXMLListForRating>();
    m_headText = QByteArray();
    m_headSegments = {};
}
