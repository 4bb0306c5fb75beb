#pragma once

#include "common/xml/ListForRating.h"
#include "common/xml/XMLDocument.h"

#include <QByteArray>
#include <QFile>
#include <QLatin1StringView>
#include <QString>

#include <memory>
#include <vector>

class XMLChunkDecoder;
struct XMLTextPosition;

// One object of a valuation list read by ListForRatingStream: the local name
// of its list ("Parcels", "Buildings", ...) and its element, bound to the
// list's item class (IXMLtParcel for "Parcel", IXMLtBuilding for "Building").
struct ListForRatingObject {
    QLatin1StringView List;
    TXMLNode Item;

    template <class T> T As() const { return Item.As<T>(); }
};

// Reads a valuation list of any size with bounded memory: the file is read in
// chunks and transcoded to UTF-8 as LoadXMLDocument does (byte order mark,
// declared encoding, windows-1251, UTF-16), and each object of the lists of
// "Objects" is parsed as a small document of its own. At most a chunk and one
// object are held at a time.
//
// Elements are matched by local name. As with LoadListForRating, only the
// first "Objects" of the root and the first list of each name count, and only
// the children of a list with its item tag are objects. No DTD is processed
// and no external entity is fetched.
//
// A file that cannot be read, is not well-formed XML or holds text that is
// not valid in its encoding throws EXMLDocError with the messages of
// LoadXMLDocument, from the constructor or, for a fault further on, from
// NextObject. Used by one thread at a time.
class ListForRatingStream {
public:
    static constexpr qint64 kDefaultChunkSize = 4 << 20;

    // Opens the file and reads it up to its first object (or its end).
    explicit ListForRatingStream(const QString& fileName, qint64 chunkSize = kDefaultChunkSize);
    ~ListForRatingStream();
    ListForRatingStream(const ListForRatingStream&) = delete;
    ListForRatingStream& operator=(const ListForRatingStream&) = delete;

    // The head of the document as a small document of its own: the root with
    // its attributes, every child of the root before the objects (so
    // "ListInfo" whole) and "Objects" with the lists opened before the first
    // object, all without their objects. Null when the root is not
    // "ListForRating"; such a document yields no objects.
    IXMLListForRating Head() const { return m_head; }

    // The next object in document order; false at the end of the document,
    // which is read to its end (and checked) first.
    bool NextObject(ListForRatingObject& object);

    // Whether the root has a "ListInfo" after its first object, where the head does not take it
    // in. Reads the document on to its end to find out, each object parsed (so that a fault is
    // named as when the objects are read) and dropped: ask it instead of reading the objects.
    // Throws as NextObject does.
    bool ListInfoFollowsObjects();

    // Progress: the bytes of the file read so far and its size.
    qint64 BytesRead() const;
    qint64 FileSize() const;
    // The share of the file (0 to 1) that the objects returned so far and what stands before them
    // take, for an estimate of how many objects the file holds.
    double ReadShare() const;

private:
    enum class TokenKind { Text, StartTag, EmptyTag, EndTag, Markup };
    struct Token {
        TokenKind kind;
        qsizetype begin;
        qsizetype end;
    };
    // Namespace declarations in scope, carried into each object's document.
    struct Namespaces {
        struct Declaration {
            QByteArray name; // "xmlns" or "xmlns:prefix"
            QByteArray text; // the whole attribute
        };
        std::vector<Declaration> declarations;
        QByteArray text; // " " before each declaration's text

        Namespaces Inside(QByteArrayView startTag) const;
        QByteArray MissingFrom(QByteArrayView element) const;
    };
    // What an open element is to the walk: the root, copied to the head,
    // the container of the lists, a list of objects, or skipped.
    enum class Role { Root, Copied, Objects, List, Skipped };
    struct Open {
        Role role = Role::Skipped;
        QByteArray name;
        Namespaces namespaces; // for the root, the container and the lists
        const char* listTag = nullptr;
        const char* itemTag = nullptr;
        const XMLTypeInfo* itemType = nullptr;
    };
    // A piece of the head copied from the text (or added to close it).
    struct HeadSegment {
        qsizetype headOffset;
        qint64 textOffset;
    };
    enum class Step { Continue, Item, HeadDone, End };

    enum class Scan { Token, More, Malformed };
    Scan ScanToken(qsizetype at, Token& token) const;
    [[noreturn]] void FailByParsing(qsizetype from);
    bool Refill();
    [[noreturn]] void FailAtTextFault();
    void Compact(qsizetype keepFrom);
    Step Walk();
    Step OnRootLevel(const Token& token);
    Step OnElementLevel(const Token& token);
    void PushStart(const Token& token, Role role);
    void PopEnd(const Token& token);
    // An object's text parsed as a document of its own, with the namespace declarations of its
    // ancestors inserted into its start tag (`inserted` bytes at `insertAt`).
    struct ItemDocument {
        std::shared_ptr<XMLDocumentData> document;
        XMLParseFault fault;
        qsizetype insertAt = 0;
        qsizetype inserted = 0;
    };
    ListForRatingObject ReadItem();
    qsizetype FirstEndTagOfItem() const;
    qsizetype ScanItemEnd();
    ItemDocument ParseItemText(qsizetype itemEnd) const;
    static qsizetype ItemTextOffset(const ItemDocument& parsed);
    ListForRatingObject ParseItem(qsizetype itemEnd);
    ListForRatingObject TakeItem(std::shared_ptr<XMLDocumentData> document);
    void CopyToHead(qsizetype begin, qsizetype end);
    void AddToHead(const QByteArray& text);
    void FinishHead();

    [[noreturn]] void Fail(qsizetype at, pugi::xml_parse_status status) const;
    [[noreturn]] void Fail(qsizetype at, const QString& reason) const;
    [[noreturn]] void FailAtTextOffset(qint64 offset, const QString& reason) const;
    XMLTextPosition PositionOf(qint64 offset) const;

    QFile m_file;
    qint64 m_fileSize = 0; // taken when the file is opened: the progress asks for it once an object
    qint64 m_chunkSize;
    std::unique_ptr<XMLChunkDecoder> m_decoder;
    QByteArray m_raw;
    QByteArray m_buf;      // decoded UTF-8; m_buf[0] is at m_bufStart of the text
    qint64 m_bufStart = 0; // offset of m_buf[0] in the whole UTF-8 text
    qsizetype m_pos = 0;   // next unread byte of m_buf
    bool m_eof = false;
    bool m_textCut = false; // the text read ends at a fault of the text

    std::vector<Open> m_open;
    bool m_rootSeen = false;
    bool m_objectsSeen = false;
    std::vector<const char*> m_listsSeen;
    bool m_listInfoAfterHead = false; // a "ListInfo" of the root came after the head was done
    bool m_done = false;

    bool m_headDone = false;
    QByteArray m_headText;
    std::vector<HeadSegment> m_headSegments;
    qint64 m_headCopiedUpTo = -1; // text offset where the last copy to the head ended
    IXMLListForRating m_head;

    qsizetype m_itemStart = -1; // start of the object being read, kept across refills
    bool m_itemSelfClosed = false;
};
