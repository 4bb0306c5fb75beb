#include "common/xml/XMLEncoding.h"

#include "common/core/Cp1251.h"
#include "common/core/EchoedValue.h"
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
    throw EXMLDocError(QStringLiteral("Кодировка XML-документа \"%1\" не поддерживается")
                           .arg(EchoedValue(QString::fromLatin1(name))));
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

// Where the longest start of a text made of whole, valid UTF-8 characters that XML allows ends,
// and what stops it there: the end, a character cut off by the end of the text (rather than an
// invalid sequence), bytes that are no UTF-8, or a character XML does not allow (a control
// character but tab, line feed and carriage return, U+FFFE, U+FFFF).
enum class Stop { End, Truncated, Invalid, Forbidden };
struct Utf8Prefix {
    qsizetype size;
    Stop stop;
};

bool isForbiddenControl(uchar b) {
    return b < 0x20 && b != '\t' && b != '\n' && b != '\r';
}

// What the first byte of a UTF-8 character says: the character's length in bytes (0 for a byte
// that starts none) and the range of its second byte.
struct Utf8Lead {
    int length = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
};

Utf8Lead utf8Lead(uchar lead) {
    Utf8Lead character;
    if (lead >= 0xC2 && lead <= 0xDF) {
        character.length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        character.length = 3;
        if (lead == 0xE0) character.low = 0xA0;
        if (lead == 0xED) character.high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        character.length = 4;
        if (lead == 0xF0) character.low = 0x90;
        if (lead == 0xF4) character.high = 0x8F; // nothing above U+10FFFF
    }
    return character;
}

// The offset of the first control character XML does not allow in `bytes`, or -1.
qsizetype firstForbiddenControl(QByteArrayView bytes) {
    const auto* const data = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype size = bytes.size();
    constexpr quint64 kOnes = 0x0101010101010101ULL;
    for (qsizetype i = 0; i < size; ++i) {
        // Eight bytes at a time while none is below 0x20.
        while (i + 8 <= size) {
            quint64 word;
            std::memcpy(&word, data + i, 8);
            if ((word - kOnes * 0x20) & ~word & (kOnes * 0x80)) break;
            i += 8;
        }
        if (i >= size) break;
        if (isForbiddenControl(data[i])) return i;
    }
    return -1;
}

Utf8Prefix validUtf8Prefix(QByteArrayView bytes) {
    const auto* const data = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype size = bytes.size();
    constexpr quint64 kOnes = 0x0101010101010101ULL;
    qsizetype i = 0;
    while (i < size) {
        // Plain ASCII above the control characters goes eight bytes at a time.
        while (i + 8 <= size) {
            quint64 word;
            std::memcpy(&word, data + i, 8);
            if ((word & (kOnes * 0x80)) || ((word - kOnes * 0x20) & ~word & (kOnes * 0x80))) break;
            i += 8;
        }
        if (i >= size) break;
        const uchar lead = data[i];
        if (lead < 0x80) {
            if (isForbiddenControl(lead)) return {i, Stop::Forbidden};
            ++i;
            continue;
        }
        const Utf8Lead character = utf8Lead(lead);
        if (character.length == 0) return {i, Stop::Invalid};
        for (int k = 1; k < character.length; ++k) {
            if (i + k >= size) return {i, Stop::Truncated};
            const uchar next = data[i + k];
            if (k == 1 ? (next < character.low || next > character.high) : (next & 0xC0) != 0x80)
                return {i, Stop::Invalid};
        }
        if (lead == 0xEF && data[i + 1] == 0xBF && data[i + 2] >= 0xBE) return {i, Stop::Forbidden};
        i += character.length;
    }
    return {size, Stop::End};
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

// The UTF-8 size of each upper-half byte of Latin-1.
const std::array<quint8, 128>& latin1Utf8Sizes() {
    static const std::array<quint8, 128> sizes = [] {
        std::array<quint8, 128> s{};
        s.fill(2);
        return s;
    }();
    return sizes;
}

} // namespace

// Watches the bytes of a document declared in a one-byte encoding for a body written in UTF-8:
// bytes that are valid UTF-8 all through, with a character of several bytes among them. Read in
// the declared encoding, such a body turns into other characters without a fault ("é" into "Г©",
// "Д" into "Р”"), so the document is refused instead, at the place of its first character of
// several bytes, as a body that is no UTF-8 under a UTF-8 declaration is. The whole body is
// judged, not its first such sequence: a capital letter followed by a sign (the "Я»" of
// "«ЗАРЯ»" in windows-1251) reads as valid UTF-8 on its own, but a document really written in a
// one-byte encoding breaks the rules of UTF-8 wherever two of its letters stand together, or a
// letter or sign stands among plain ASCII.
class XMLChunkDecoder::Utf8BodyWatch {
public:
    explicit Utf8BodyWatch(const std::array<quint8, 128>& highSizes) : m_highSizes(highSizes) {}

