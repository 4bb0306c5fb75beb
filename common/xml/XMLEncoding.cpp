#include "common/xml/XMLEncoding.h"

#include "common/core/Cp1251.h"
#include "common/xml/XMLError.h"

#include <QByteArrayView>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

enum class SourceEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Cp1251, Latin1 };

struct EncodingName {
    const char* name;
    SourceEncoding encoding;
};

// Encoding names of XML declarations that we read, compared without regard to case.
constexpr EncodingName kEncodingNames[] = {
    {"utf-8", SourceEncoding::Utf8},          {"utf8", SourceEncoding::Utf8},
    {"us-ascii", SourceEncoding::Utf8},       {"ascii", SourceEncoding::Utf8},
    {"windows-1251", SourceEncoding::Cp1251}, {"cp1251", SourceEncoding::Cp1251},
    {"x-cp1251", SourceEncoding::Cp1251},     {"iso-8859-1", SourceEncoding::Latin1},
    {"latin1", SourceEncoding::Latin1},
};

// The encoding name of the XML declaration at the start of `head`, empty when
// there is no declaration or it names none.
QByteArray declaredEncoding(QByteArrayView head) {
    if (!head.startsWith("<?xml")) return {};
    const qsizetype end = head.indexOf("?>");
    const QByteArrayView decl = head.first(end < 0 ? head.size() : end);
    qsizetype at = decl.indexOf("encoding");
    if (at < 0) return {};
    at += qsizetype(std::strlen("encoding"));
    auto skipBlanks = [&] {
        while (at < decl.size() && QByteArrayView(" \t\r\n").contains(decl[at]))
            ++at;
    };
    skipBlanks();
    if (at >= decl.size() || decl[at] != '=') return {};
    ++at;
    skipBlanks();
    if (at >= decl.size() || (decl[at] != '"' && decl[at] != '\'')) return {};
    const char quote = decl[at++];
    const qsizetype close = decl.indexOf(quote, at);
    if (close < 0) return {};
    return decl.sliced(at, close - at).toByteArray();
}

SourceEncoding detectEncoding(QByteArrayView head) {
    if (head.startsWith("\xEF\xBB\xBF")) return SourceEncoding::Utf8Bom;
    if (head.startsWith("\xFF\xFE") || head.startsWith(QByteArrayView("<\0?\0", 4)))
        return SourceEncoding::Utf16LE;
    if (head.startsWith("\xFE\xFF") || head.startsWith(QByteArrayView("\0<\0?", 4)))
        return SourceEncoding::Utf16BE;
    const QByteArray name = declaredEncoding(head);
    if (name.isEmpty()) return SourceEncoding::Utf8;
    for (const EncodingName& known : kEncodingNames)
        if (name.compare(known.name, Qt::CaseInsensitive) == 0) return known.encoding;
    throw EXMLDocError(
        QStringLiteral("Кодировка XML-документа \"%1\" не поддерживается").arg(QString::fromLatin1(name)));
}

// UTF-8 of the upper half of windows-1251, taken from the code page table.
struct HighHalfUtf8 {
    std::array<std::array<char, 4>, 128> bytes{};
    std::array<quint8, 128> size{};
};

const HighHalfUtf8& highHalfUtf8() {
    static const HighHalfUtf8 table = [] {
        HighHalfUtf8 t;
        for (int i = 0; i < 128; ++i) {
            const char byte = char(0x80 + i);
            const QByteArray utf8 = DecodeCp1251(QByteArrayView(&byte, 1)).toUtf8();
            t.size[i] = quint8(utf8.size());
            std::memcpy(t.bytes[i].data(), utf8.constData(), size_t(utf8.size()));
        }
        return t;
    }();
    return table;
}

qsizetype cp1251Utf8Size(QByteArrayView bytes) {
    const HighHalfUtf8& table = highHalfUtf8();
    qsizetype size = 0;
    for (const char c : bytes)
        size += (uchar(c) < 0x80) ? 1 : table.size[uchar(c) - 0x80];
    return size;
}

// Writes the UTF-8 of `bytes` at `out` and returns the end of what it wrote.
char* cp1251ToUtf8(QByteArrayView bytes, char* out) {
    const HighHalfUtf8& table = highHalfUtf8();
    for (const char c : bytes) {
        if (uchar(c) < 0x80) {
            *out++ = c;
        } else {
            const int i = uchar(c) - 0x80;
            std::memcpy(out, table.bytes[i].data(), table.size[i]);
            out += table.size[i];
        }
    }
    return out;
}

