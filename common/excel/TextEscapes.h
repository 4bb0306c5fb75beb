#pragma once

#include <QString>

// The escape a workbook's XML uses for a character that XML cannot hold (a control character,
// U+FFFE): "_x" and four hex digits of one UTF-16 code unit, then "_" ("_x000D_"). An "_" that
// starts a text shaped like an escape is itself escaped ("_x005F_x0041_" is the text "_x0041_").
namespace excel {

// Whether an escape ("_x", four hex digits of either case, "_") starts at `p`.
bool IsEscapeAt(const char16_t* p, const char16_t* end);

// The text with each escape turned back into its code unit, read from left to right, so that
// "_x005F_" gives back the "_" of the escape-shaped text after it. What only resembles an escape
// ("_x41_", "_x00G1_") stays as it is. Two escapes of a surrogate pair make the one character; a
// surrogate the escapes leave without its pair is no character, and becomes U+FFFD.
QString DecodeEscapes(QString text);

} // namespace excel
