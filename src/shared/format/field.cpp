#include "shared/format/field.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <limits>

namespace {

using CharacterBytes = std::array<char, MB_LEN_MAX>;

// 'x' - 8 is 'p', and 'X' - 8 is 'P'.
constexpr int kHexLetterToExponentLetter = 8;

int text_field(const gen_fmtspec& spec, std::string_view text) {
  return emit_padded(spec, {}, static_cast<int64_t>(text.size()), [&] { emit_text(spec, text); });
}

size_t byte_limit(const gen_fmtspec& spec) {
  return spec.hasPrecision() ? static_cast<size_t>(spec.precision) : std::numeric_limits<size_t>::max();
}

int wide_character_field(const gen_fmtspec& spec, char16_t unit) {
  CharacterBytes bytes{};
  const int length = std::wctomb(bytes.data(), unit);
  return length < 0 ? kUnconvertedField : text_field(spec, {bytes.data(), static_cast<size_t>(length)});
}

int wide_string_field(const gen_fmtspec& spec, const char16_t* text) {
  const int64_t length = gen_fmt_wcsmblen(text, byte_limit(spec));
  if (length < 0) return kUnconvertedField;
  return emit_padded(spec, {}, length, [&] {
    CharacterBytes bytes{};
    for (int64_t left = length; left > 0;) {
      const int count = gen_fmt_wctomb(bytes.data(), text);
      if (count <= 0 || count > left) break;
      emit_text(spec, {bytes.data(), static_cast<size_t>(count)});
      left -= count;
    }
  });
}

int number_field(gen_fmtspec spec, std::string_view digits) {
  FieldLead lead;
  if (digits.find_first_of("-+ ") == 0) {
    lead.sign = digits.substr(0, 1);
    digits.remove_prefix(1);
  }

  const std::array<char, 2> prefix{'0', spec.conversion};
  const bool octal = spec.conversion == 'o';
  if (spec.alternate && !octal) lead.prefix = {prefix.data(), prefix.size()};

  // The octal mark is a digit, so a precision's zeros make it needless.
  const int64_t length = static_cast<int64_t>(digits.size()) + spec.inserted_zeros;
  lead.zeros = static_cast<int>(
      std::max<int64_t>((spec.hasPrecision() ? spec.precision : 1) - length, spec.alternate && octal ? 1 : 0));
  if (spec.hasPrecision()) spec.zero_pad = false;

  return emit_padded(spec, lead, length, [&] {
    for (const char c : digits) {
      if (c == spec.conversion - kHexLetterToExponentLetter) gen_fmt_repeat(spec, '0', spec.inserted_zeros);
      gen_fmt_repeat(spec, c, 1);
    }
  });
}

}  // namespace

int gen_fmt_field(const gen_fmtspec& spec, const void* body) {
  const auto* narrow = static_cast<const char*>(body);
  if (!spec.character && !spec.string) return number_field(spec, narrow);
  if (!spec.wide) return text_field(spec, {narrow, spec.character ? 1 : gen_fmt_strnlen(narrow, byte_limit(spec))});

  const auto* wide = static_cast<const char16_t*>(body);
  return spec.character ? wide_character_field(spec, *wide) : wide_string_field(spec, wide);
}

void gen_fmt_repeat(const gen_fmtspec& spec, char c, int count) {
  if (!spec.output) return;
  for (; count > 0; --count) spec.output(static_cast<signed char>(c), spec.user_data);
}

void emit_text(const gen_fmtspec& spec, std::string_view text) {
  if (!spec.output) return;
  for (const char c : text) spec.output(static_cast<signed char>(c), spec.user_data);
}

size_t gen_fmt_strnlen(const char* text, size_t limit) {
  size_t length = 0;
  while (length < limit && text[length] != '\0') ++length;
  return length;
}

int gen_fmt_wctomb(char* bytes, const char16_t*& cursor) { return *cursor == 0 ? 0 : std::wctomb(bytes, *cursor++); }

int64_t gen_fmt_wcsmblen(const char16_t* text, size_t limit) {
  CharacterBytes bytes{};
  size_t length = 0;
  while (length < limit) {
    const int count = gen_fmt_wctomb(bytes.data(), text);
    if (count < 0) return -1;
    if (count == 0 || static_cast<size_t>(count) > limit - length) break;
    length += count;
  }
  return static_cast<int64_t>(length);
}

char16_t* gen_fmt_wcstore(char16_t* out, char16_t unit) {
  if (!out) return nullptr;
  *out = unit;
  return out + 1;
}
