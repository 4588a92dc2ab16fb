/*
 * Finds where the lexical pieces end, reads numbers and copies identifiers and words. The copying
 * functions take their extent from the matching `_end` function, while the number ends come from
 * running the parser and dropping its value, so the two cannot disagree.
 */
#include "shared/libcxxutil/preprocessor/scanners.h"

#include <cstring>
#include <string_view>

#include "shared/indgen/concat.h"
#include "shared/indgen/numbers.h"

namespace {

constexpr int kBaseFromPrefix = 0;
constexpr int kHexadecimal = 16;

uint64_t parse_in_base(const char* text, const char** end, int base) {
  const char* stop = nullptr;
  const uint64_t value = gen_strtoull(text, &stop, base);
  // A bare "0x" reads as nothing at all, and a scanner that met it would never advance.
  if (stop == text && *text == '0') ++stop;
  if (end) *end = stop;
  return value;
}

// 0 stands for no suffix, which the caller relies on to leave the next byte unread.
int scale_shift(char suffix) {
  switch (suffix) {
    case 'K': return 10;
    case 'M': return 20;
    case 'G': return 30;
    default: return 0;
  }
}

const char* end_of(uint64_t (*parse)(const char*, const char**), const char* text) {
  const char* end = nullptr;
  parse(text, &end);
  return end;
}

}  // namespace

const char* ut_skip_blanks(const char* text) {
  while (gen_isblank(*text)) ++text;
  return text;
}

const char* ut_trim_end(const char* text) {
  const char* end = text + std::strlen(text);
  while (end != text && gen_isblank(end[-1])) --end;
  return end;
}

// Within quotes a backslash hides the next byte, and the other kind of quote is plain text: in
// `"it's #1" # x` the second '#' is found.
const char* ut_comment_start(const char* text) {
  for (char open_quote = 0; *text; ++text) {
    if (!open_quote) {
      if (*text == '#') break;
      if (*text == '"' || *text == '\'') open_quote = *text;
    } else if (*text == open_quote) {
      open_quote = 0;
    } else if (*text == '\\' && text[1]) {
      ++text;
    }
  }
  return text;
}

// Only the first byte may not be a digit: `a1` is taken whole, `1a` not at all.
const char* ut_ident_end(const char* text) {
  if (!ut_is_ident_start(*text)) return text;
  while (is_ident_char(*text)) ++text;
  return text;
}

char* ut_ident_dup(const char* text, const char** end) {
  const char* stop = ut_ident_end(text);
  if (end) *end = stop;
  return new_library_string({text, stop});
}

// Without a closing quote the word stops before the line break or at the terminator.
const char* ut_word_end(const char* text) {
  if (*text == '"') {
    const char* stop = text + 1 + std::strcspn(text + 1, "\"\n");
    return *stop == '"' ? stop + 1 : stop;
  }
  while (is_ident_char(*text) || *text == '/') ++text;
  return text;
}

char* ut_word_dup(const char* text, const char** end) {
  const char* stop = ut_word_end(text);
  if (end) *end = stop;
  std::string_view word(text, stop);
  if (word.starts_with('"')) word.remove_prefix(1);
  // Tested on what is left, so a lone quote gives an empty word.
  if (word.ends_with('"')) word.remove_suffix(1);
  return new_library_string(word);
}

const char* ut_number_end(const char* text) { return end_of(ut_parse_number, text); }
const char* ut_hex_number_end(const char* text) { return end_of(ut_parse_hex_number, text); }
const char* ut_scaled_number_end(const char* text) { return end_of(ut_parse_scaled_number, text); }

uint64_t ut_parse_number(const char* text, const char** end) { return parse_in_base(text, end, kBaseFromPrefix); }
uint64_t ut_parse_hex_number(const char* text, const char** end) { return parse_in_base(text, end, kHexadecimal); }

// `4K` gives 4 << 10 = 4096, and bits shifted beyond 64 are lost. Where no number was read, a K is
// not taken as a suffix.
uint64_t ut_parse_scaled_number(const char* text, const char** end) {
  const char* stop = nullptr;
  const uint64_t value = ut_parse_number(text, &stop);
  const int shift = stop == text ? 0 : scale_shift(*stop);
  if (end) *end = shift == 0 ? stop : stop + 1;
  return value << shift;
}