    void Feed(QByteArrayView bytes) {
        const auto* const data = reinterpret_cast<const uchar*>(bytes.data());
        const qsizetype size = bytes.size();
        for (qsizetype i = 0; i < size && m_valid; ++i) {
            if (m_need == 0) {
                while (i + 8 <= size) {
                    quint64 word;
                    std::memcpy(&word, data + i, 8);
                    if (word & 0x8080808080808080ULL) break;
                    i += 8;
                    m_decoded += 8;
                }
                if (i >= size) break;
            }
            const uchar b = data[i];
            const qsizetype before = m_decoded;
            m_decoded += b < 0x80 ? 1 : m_highSizes[b - 0x80];
            if (m_need > 0) {
                const bool second = m_second;
                m_second = false;
                if (second ? (b < m_character.low || b > m_character.high) : (b & 0xC0) != 0x80) {
                    m_valid = false;
                } else if (--m_need == 0 && m_firstCharacter < 0) {
                    m_firstCharacter = m_leadAt;
                }
                continue;
            }
            if (b < 0x80) continue;
            m_character = utf8Lead(b);
            m_need = m_character.length - 1;
            if (m_need < 0) {
                m_valid = false;
                continue;
            }
            m_second = true;
            m_leadAt = before;
        }
    }

    // After the last piece: the offset in the decoded text of the first character of several
    // bytes of a body in UTF-8, or -1.
    qint64 Utf8BodyAt() const { return m_valid && m_need == 0 ? m_firstCharacter : -1; }

private:
    const std::array<quint8, 128>& m_highSizes; // the UTF-8 size of each upper-half byte as declared
    bool m_valid = true;
    int m_need = 0; // continuation bytes the character being read still needs
    bool m_second = false;
    Utf8Lead m_character; // the character being read
    qint64 m_leadAt = 0;
    qint64 m_decoded = 0; // the size of the decoded text so far
    qint64 m_firstCharacter = -1;
};

