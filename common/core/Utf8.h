#pragma once

#include <QStringView>

// UTF-16 text written as UTF-8 into a caller's buffer, for texts handed to SQLite by the million:
// a plain loop over the short texts of a row costs a fraction of a general converter's set-up per
// call. A surrogate without its partner becomes U+FFFD, as Qt's encoder writes it.

// Bytes that the UTF-8 of `units` UTF-16 code units can take at most.
constexpr qsizetype Utf8Capacity(qsizetype units) {
    return 3 * units;
}

// Writes text at out (room for Utf8Capacity(text.size()) bytes); gives the end of what it wrote.
inline char* AppendUtf8(char* out, QStringView text) {
    const char16_t* at = text.utf16();
    const char16_t* const end = at + text.size();
    while (at != end) {
        char32_t c = *at++;
        if (c < 0x80) {
            *out++ = char(c);
            continue;
        }
        if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
            continue;
        }
        if (c >= 0xD800 && c < 0xE000) {
            if (c < 0xDC00 && at != end && *at >= 0xDC00 && *at < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(*at++) - 0xDC00);
                *out++ = char(0xF0 | (c >> 18));
                *out++ = char(0x80 | ((c >> 12) & 0x3F));
                *out++ = char(0x80 | ((c >> 6) & 0x3F));
                *out++ = char(0x80 | (c & 0x3F));
                continue;
            }
            c = 0xFFFD;
        }
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}
