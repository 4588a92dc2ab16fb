#include "shared/indgen/numbers.h"

#include <cerrno>
#include <cstring>
#include <limits>

#include "shared/genout/genout.h"
#include "shared/indgen/characters.h"
#include "shared/indgen/strings.h"

namespace {

constexpr int kLargestBase = 36;
constexpr const char* kWhiteSpace = " \t\n\v\f\r";
constexpr const char* kWhiteSpaceAndBackspace = " \t\n\v\f\r\b";

struct Scanned {
  // Sets errno when the magnitude is above `limit`.
  bool exceeds(uint64_t limit) const {
    if (!overflowed && magnitude <= limit) return false;
    errno = ERANGE;
    return true;
  }

  uint64_t twosComplement() const { return negative ? 0 - magnitude : magnitude; }

  uint64_t magnitude = 0;
  bool negative = false;
  bool overflowed = false;
};

// kLargestBase for a byte that is a digit in no base.
int digit_value(char c) {
  if (is_ascii_digit(c)) return c - '0';
  return is_ascii_letter(c) ? ascii_lower(c) - 'a' + 10 : kLargestBase;
}

// Skips a "0x" that the base allows, and returns the base to use.
int settle_base(const char*& cursor, int base) {
  if ((base == 0 || base == 16) && gen_strcaseprefix(cursor, "0x")) {
    cursor += 2;
    return 16;
  }
  if (base != 0) return base;
  return *cursor == '0' ? 8 : 10;
}

Scanned scan(const char* text, const char** end, int base, const char* white_space) {
  if (end) *end = text;
  if (base != 0 && (base < 2 || base > kLargestBase)) {
    errno = EINVAL;
    return {};
  }

  const char* cursor = text + std::strspn(text, white_space);
  Scanned number{.negative = *cursor == '-'};
  if (*cursor == '-' || *cursor == '+') ++cursor;
  base = settle_base(cursor, base);

  const char* const first_digit = cursor;
  for (; digit_value(*cursor) < base; ++cursor) {
    const auto digit = static_cast<uint64_t>(digit_value(*cursor));
    if (number.magnitude > (std::numeric_limits<uint64_t>::max() - digit) / base) number.overflowed = true;
    number.magnitude = number.magnitude * base + digit;
  }
  if (end && cursor != first_digit) *end = cursor;
  return number;
}

template <typename Unsigned>
Unsigned to_unsigned(const Scanned& number) {
  constexpr Unsigned kLargest = std::numeric_limits<Unsigned>::max();
  return number.exceeds(kLargest) ? kLargest : static_cast<Unsigned>(number.twosComplement());
}

}  // namespace

// Not the run-time's strtoul, whose width differs between platforms.
uint32_t gen_strtoul(const char* text, const char** end, int base) {
  if (text) return to_unsigned<uint32_t>(scan(text, end, base, kWhiteSpace));
  if (end) *end = nullptr;
  return 0;
}

int32_t gen_strtoint(const char* text, const char** end, int base) {
  return static_cast<int32_t>(gen_strtoul(text, end, base));
}

int64_t gen_strtoll(const char* text, const char** end, int base) {
  if (!text) {
    gen_fatal(1, "gen_strtoll(): str is NULL");
    return 0;
  }
  const Scanned number = scan(text, end, base, kWhiteSpaceAndBackspace);
  const int64_t nearest = number.negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  // As unsigned, each extreme is its own magnitude.
  return number.exceeds(static_cast<uint64_t>(nearest)) ? nearest : static_cast<int64_t>(number.twosComplement());
}

uint64_t gen_strtoull(const char* text, const char** end, int base) {
  if (!text) {
    gen_fatal(1, "gen_strtoull(): str is NULL");
    return 0;
  }
  return to_unsigned<uint64_t>(scan(text, end, base, kWhiteSpaceAndBackspace));
}
