/*
 * Converts cadastral numbers between text, four integers and one sortable key. ParseCadastralNo
 * and ParseCadastralBlock share readNumbers, which cuts the text at its colons and has readNumber
 * check each part against kMaxValue by position. The way back runs through NormalCadastralNoText,
 * which FormatCadastralNo turns into a QString; NormalizeCadastralNo chains both ways.
 * SplitCadastralNo stands apart: it cuts the text without testing that the parts are numbers.
 */
#include "common/core/CadastralNo.h"

namespace {

// Largest value of each number of a cadastral number.
constexpr std::array<int, 4> kMaxValue = {99, 99, 9'999'999, 999'999};

// Reads one number: digits only, blanks around, no more than `max`.
std::optional<int> readNumber(QStringView part, int max) {
    const QStringView digits = part.trimmed();
    if (digits.isEmpty()) return std::nullopt;
    qint64 value = 0;
    for (QChar c : digits) {
        if (c.unicode() < u'0' || c.unicode() > u'9') return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        // Tested after each digit, so the value cannot overflow however long the text is; leading
        // zeros do no harm, "0000045" reads as 45.
        if (value > max) return std::nullopt;
    }
    return static_cast<int>(value);
}

// Exactly N numbers parted by colons; read in place, as imports read millions of them.
template <std::size_t N> std::optional<std::array<int, N>> readNumbers(QStringView text) {
    std::array<int, N> numbers{};
    qsizetype start = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const qsizetype colon = text.indexOf(u':', start);
        // The last part must have no colon after it, the others must have one: for N = 4, "1:2:3"
        // fails at i = 2 and "1:2:3:4:5" at i = 3.
        const bool last = i + 1 == N;
        // Too few parts, or too many.
        if (last != (colon < 0)) return std::nullopt;
        const qsizetype end = last ? text.size() : colon;
        const auto n = readNumber(text.sliced(start, end - start), kMaxValue[i]);
        if (!n) return std::nullopt;
        numbers[i] = *n;
        start = end + 1;
    }
    return numbers;
}

// Appends value as printf's "%0<width>d" writes it.
char* appendPadded(char* out, int value, int width) {
    // Negated as unsigned, since the smallest int has no positive counterpart. The sign uses up
    // one place: -5 in width 4 gives "-005".
    unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
    if (value < 0) {
        *out++ = '-';
        --width;
    }
    char digits[12];
    int count = 0;
    do {
        digits[count++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    for (int i = count; i < width; ++i)
        *out++ = '0';
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

} // namespace

std::optional<CadastralNumber> ParseCadastralNo(QStringView text) {
    const auto n = readNumbers<4>(text);
    if (!n) return std::nullopt;
    return CadastralNumber{(*n)[0], (*n)[1], (*n)[2], (*n)[3]};
}

QString FormatCadastralNo(const CadastralNumber& number) {
    return QString::fromLatin1(NormalCadastralNoText(number));
}

QByteArray NormalCadastralNoText(const CadastralNumber& number) {
    // "%02d:%02d:%07d:%04d" of the parts.
    char text[48];
    char* out = appendPadded(text, number.district, 2);
    *out++ = ':';
    out = appendPadded(out, number.area, 2);
    *out++ = ':';
    out = appendPadded(out, number.block, 7);
    *out++ = ':';
    out = appendPadded(out, number.plot, 4);
    // No terminating zero is written, so the length comes from the pointers. Four numbers of at
    // most 11 characters and three colons make 47, which fits the buffer.
    return QByteArray(text, out - text);
}

// Each factor leaves room for the widest next part, so keys sort as the numbers do: 77:1:2003:45
// gives 7701, then 77010002003, then 77010002003000045.
quint64 CadastralNoKey(const CadastralNumber& number) {
    // The parts fit 2, 2, 7 and 6 digits: wider ones are no cadastral number.
    return ((quint64(number.district) * 100 + quint64(number.area)) * 10000000 + quint64(number.block)) * 1000000 +
           quint64(number.plot);
}

QString NormalizeCadastralNo(QStringView text) {
    const auto number = ParseCadastralNo(text);
    return number ? FormatCadastralNo(*number) : QString();
}

bool IsCadastralNo(QStringView text) {
    return ParseCadastralNo(text).has_value();
}

// A full number with four parts is refused, not shortened to its block.
std::optional<CadastralBlockNumber> ParseCadastralBlock(QStringView text) {
    const auto n = readNumbers<3>(text);
    if (!n) return std::nullopt;
    return CadastralBlockNumber{(*n)[0], (*n)[1], (*n)[2]};
}

std::optional<std::array<QString, 4>> SplitCadastralNo(QStringView text) {
    std::array<QString, 4> parts;
    qsizetype start = 0;
    for (int i = 0; i < 4; ++i) {
        const qsizetype colon = text.indexOf(u':', start);
        if (colon < 0 && i < 3) return std::nullopt;
        const qsizetype end = colon < 0 ? text.size() : colon;
        const QStringView part = text.mid(start, end - start);
        if (part.isEmpty()) return std::nullopt;
        parts[i] = part.trimmed().toString();
        start = end + 1;
    }
    return parts;
}
