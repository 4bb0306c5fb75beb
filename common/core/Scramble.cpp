#include "common/core/Scramble.h"

namespace {

// The same for every writer and reader of scrambled texts. With the high bit
// set, no printable ASCII character turns into a control character or NUL.
constexpr char16_t kScrambleKey = 0xA7;

} // namespace

QString ScrambleText(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        c = QChar(char16_t(c.unicode() ^ kScrambleKey));
    return out;
}
