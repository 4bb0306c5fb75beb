/*
 * Converts between windows-1251 bytes and UTF-16 text from a single table, kHighHalf. Decoding
 * indexes it directly; encoding asks byteOf, which searches a sorted inverse of the same table, so
 * the two directions cannot disagree. EncodeCp1251 writes a numeric reference wherever byteOf
 * finds no byte, and IsCp1251Encodable applies the same test without writing anything.
 */
#include "common/core/Cp1251.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace {

// Unicode code points of the bytes 0x80..0xFF.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, //
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, //
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, //
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, //
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, //
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, //
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, //
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, //
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, //
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, //
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, //
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, //
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, //
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, //
};

using ReverseEntry = std::pair<char16_t, std::uint8_t>;

// The table inverted and sorted by code point, built once.
const std::array<ReverseEntry, 128>& reverseTable() {
    // A function-local static is initialized on first use, and by the language only once even when
    // several threads arrive together.
    static const std::array<ReverseEntry, 128> table = [] {
        std::array<ReverseEntry, 128> t{};
        for (int i = 0; i < 128; ++i)
            t[i] = {kHighHalf[i], static_cast<std::uint8_t>(0x80 + i)};
        // The binary search in byteOf needs this order.
        std::sort(t.begin(), t.end());
        return t;
    }();
    return table;
}

// The byte of a BMP character, or -1 when the code page has none.
int byteOf(char16_t c) {
    if (c < 0x80) return c;
    // These 64 letters lie in one unbroken run in the table too, from 0xC0 on: U+042F gives 0xC0 +
    // 0x1F = 0xDF.
    if (c >= 0x0410 && c <= 0x044F) return 0xC0 + (c - 0x0410); // the Russian alphabet, most of any text
    const auto& table = reverseTable();
    // Stored bytes start at 0x80, so a pair with byte 0 sorts just before the entry of the same
    // character and the search lands on it.
    auto it = std::lower_bound(table.begin(), table.end(), ReverseEntry{c, 0});
    if (it != table.end() && it->first == c) return it->second;
    return -1;
}

void appendReference(QByteArray& out, char32_t codePoint) {
    out += "&#";
    out += QByteArray::number(static_cast<uint>(codePoint));
    out += ';';
}

} // namespace

QString DecodeCp1251(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (char ch : bytes) {
        // Plain char may be signed; without the cast a high byte would give a negative index.
        const auto b = static_cast<unsigned char>(ch);
        *out++ = QChar(b < 0x80 ? char16_t(b) : kHighHalf[b - 0x80]);
    }
    return text;
}

QByteArray EncodeCp1251(QStringView text) {
    QByteArray out;
    // One byte per unit is only the starting size: references are longer and make the array grow.
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        const int b = byteOf(c);
        if (b >= 0) {
            out += static_cast<char>(b);
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            appendReference(out, QChar::surrogateToUcs4(c, text[i + 1].unicode()));
            // The low surrogate went into the reference already: U+1F600 gives one "&#128512;",
            // not two.
            ++i;
        } else if (QChar::isSurrogate(c)) {
            appendReference(out, 0xFFFD);
        } else {
            appendReference(out, c);
        }
    }
    return out;
}

// Surrogates have no byte, so text with characters beyond the BMP gives false; an empty text gives
// true.
bool IsCp1251Encodable(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return byteOf(c.unicode()) >= 0; });
}
