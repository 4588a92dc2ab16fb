#include "shared/format/decimal_digits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

// Digits are produced this many at a time.
constexpr int kGroupDigits = 8;
constexpr double kGroupScale = 1e8;

struct ScaleStep {
  double threshold = 0;
  double factor = 0;
  int exponent = 0;
};

// The digits depend on these very factors: multiplying by 0.1 is not dividing by 10.
constexpr std::array<ScaleStep, 3> kShrinkSteps{{{1e108, 1e-100, 100}, {1e18, 1e-10, 10}, {1e8, 0.1, 1}}};
constexpr std::array<ScaleStep, 3> kGrowSteps{{{1e-92, 1e100, -100}, {0.01, 1e10, -10}, {1.0, 10, -1}}};

// Brings a positive value into [1, 1e8) and returns the power of ten that was taken out of it.
int normalise(double& value) {
  int exponent = 0;
  for (const ScaleStep& step : kShrinkSteps)
    for (; value >= step.threshold; value *= step.factor) exponent += step.exponent;
  for (const ScaleStep& step : kGrowSteps)
    for (; value < step.threshold; value *= step.factor) exponent += step.exponent;
  return exponent;
}

// Takes the integer part out of a value below 1e8, and moves the next group of digits in front of the point.
uint32_t next_group(double& value) {
  const auto group = static_cast<uint32_t>(value);
  value = (value - group) * kGroupScale;
  return group;
}

int count_digits(uint32_t number) {
  int count = 0;
  for (; number != 0; number /= 10) ++count;
  return count;
}

// Fills the buffer, less its terminator, from a normalised value or zero. Returns the digits in front of the point.
int generate_digits(char* digits, double value) {
  constexpr int kWanted = kDigitBufferSize - 1;
  const int whole_digits = count_digits(static_cast<uint32_t>(value));
  for (int written = 0, size = whole_digits; written < kWanted; written += size, size = kGroupDigits) {
    uint32_t group = next_group(value);
    for (int position = written + size - 1; position >= written; --position, group /= 10)
      if (position < kWanted) digits[position] = static_cast<char>('0' + group % 10);
  }
  return whole_digits;
}

// Adds one in the last of `count` places. False when that carries out of the first and leaves only zeros.
bool increment(char* digits, int count) {
  for (int position = count - 1; position >= 0; --position) {
    if (digits[position] != '9') {
      ++digits[position];
      return true;
    }
    digits[position] = '0';
  }
  return false;
}

}  // namespace

int gen_dtoa_digits(char* digits, double value, int64_t count, bool fixed, bool /*long_double*/) {
  value = std::fabs(value);
  int exponent = value == 0 ? 0 : normalise(value);
  exponent += generate_digits(digits, value);

  const int64_t wanted = count + (fixed ? exponent : 0);
  int kept = static_cast<int>(std::clamp<int64_t>(wanted, 0, kSignificantDigits));
  if (kept == wanted && digits[kept] >= '5' && !increment(digits, kept)) {
    if (fixed || kept == 0) digits[kept++] = '0';
    digits[0] = '1';
    ++exponent;
  }
  digits[kept] = '\0';
  return exponent;
}
