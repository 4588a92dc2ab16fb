// Inside the formatter: one parsed directive, and the routines that lay out its field.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "shared/format/format.h"

inline constexpr int32_t kNoPrecision = -32000;

// Lengths are summed in 64 bits; a field or a text longer than this fails, as its length is returned in an int.
inline constexpr int64_t kLongestText = std::numeric_limits<int>::max();

struct gen_fmtspec {
  bool hasPrecision() const { return precision != kNoPrecision; }

  int32_t width = 0;
  int32_t precision = kNoPrecision;
  void* user_data = nullptr;
  gen_fmt_putc output = nullptr;  // Null: only count.
  int32_t inserted_zeros = 0;     // Go in front of the exponent letter of a hexadecimal floating value.
  bool zero_pad = false;
  bool left_justify = false;
  char sign = '\0';  // What a value that is not negative shows: '+', ' ' or nothing.
  bool alternate = false;
  bool string = false;
  bool character = false;
  bool wide = false;     // Characters are 16-bit units.
  bool is_long = false;  // Integers have 64 bits.
  bool long_double = false;
  bool is_short = false;
  bool char_size = false;
  char conversion = '\0';
};

// What a field gives when one of its wide characters does not convert, where one too long to count gives -1.
inline constexpr int kUnconvertedField = -2;

// Outputs a padded field and returns its length, kUnconvertedField, or -1 when the field would be longer than
// kLongestText; a field that fails outputs nothing. The body is one character or a string, narrow or wide, as the
// record says; otherwise it is the text of a number with an optional sign.
int gen_fmt_field(const gen_fmtspec& spec, const void* body);

// These output nothing when the record only counts.
void gen_fmt_repeat(const gen_fmtspec& spec, char c, int count);
void emit_text(const gen_fmtspec& spec, std::string_view text);

// What stands in front of a field's body.
struct FieldLead {
  std::string_view sign;
  std::string_view prefix;
  int zeros = 0;
};

// Outputs the lead and, through `emit_body`, a body of `body_length` bytes, padded to the width. Returns the length,
// or -1 without output when that is longer than kLongestText.
template <typename EmitBody>
int emit_padded(const gen_fmtspec& spec, FieldLead lead, int64_t body_length, EmitBody emit_body) {
  const int64_t unpadded = static_cast<int64_t>(lead.sign.size() + lead.prefix.size()) + lead.zeros + body_length;
  if (unpadded > kLongestText) return -1;
  const auto length = static_cast<int>(unpadded);
  const int padding = std::max(spec.width - length, 0);
  if (!spec.output) return length + padding;

  if (!spec.left_justify && spec.zero_pad) lead.zeros += padding;
  if (!spec.left_justify && !spec.zero_pad) gen_fmt_repeat(spec, ' ', padding);
  emit_text(spec, lead.sign);
  emit_text(spec, lead.prefix);
  gen_fmt_repeat(spec, '0', lead.zeros);
  emit_body();
  if (spec.left_justify) gen_fmt_repeat(spec, ' ', padding);
  return length + padding;
}

// Converts the unit at the cursor into `bytes`, which needs room for MB_LEN_MAX, and advances. Returns the byte count,
// -1 when the locale has no such character, or 0 at the terminator, where the cursor stays.
int gen_fmt_wctomb(char* bytes, const char16_t*& cursor);

// The converted length of the whole characters that fit in `limit` bytes, which may be more than an int can count, or
// -1 when one does not convert.
int64_t gen_fmt_wcsmblen(const char16_t* text, size_t limit);

// Stores a unit and returns the position behind it. Null gives null.
char16_t* gen_fmt_wcstore(char16_t* out, char16_t unit);
