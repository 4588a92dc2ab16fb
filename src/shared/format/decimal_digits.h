// Inside the formatter: the decimal digits of a double.
#pragma once

#include <cstdint>

// Digits beyond these count as zeros.
inline constexpr int kSignificantDigits = 17;

// Also holds the digit that decides the rounding, and the terminator.
inline constexpr int kDigitBufferSize = kSignificantDigits + 2;

// Writes the digits d1 d2 ... of a finite value's magnitude, rounded half up, and returns the E for which that is
// 0.d1d2... times 10^E; 0 for zero. `count` is the digits wanted: behind the decimal point when `fixed`, else in all. A
// long double is a double on this platform, so that flag changes nothing.
//
// The value is scaled in floating point, so digits from the 15th on may be off.
int gen_dtoa_digits(char* digits, double value, int64_t count, bool fixed, bool long_double);
