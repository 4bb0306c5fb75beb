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
// sequence the named encoding has no character for) refuses the document
// with the parse-error message at the line and column of the first such
// character: nothing is ever read as a replacement character.
QByteArray XMLDataAsUtf8(QByteArray data);

// The same for a file, read so that a windows-1251 file never sits in memory
// twice at full size. Throws EXMLDocError when the file cannot be read.
QByteArray ReadXMLFileAsUtf8(const QString& fileName);

// Why a document is refused at text that is not valid in its encoding, for the parse-error
// message at the place of that text.
QString XMLInvalidTextReason(const QString& encodingName);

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
    // False when the piece holds text that is not valid in the encoding: `out`
    // then ends just before it, and the decoder takes nothing more.
    bool Append(QByteArrayView bytes, QByteArray& out, bool last);

    bool Failed() const { return m_failed; }
    // The encoding's name as the messages give it ("UTF-8" when none is declared).
    const QString& EncodingName() const { return m_name; }

private:
    class QtConverter;

    bool AppendUtf8(QByteArrayView bytes, QByteArray& out, bool last);

    int m_encoding;
    QString m_name;
    qsizetype m_bomLeft = 0;
    QByteArray m_carry; // the start of a UTF-8 character split between two pieces
    std::unique_ptr<QtConverter> m_converter;
    bool m_failed = false;
};