namespace {

constexpr qint64 kChunkSize = 1 << 20;
constexpr qint64 kHeadSize = 1024;

[[noreturn]] void throwReadError(const QFile& file) {
    throw EXMLDocError(
        QStringLiteral("Не удалось прочитать файл \"%1\": %2").arg(file.fileName(), file.errorString()));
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

namespace {

// Appends the valid UTF-8 of `bytes`, with the start of a character split off the previous piece
// in `carry`; a character cut off by the end of a piece that is not the last goes to `carry`.
Stop appendUtf8(QByteArrayView bytes, QByteArray& out, QByteArray& m_carry, bool last) {
    const auto failed = [last](Stop stop) { return stop == Stop::Truncated && last ? Stop::Invalid : stop; };
    if (!m_carry.isEmpty()) {
        // The character split off the previous piece, completed with the first bytes of this one.
        const QByteArray joined =
            QByteArray(m_carry).append(bytes.first(std::min<qsizetype>(4 - m_carry.size(), bytes.size())));
        const Utf8Prefix valid = validUtf8Prefix(joined);
        if (valid.size == 0) {
            if (valid.stop != Stop::Truncated || last) return failed(valid.stop);
            m_carry = joined; // a piece shorter than the character's rest
            return Stop::End;
        }
        out.append(joined.first(valid.size));
        bytes = bytes.sliced(valid.size - m_carry.size());
        m_carry.clear();
    }
    const Utf8Prefix valid = validUtf8Prefix(bytes);
    out.append(bytes.first(valid.size));
    if (valid.stop != Stop::Truncated || last) return failed(valid.stop);
    m_carry = bytes.sliced(valid.size).toByteArray();
    return Stop::End;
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
    case SourceEncoding::Cp1251:
        m_watch = std::make_unique<Utf8BodyWatch>(highHalfUtf8().size);
        break;
    case SourceEncoding::Latin1:
        m_watch = std::make_unique<Utf8BodyWatch>(latin1Utf8Sizes());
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
    const qsizetype start = out.size();
    Stop stop = Stop::End;
    const SourceEncoding encoding = SourceEncoding(m_encoding);
    const bool oneByte = encoding == SourceEncoding::Ascii || encoding == SourceEncoding::Latin1 ||
                         encoding == SourceEncoding::Cp1251;
    // In a one-byte encoding a control character is its own byte: the piece is read up to it.
    if (const qsizetype control = oneByte ? firstForbiddenControl(bytes) : -1; control >= 0) {
        bytes = bytes.first(control);
        stop = Stop::Forbidden;
    }
    switch (encoding) {
    case SourceEncoding::Utf8:
    case SourceEncoding::Utf8Bom:
        stop = appendUtf8(bytes, out, m_carry, last);
        break;
    case SourceEncoding::Ascii: {
        const auto high = std::find_if(bytes.begin(), bytes.end(), [](char c) { return uchar(c) >= 0x80; });
        out.append(bytes.first(high - bytes.begin()));
        if (high != bytes.end()) stop = Stop::Invalid;
        break;
    }
    case SourceEncoding::Latin1:
        m_watch->Feed(bytes);
        out.append(QString::fromLatin1(bytes).toUtf8());
        break;
    case SourceEncoding::Cp1251: {
        // Every byte of windows-1251 stands for a character.
        m_watch->Feed(bytes);
        const qsizetype at = out.size();
        out.resize(at + cp1251Utf8Size(bytes));
        cp1251ToUtf8(bytes, out.data() + at);
        break;
    }
    case SourceEncoding::Utf16LE:
    case SourceEncoding::Utf16BE:
    case SourceEncoding::Other:
        if (!m_converter->Append(bytes, out, last)) stop = Stop::Invalid;
        break;
    }
    if (m_converter && stop == Stop::End) {
        // The UTF-8 the converter made is valid; a character XML does not allow may be in it.
        const Utf8Prefix allowed = validUtf8Prefix(QByteArrayView(out).sliced(start));
        if (allowed.stop == Stop::Forbidden) {
            out.truncate(start + allowed.size);
            stop = Stop::Forbidden;
        }
    }
    const qint64 decoded = m_decoded + (out.size() - start);
    if (stop == Stop::Invalid || stop == Stop::Forbidden) {
        m_failed = true;
        m_failedAt = decoded;
        m_reason = stop == Stop::Forbidden ? XMLForbiddenCharacterReason() : XMLInvalidTextReason(m_name);
        return false;
    }
    m_decoded = decoded;
    if (last && m_watch)
        if (const qint64 at = m_watch->Utf8BodyAt(); at >= 0) {
            m_failed = true;
            m_failedOnWholeText = true;
            m_failedAt = at;
            m_reason = QStringLiteral("текст в кодировке UTF-8, а объявлена кодировка \"%1\"").arg(m_name);
            return false;
        }
    return true;
}

QString XMLInvalidTextReason(const QString& encodingName) {
    return QStringLiteral("символ, недопустимый в кодировке \"%1\"").arg(encodingName);
}

QString XMLForbiddenCharacterReason() {
    return QStringLiteral("символ, недопустимый в XML");
}

namespace {

// The text of a whole document in memory or in a file, read piece by piece.
template <class NextPiece>
XMLDecodedText decodeAll(XMLChunkDecoder& decoder, qsizetype reserve, NextPiece next) {
    XMLDecodedText text;
    text.utf8.reserve(reserve);
    for (;;) {
        bool last = false;
        const QByteArrayView piece = next(last);
        if (!decoder.Append(piece, text.utf8, last)) {
            text.faultOffset = decoder.FailedAt();
            text.faultReason = decoder.FailureReason();
            text.complete = decoder.FailedOnWholeText();
            return text;
        }
        if (last) return text;
    }
}

} // namespace

XMLDecodedText XMLDataAsUtf8(QByteArray data) {
    const Detected detected = detectEncoding(headOf(data));
    if (detected.encoding == SourceEncoding::Utf8 || detected.encoding == SourceEncoding::Utf8Bom) {
        // Checked where it lies, so that a large document is not copied.
        if (detected.encoding == SourceEncoding::Utf8Bom) data.remove(0, 3);
        const Utf8Prefix valid = validUtf8Prefix(data);
        XMLDecodedText text;
        if (valid.size < data.size()) {
            data.truncate(valid.size);
            text.faultOffset = valid.size;
            text.faultReason = valid.stop == Stop::Forbidden ? XMLForbiddenCharacterReason()
                                                             : XMLInvalidTextReason(encodingLabel(detected));
            text.complete = false;
        }
        text.utf8 = std::move(data);
        return text;
    }
    XMLChunkDecoder decoder(data);
    return decodeAll(decoder, detected.encoding == SourceEncoding::Cp1251 ? cp1251Utf8Size(data) : 0,
                     [&data](bool& last) {
                         last = true;
                         return QByteArrayView(data);
                     });
}

XMLDecodedText ReadXMLFileAsUtf8(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EXMLDocError(
            QStringLiteral("Не удалось открыть файл \"%1\": %2").arg(fileName, file.errorString()));
    if (detectEncoding(file.peek(kHeadSize)).encoding != SourceEncoding::Cp1251) {
        QByteArray data = file.readAll();
        if (file.error() != QFileDevice::NoError) throwReadError(file);
        return XMLDataAsUtf8(std::move(data));
    }
    // A windows-1251 file is read twice in chunks, once to size its text and once to decode it,
    // so that its own bytes are never held whole beside the text.
    qsizetype size = 0;
    for (QByteArray chunk; !(chunk = file.read(kChunkSize)).isEmpty();)
        size += cp1251Utf8Size(chunk);
    if (file.error() != QFileDevice::NoError || !file.seek(0)) throwReadError(file);
    XMLChunkDecoder decoder(file.peek(kHeadSize));
    QByteArray chunk;
    return decodeAll(decoder, size, [&](bool& last) {
        chunk = file.read(kChunkSize);
        if (file.error() != QFileDevice::NoError) throwReadError(file);
        last = file.atEnd();
        return QByteArrayView(chunk);
    });
}
