#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

// Turns the bytes of an XML document into UTF-8 without a byte order mark.
//
// The encoding is taken from a byte order mark (UTF-8, UTF-16), from the
// first bytes of a UTF-16 document without one, or else from the XML
// declaration's encoding name (UTF-8 when there is none). UTF-8, US-ASCII,
// ISO-8859-1 and windows-1251 are read here; any other name that Qt's
// converters know (KOI8-R, cp866, Shift_JIS, ...) is read through them. The
// declaration itself is left as it is.
//
// A name that no converter knows throws EXMLDocError ("Кодировка ... не
// поддерживается"). Text that is not valid in the encoding (a malformed UTF-8
// sequence, a byte above 127 in US-ASCII, a lone UTF-16 surrogate, a byte
// sequence the named encoding has no character for) or a character that XML
// does not allow (a control character but tab, line feed and carriage return,
// U+FFFE, U+FFFF) is a fault of the text at the place of the first such
// character: nothing is ever read as a replacement character, and the text
// ends there. So is a body in UTF-8 under a declaration of windows-1251 or
// ISO-8859-1, whose text is then whole, the fault at its first character of
// several bytes.
struct XMLDecodedText {
    QByteArray utf8;
    qsizetype faultOffset = -1; // in utf8; -1 when the text has no fault
    QString faultReason;
    bool complete = true; // utf8 holds the whole text, also with a fault
};
XMLDecodedText XMLDataAsUtf8(QByteArray data);

// The same for a file, read so that a windows-1251 file never sits in memory
// twice at full size. Throws EXMLDocError when the file cannot be read.
XMLDecodedText ReadXMLFileAsUtf8(const QString& fileName);

// Why a document is refused at text that is not valid in its encoding, and at a character that
// XML does not allow, for the parse-error message at the place of that text.
QString XMLInvalidTextReason(const QString& encodingName);
QString XMLForbiddenCharacterReason();

// Transcodes the bytes of an XML document to UTF-8 piece by piece, for
// readers that never hold a whole file. The encoding is detected as above from
// the first bytes of the document; a byte order mark is dropped and a
// character split between two pieces is carried over to the next.
class XMLChunkDecoder {
public:
    // `head`: the first bytes of the document (up to a kilobyte are looked
    // at). Throws EXMLDocError for an encoding that is not supported.
    explicit XMLChunkDecoder(QByteArrayView head);
    ~XMLChunkDecoder();
    XMLChunkDecoder(const XMLChunkDecoder&) = delete;
    XMLChunkDecoder& operator=(const XMLChunkDecoder&) = delete;

    // Appends the UTF-8 of the next piece of the document to `out`; `last`
    // when no piece follows, so that a character left incomplete is invalid.
    // False when the text has a fault (as XMLDataAsUtf8 finds them): `out`
    // then ends just before it, or, for a fault of the whole text, holds the
    // last piece; the decoder takes nothing more.
    bool Append(QByteArrayView bytes, QByteArray& out, bool last);

    bool Failed() const { return m_failed; }
    // Where the text fails, as an offset into the whole text decoded, and why.
    qint64 FailedAt() const { return m_failedAt; }
    const QString& FailureReason() const { return m_reason; }
    // The fault is one of the whole text, found after its last piece.
    bool FailedOnWholeText() const { return m_failedOnWholeText; }
    // The encoding's name as the messages give it ("UTF-8" when none is declared).
    const QString& EncodingName() const { return m_name; }

private:
    class QtConverter;
    class Utf8BodyWatch;

    int m_encoding;
    QString m_name;
    qsizetype m_bomLeft = 0;
    QByteArray m_carry; // the start of a UTF-8 character split between two pieces
    std::unique_ptr<QtConverter> m_converter;
    std::unique_ptr<Utf8BodyWatch> m_watch; // for a one-byte encoding
    qint64 m_decoded = 0;                   // the size of the text decoded so far
    bool m_failed = false;
    bool m_failedOnWholeText = false;
    qint64 m_failedAt = -1;
    QString m_reason;
};
