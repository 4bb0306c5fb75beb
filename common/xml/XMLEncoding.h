#pragma once

#include <QByteArray>
#include <QString>

// Turns the bytes of an XML document into UTF-8 without a byte order mark.
// The encoding is taken from a byte order mark (UTF-8, UTF-16) or else from
// the XML declaration's encoding name (UTF-8 when there is none); windows-1251,
// ISO-8859-1 and US-ASCII are transcoded. The declaration itself is left as
// it is. Throws EXMLDocError for an encoding that is not supported.
QByteArray XMLDataAsUtf8(QByteArray data);

// The same for a file, read so that a windows-1251 file never sits in memory
// twice at full size. Throws EXMLDocError when the file cannot be read.
QByteArray ReadXMLFileAsUtf8(const QString& fileName);