QByteArray utf16ToUtf8(const QByteArray& data, QStringDecoder::Encoding encoding) {
    QStringDecoder decoder(encoding);
    return QString(decoder.decode(data)).toUtf8();
}

constexpr qint64 kChunkSize = 1 << 20;
constexpr qint64 kHeadSize = 1024;

[[noreturn]] void throwReadError(const QFile& file) {
    throw EXMLDocError(
        QStringLiteral("Не удалось прочитать файл \"%1\": %2").arg(file.fileName(), file.errorString()));
}

// Transcodes a windows-1251 file in chunks: once to size the result, once to
// fill it, so the file's own bytes are never held whole beside it.
QByteArray readCp1251File(QFile& file) {
    qsizetype size = 0;
    for (QByteArray chunk; !(chunk = file.read(kChunkSize)).isEmpty();)
        size += cp1251Utf8Size(chunk);
    if (file.error() != QFileDevice::NoError || !file.seek(0)) throwReadError(file);
    QByteArray utf8(size, Qt::Uninitialized);
    char* out = utf8.data();
    const char* const end = out + size;
    for (QByteArray chunk; !(chunk = file.read(kChunkSize)).isEmpty();) {
        if (cp1251Utf8Size(chunk) > end - out) throwReadError(file); // the file grew while being read
        out = cp1251ToUtf8(chunk, out);
    }
    if (file.error() != QFileDevice::NoError) throwReadError(file);
    utf8.truncate(out - utf8.constData());
    return utf8;
}

} // namespace

XMLChunkDecoder::XMLChunkDecoder(QByteArrayView head)
    : m_encoding(int(detectEncoding(head.first(std::min<qsizetype>(head.size(), kHeadSize))))) {
    switch (SourceEncoding(m_encoding)) {
    case SourceEncoding::Utf8Bom:
        m_bomLeft = 3;
        break;
    case SourceEncoding::Utf16LE:
        m_utf16 = QStringDecoder(QStringDecoder::Utf16LE);
        break;
    case SourceEncoding::Utf16BE:
        m_utf16 = QStringDecoder(QStringDecoder::Utf16BE);
        break;
    default:
        break;
    }
}

void XMLChunkDecoder::Append(QByteArrayView bytes, QByteArray& out) {
    if (m_bomLeft > 0) {
        const qsizetype skip = std::min(m_bomLeft, bytes.size());
        bytes = bytes.sliced(skip);
        m_bomLeft -= skip;
    }
    switch (SourceEncoding(m_encoding)) {
    case SourceEncoding::Utf8:
    case SourceEncoding::Utf8Bom:
        out.append(bytes);
        return;
    case SourceEncoding::Utf16LE:
    case SourceEncoding::Utf16BE:
        out.append(QString(m_utf16.decode(bytes)).toUtf8());
        return;
    case SourceEncoding::Latin1:
        out.append(QString::fromLatin1(bytes).toUtf8());
        return;
    case SourceEncoding::Cp1251: {
        const qsizetype at = out.size();
        out.resize(at + cp1251Utf8Size(bytes));
        cp1251ToUtf8(bytes, out.data() + at);
        return;
    }
    }
}

QByteArray XMLDataAsUtf8(QByteArray data) {
    switch (detectEncoding(QByteArrayView(data).first(std::min<qsizetype>(data.size(), kHeadSize)))) {
    case SourceEncoding::Utf8:
        return data;
    case SourceEncoding::Utf8Bom:
        return data.remove(0, 3);
    case SourceEncoding::Utf16LE:
        return utf16ToUtf8(data, QStringDecoder::Utf16LE);
    case SourceEncoding::Utf16BE:
        return utf16ToUtf8(data, QStringDecoder::Utf16BE);
    case SourceEncoding::Latin1:
        return QString::fromLatin1(data).toUtf8();
    case SourceEncoding::Cp1251: {
        QByteArray utf8(cp1251Utf8Size(data), Qt::Uninitialized);
        cp1251ToUtf8(data, utf8.data());
        return utf8;
    }
    }
    return data;
}

QByteArray ReadXMLFileAsUtf8(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EXMLDocError(
            QStringLiteral("Не удалось открыть файл \"%1\": %2").arg(fileName, file.errorString()));
    if (detectEncoding(file.peek(kHeadSize)) == SourceEncoding::Cp1251) return readCp1251File(file);
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) throwReadError(file);
    return XMLDataAsUtf8(std::move(data));
}
