#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstdint>
#include <cstring>

// The data of BIFF8 records, built field by field for writing and taken apart for reading, both
// little-endian.
namespace biff8 {

// Builds the data of one record.
class RecordData {
public:
    RecordData& u8(std::uint8_t v) {
        m_bytes.append(char(v));
        return *this;
    }
    RecordData& u16(std::uint16_t v) {
        char b[2];
        qToLittleEndian(v, b);
        m_bytes.append(b, 2);
        return *this;
    }
    RecordData& u32(std::uint32_t v) {
        char b[4];
        qToLittleEndian(v, b);
        m_bytes.append(b, 4);
        return *this;
    }
    RecordData& f64(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToLittleEndian(bits, b);
        m_bytes.append(b, 8);
        return *this;
    }
    RecordData& chars(const QString& text) {
        for (QChar c : text)
            u16(c.unicode());
        return *this;
    }
    // A text with a two-byte length, always in UTF-16.
    RecordData& text16(const QString& text) {
        return u16(std::uint16_t(text.size())).u8(1).chars(text);
    }
    // A text with a one-byte length.
    RecordData& text8(const QString& text) {
        const QString t = text.left(255);
        return u8(std::uint8_t(t.size())).u8(1).chars(t);
    }
    RecordData& raw(const QByteArray& bytes) {
        m_bytes.append(bytes);
        return *this;
    }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Appends a record: its type, its size and its data.
inline void PutRecord(QByteArray& out, std::uint16_t type, const RecordData& data) {
    char head[4];
    qToLittleEndian(type, head);
    qToLittleEndian(std::uint16_t(data.bytes().size()), head + 2);
    out.append(head, 4);
    out.append(data.bytes());
}

inline std::uint16_t ReadU16(const char* p) {
    return qFromLittleEndian<quint16>(p);
}

inline std::uint32_t ReadU32(const char* p) {
    return qFromLittleEndian<quint32>(p);
}

inline double ReadF64(const char* p) {
    const std::uint64_t bits = qFromLittleEndian<quint64>(p);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace biff8
