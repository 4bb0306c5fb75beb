#include "common/xml/XMLEncoding.h"

#include "common/core/Cp1251.h"
#include "common/xml/XMLDocument.h"
#include "common/xml/XMLError.h"

#include <QByteArrayView>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

enum class SourceEncoding { Utf8, Utf8Bom, Ascii, Cp1251, Latin1, Utf16LE, Utf16BE, Other };

struct EncodingName {
    const char* name;
    SourceEncoding encoding;
};

// Encoding names of XML declarations that are read here, compared without regard to case; any
// other name goes to Qt's converters.
constexpr EncodingName kEncodingNames[] = {
    {"utf-8", SourceEncoding::Utf8},          {"utf8", SourceEncoding::Utf8},
    {"us-ascii", SourceEncoding::Ascii},      {"ascii", SourceEncoding::Ascii},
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

[[noreturn]] void throwUnsupported(const QByteArray& name) {
    throw EXMLDocError(
        QStringLiteral("Кодировка XML-документа \"%1\" не поддерживается").arg(QString::fromLatin1(name)));
}

struct Detected {
    SourceEncoding encoding;
    QByteArray name; // as declared; empty when the encoding does not come from a declaration
};

Detected detectEncoding(QByteArrayView head) {
    if (head.startsWith("\xEF\xBB\xBF")) return {SourceEncoding::Utf8Bom, {}};
    if (head.startsWith("\xFF\xFE") || head.startsWith(QByteArrayView("<\0?\0", 4)))
        return {SourceEncoding::Utf16LE, {}};
    if (head.startsWith("\xFE\xFF") || head.startsWith(QByteArrayView("\0<\0?", 4)))
        return {SourceEncoding::Utf16BE, {}};
    const QByteArray name = declaredEncoding(head);
    if (name.isEmpty()) return {SourceEncoding::Utf8, {}};
    for (const EncodingName& known : kEncodingNames)
        if (name.compare(known.name, Qt::CaseInsensitive) == 0) return {known.encoding, name};
    // A declaration read as ASCII cannot name an encoding whose characters take several bytes
    // each, ASCII ones included.
    if (name.startsWith("UTF-16") || name.startsWith("utf-16") || name.startsWith("UTF-32") ||
        name.startsWith("utf-32") || name.startsWith("UCS") || name.startsWith("ucs"))
        throwUnsupported(name);
    return {SourceEncoding::Other, name};
}

// The length of the longest start of `bytes` made of whole, valid UTF-8 characters. `truncated`
// tells whether what follows is the start of a character cut off by the end of `bytes` (rather
// than an invalid sequence).
qsizetype validUtf8Prefix(QByteArrayView bytes, bool& truncated) {
    const auto* const data = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype size = bytes.size();
    truncated = false;
    qsizetype i = 0;
    while (i < size) {
        // Plain ASCII goes eight bytes at a time.
        while (i + 8 <= size) {
            quint64 word;
            std::memcpy(&word, data + i, 8);
            if (word & 0x8080808080808080ULL) break;
            i += 8;
        }
        if (i >= size) break;
        const uchar lead = data[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        uchar low = 0x80, high = 0xBF; // the range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F; // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F; // nothing above U+10FFFF
        } else {
            return i;
        }
        for (int k = 1; k < length; ++k) {
            if (i + k >= size) {
                truncated = true;
                return i;
            }
            const uchar next = data[i + k];
            if (k == 1 ? (next < low || next > high) : (next & 0xC0) != 0x80) return i;
        }
        i += length;
    }
    return i;
}

// The length of the longest start of `text` without an unpaired surrogate or a null character
// (which Qt's converters write for a byte sequence they cannot read).
qsizetype validUtf16Prefix(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isNull() || c.isLowSurrogate()) return i;
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate()) return i;
            ++i;
        }
    }
    return text.size();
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

QByteArrayView headOf(QByteArrayView data) {
    return data.first(std::min<qsizetype>(data.size(), kHeadSize));
}

// The name of an encoding in messages: as declared, or the one its byte order mark or first
// bytes show.
QString encodingLabel(const Detected& detected) {
    if (!detected.name.isEmpty()) return QString::fromLatin1(detected.name);
    switch (detected.encoding) {
    case SourceEncoding::Utf16LE:
    case SourceEncoding::Utf16BE:
        return QStringLiteral("UTF-16");
    default:
        return QStringLiteral("UTF-8");
    }
}

} // namespace

// Qt's converter of an encoding, with the check that it read every byte: a sequence it cannot
// read becomes a null character, and a surrogate must have its pair.
class XMLChunkDecoder::QtConverter {
public:
    explicit QtConverter(QStringDecoder decoder) : m_decoder(std::move(decoder)) {}

    bool IsValid() const { return m_decoder.isValid(); }

    bool Append(QByteArrayView bytes, QByteArray& out, bool last) {
        QString text = m_pending + QString(m_decoder.decode(bytes));
        m_pending.clear();
        // A pair split between two pieces is completed by the next one.
        if (!last && !text.isEmpty() && text.back().isHighSurrogate()) {
            m_pending = text.back();
            text.chop(1);
        }
        const qsizetype valid = validUtf16Prefix(text);
        out.append(QStringView(text).first(valid).toUtf8());
        return valid == text.size();
    }

private:
    QStringDecoder m_decoder;
    QString m_pending;
};

