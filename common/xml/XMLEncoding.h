#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

// Turns the bytes of an XML document into UTF-8 without a byte order mark.
// The encoding is taken from a byte order mark (UTF-8, UTF-16) or else from
// the XML declaration's encoding name (UTF-8 when there is none); windows-1251,
// ISO-8859-1 and US-ASCII are transcoded. The declaration itself is left as
// it is. Throws EXMLDocError for an encoding that is not supported.
QByteArray XMLDataAsUtf8(QByteArray data);

// The same for a file, read so that a windows-1251 file never sits in memory
// twice at full size. Throws EXMLDocError when the file cannot be read.
QByteArray ReadXMLFileAsUtf8(const QString& fileName);

// Transcodes the bytes of an XML document to UTF-8 piece by piece, for
// readers that never hold a whole file. The encoding is detected as above from
// the first bytes of the document; a byte order mark is dropped and a
// character split between two pieces is carried over to the next.
class XMLChunkDecoder {
public:
    // `head`: the first bytes of the document (up to a kilobyte are looked
    // at). Throws EXMLDocError for an encoding that is not supported.
    explicit XMLChunkDecoder(QByteArrayView head);

    // Appends the UTF-8 of the next piece of the document to `out`.
    void Append(QByteArrayView bytes, QByteArray& out);

private:
    int m_encoding;
    qsizetype m_bomLeft = 0;
    QStringDecoder m_utf16;
};
