#pragma once

#include <cstdint>

// Rounds to `digits` decimal places (negative: to tens, hundreds, ...),
// halves to even. The half is judged on the decimal value as it prints with
// 15 significant digits, not on the binary double: 1.005 is a half and gives
// 1.00, 1.015 gives 1.02, 0.125 gives 0.12, 2.5 gives 2.
// NaN and infinities come back unchanged; a result of zero is +0.
double RoundHalfEven(double value, int digits);

// The whole part of `value` (toward zero) as a 64-bit integer, held to the type's range: 1E+20
// gives the largest one, -1E+20 the smallest, NaN gives 0. Converting a double past the range
// straight to an integer is undefined.
std::int64_t WholeInt64(double value);