XMLChunkDecoder::XMLChunkDecoder(QByteArrayView head) {
    const Detected detected = detectEncoding(headOf(head));
    m_encoding = int(detected.encoding);
    m_name = encodingLabel(detected);
    constexpr auto kFlags = QStringConverter::Flag::ConvertInvalidToNull;
    switch (detected.encoding) {
    case SourceEncoding::Utf8Bom:
        m_bomLeft = 3;
        break;
    case SourceEncoding::Utf16LE:
        m_converter = std::make_unique<QtConverter>(QStringDecoder(QStringConverter::Utf16LE, kFlags));
        break;
    case SourceEncoding::Utf16BE:
        m_converter = std::make_unique<QtConverter>(QStringDecoder(QStringConverter::Utf16BE, kFlags));
        break;
    case SourceEncoding::Other:
        m_converter = std::make_unique<QtConverter>(QStringDecoder(detected.name.constData(), kFlags));
        if (!m_converter->IsValid()) throwUnsupported(detected.name);
        break;
    default:
        break;
    }
}

XMLChunkDecoder::~XMLChunkDecoder() = default;

bool XMLChunkDecoder::Append(QByteArrayView bytes, QByteArray& out, bool last) {
    if (m_failed) return false;
    if (m_bomLeft > 0) {
        const qsizetype skip = std::min(m_bomLeft, bytes.size());
        bytes = bytes.sliced(skip);
        m_bomLeft -= skip;
    }
    bool valid = true;
    switch (SourceEncoding(m_encoding)) {
    case SourceEncoding::Utf8:
    case SourceEncoding::Utf8Bom:
        valid = AppendUtf8(bytes, out, last);
        break;
    case SourceEncoding::Ascii: {
        const auto high = std::find_if(bytes.begin(), bytes.end(), [](char c) { return uchar(c) >= 0x80; });
        out.append(bytes.first(high - bytes.begin()));
        valid = high == bytes.end();
        break;
    }
    case SourceEncoding::Latin1:
        out.append(QString::fromLatin1(bytes).toUtf8());
        break;
    case SourceEncoding::Cp1251: {
        // Every byte of windows-1251 stands for a character.
        const qsizetype at = out.size();
        out.resize(at + cp1251Utf8Size(bytes));
        cp1251ToUtf8(bytes, out.data() + at);
        break;
    }
    case SourceEncoding::Utf16LE:
    case SourceEncoding::Utf16BE:
    case SourceEncoding::Other:
        valid = m_converter->Append(bytes, out, last);
        break;
    }
    m_failed = !valid;
    return valid;
}

bool XMLChunkDecoder::AppendUtf8(QByteArrayView bytes, QByteArray& out, bool last) {
    bool truncated = false;
    if (!m_carry.isEmpty()) {
        // The character split off the previous piece, completed with the first bytes of this one.
        const QByteArray joined =
            QByteArray(m_carry).append(bytes.first(std::min<qsizetype>(4 - m_carry.size(), bytes.size())));
        const qsizetype valid = validUtf8Prefix(joined, truncated);
        if (valid == 0) {
            if (!truncated || last) return false;
            m_carry = joined; // a piece shorter than the character's rest
            return true;
        }
        out.append(joined.first(valid));
        bytes = bytes.sliced(valid - m_carry.size());
        m_carry.clear();
    }
    const qsizetype valid = validUtf8Prefix(bytes, truncated);
    out.append(bytes.first(valid));
    if (valid == bytes.size()) return true;
    if (!truncated || last) return false;
    m_carry = bytes.sliced(valid).toByteArray();
    return true;
}

QString XMLInvalidTextReason(const QString& encodingName) {
    return QStringLiteral("символ, недопустимый в кодировке \"%1\"").arg(encodingName);
}

namespace {

// Refuses a document whose UTF-8 is valid up to the end of `decoded` only.
[[noreturn]] void throwInvalidText(QByteArrayView decoded, const QString& encodingName) {
    XMLTextPosition position;
    position.Advance(decoded);
    throw EXMLDocError(
        XMLParseErrorMessage(position.line, position.column, XMLInvalidTextReason(encodingName)));
}

} // namespace

QByteArray XMLDataAsUtf8(QByteArray data) {
    const Detected detected = detectEncoding(headOf(data));
    if (detected.encoding == SourceEncoding::Utf8 || detected.encoding == SourceEncoding::Utf8Bom) {
        // Checked where it lies, so that a large document is not copied.
        if (detected.encoding == SourceEncoding::Utf8Bom) data.remove(0, 3);
        bool truncated = false;
        const qsizetype valid = validUtf8Prefix(data, truncated);
        if (valid < data.size()) throwInvalidText(QByteArrayView(data).first(valid), encodingLabel(detected));
        return data;
    }
    XMLChunkDecoder decoder(data);
    QByteArray utf8;
    if (detected.encoding == SourceEncoding::Cp1251) utf8.reserve(cp1251Utf8Size(data));
    if (!decoder.Append(data, utf8, true)) throwInvalidText(utf8, decoder.EncodingName());
    return utf8;
}

QByteArray ReadXMLFileAsUtf8(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EXMLDocError(
            QStringLiteral("Не удалось открыть файл \"%1\": %2").arg(fileName, file.errorString()));
    if (detectEncoding(file.peek(kHeadSize)).encoding == SourceEncoding::Cp1251) return readCp1251File(file);
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) throwReadError(file);
    return XMLDataAsUtf8(std::move(data));
}
