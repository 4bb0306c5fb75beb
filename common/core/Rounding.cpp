#include "common/core/Rounding.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kSignificant = 15;

} // namespace

double RoundHalfEven(double value, int digits) {
    if (!std::isfinite(value) || value == 0.0) return value == 0.0 ? 0.0 : value;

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
