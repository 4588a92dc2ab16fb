#include "shared/indgen/escape.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "shared/indgen/concat.h"
#include "shared/indgen/hex.h"
#include "shared/indgen/strings.h"
#include "shared/mbchar/mbchar.h"

namespace {

// The letters of the escapes for '\a' to '\r', in the order of their codes.
constexpr std::string_view kControlLetters = "abtnvfr";

constexpr bool is_octal_digit(char c) { return c >= '0' && c <= '7'; }

// Moves a character of several bytes, whose later bytes may look like a backslash, from the cursor to `out`.
bool copy_multibyte(const char*& cursor, std::string& out) {
  const int length = gen_mbcharlen(cursor);
  if (length < 2) return false;
  out.append(cursor, length);
  cursor += length;
  return true;
}

void append_escaped(std::string& out, char c, char next, bool controls) {
  if (c == '"' || c == '\'' || c == '\\') {
    out += {'\\', c};
  } else if (controls && c >= '\1' && c <= '\3') {
    // The short form would swallow a digit that follows it.
    out += is_octal_digit(next) ? "\\00" : "\\";
    out += static_cast<char>('0' + c);
  } else if (controls && c >= '\a' && c <= '\r') {
    out += {'\\', kControlLetters[c - '\a']};
  } else {
    out += c;
  }
}

char read_code(const char*& cursor, int base, int most_digits) {
  int code = 0;
  for (; most_digits > 0; --most_digits, ++cursor) {
    const int digit = gen_hexdigit(*cursor);
    if (digit < 0 || digit >= base) break;
    code = code * base + digit;
  }
  return static_cast<char>(code);
}

bool ends_a_word(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0 || c == '(' || c == ')' || c == ';';
}

}  // namespace

char* gen_escape(const char* text, char quote, bool controls) {
  if (!text) return nullptr;
  std::string out;
  if (quote != '\0') out += quote;
  while (*text != '\0') {
    if (copy_multibyte(text, out)) continue;
    append_escaped(out, text[0], text[1], controls);
    ++text;
  }
  if (quote != '\0') out += quote;
  return new_library_string(out);
}

char* gen_dquote(const char* text) { return gen_escape(text, '"', false); }

char* gen_squote(const char* text) { return gen_escape(text, '\'', false); }

char* gen_escapestr(const char* text) { return gen_escape(text, '\0', true); }

char gen_unescapechar(const char*& cursor) {
  if (const char c = *cursor++; c != '\\') return c;
  if (*cursor == '\0') return '\0';
  if (is_octal_digit(*cursor)) return read_code(cursor, 8, 3);

  const char letter = *cursor++;
  if (letter == 'x') return read_code(cursor, 16, 2);
  const size_t control = kControlLetters.find(letter);
  return control == std::string_view::npos ? letter : static_cast<char>('\a' + control);
}

char* gen_unescape(const char* text, char quote, bool decode) {
  if (!text) return nullptr;
  std::string out;
  while (*text != '\0') {
    if (copy_multibyte(text, out)) continue;
    if (*text == quote) {
      ++text;
    } else {
      out += decode ? gen_unescapechar(text) : *text++;
    }
  }
  return new_library_string(out);
}

char* gen_undquote(const char* text) { return gen_unescape(text, '"', true); }

char* gen_unsquote(const char* text) { return gen_unescape(text, '\'', true); }

char* gen_unescapestr(const char* text) { return gen_unescape(text, '\0', true); }

char* gen_dequote(const char* text) {
  if (!text) return nullptr;
  return gen_unescape(text, *text == '\'' || *text == '"' ? *text : '\0', true);
}

bool gen_needsquote(const char* text) { return text && std::strpbrk(text, " \"") != nullptr; }

char* gen_quoteifneeded(const char* text, bool use_double) {
  if (!gen_needsquote(text)) return gen_strdup(text);
  return use_double ? gen_dquote(text) : gen_strconcat3("'", text, "'");
}

char* gen_unquote(const char* text) {
  if (gen_strprefix(text, "\"")) return gen_dequote(text);
  if (!gen_strprefix(text, "'")) return gen_strdup(text);
  std::string_view inner = text + 1;
  if (inner.ends_with('\'')) inner.remove_suffix(1);
  return new_library_string(inner);
}

char gen_quotecharfor(const char* text) {
  const std::string_view word = text;
  if (word.starts_with('`') && word.ends_with('`')) return '\0';
  if (word.empty() || std::ranges::any_of(word, ends_a_word)) return '"';

  const bool has_double = std::strchr(text, '"') != nullptr;
  const bool has_single = std::strchr(text, '\'') != nullptr;
  if (has_double == has_single) return '\0';
  return has_double ? '\'' : '"';
}
