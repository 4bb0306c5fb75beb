#include "common/core/Rounding.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

namespace {

constexpr int kSignificant = 15;

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The common case without printing: a value whose digits below the kept place are clearly not a
// half. The value as printed with 15 significant digits differs from the double by less than
// 5.2e-15 of it, scaling included, so outside that margin of the half both judge alike (on either
// side of a whole number they round to it alike too). kept / 10^digits of two exact doubles is the
// double nearest the decimal, as the parse below gives it. Below 1e13 a digit of the kept place
// is within the 15 printed ones.
bool roundQuickly(double value, int digits, double& result) {
    if (digits < 0 || digits >= int(std::size(kPowersOfTen))) return false;
    const double scale = kPowersOfTen[digits];
    const double scaled = std::fabs(value) * scale;
    if (!(scaled < 1e13)) return false;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) <= scaled * 1e-14 + 1e-300) return false;
    const double kept = fraction > 0.5 ? whole + 1 : whole;
    if (kept == 0) {
        result = 0.0;
        return true;
    }
    result = value < 0 ? -(kept / scale) : kept / scale;
    return true;
}

} // namespace

double RoundHalfEven(double value, int digits) {
    if (!std::isfinite(value) || value == 0.0) return value == 0.0 ? 0.0 : value;
    if (double quick = 0; roundQuickly(value, digits, quick)) return quick;

    // d.dddddddddddddde±XX, locale-independent.
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                                   kSignificant - 1);
    *res.ptr = '\0';
    int mantissaDigits[kSignificant];
    int count = 0;
    const char* p = buf;
    for (; *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') mantissaDigits[count++] = *p - '0';
    int exponent = 0;
    ++p;
    if (*p == '+') ++p;
    std::from_chars(p, res.ptr, exponent);

    // Digit i weighs 10^(exponent - i); keep those weighing at least 10^-digits.
    const long long keepLong = static_cast<long long>(exponent) + digits + 1;
    if (keepLong >= kSignificant) return value; // nothing below the kept place
    if (keepLong < 0) return 0.0;               // below half of the last kept place
    const int keep = static_cast<int>(keepLong);

    std::int64_t kept = 0;
    for (int i = 0; i < keep; ++i)
        kept = kept * 10 + mantissaDigits[i];

    const int first = mantissaDigits[keep];
    bool restNonZero = false;
    for (int i = keep + 1; i < kSignificant; ++i)
        restNonZero |= mantissaDigits[i] != 0;
    if (first > 5 || (first == 5 && (restNonZero || (kept % 2) != 0))) ++kept;
    if (kept == 0) return 0.0;

    // kept × 10^-digits, parsed from text so the result is the double nearest
    // to the decimal value.
    char out[48];
    char* end = out;
    if (value < 0) *end++ = '-';
    end = std::to_chars(end, out + 24, static_cast<long long>(kept)).ptr; // room left for the exponent
    *end++ = 'E';
    end = std::to_chars(end, out + sizeof out, -digits).ptr;
    double result = 0.0;
    std::from_chars(out, end, result);
    return result;
}

std::int64_t WholeInt64(double value) {
    // 2^63, exactly a double: every double below it and not below -2^63 converts.
    constexpr double kPastLargest = 9223372036854775808.0;
    if (std::isnan(value)) return 0;
    if (value >= kPastLargest) return std::numeric_limits<std::int64_t>::max();
    if (value < -kPastLargest) return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(value);
}
