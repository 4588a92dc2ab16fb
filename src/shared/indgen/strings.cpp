#include "shared/indgen/strings.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "shared/format/format.h"
#include "shared/genout/genout.h"
#include "shared/indgen/characters.h"

namespace {

constexpr uint64_t kWholeText = std::numeric_limits<uint64_t>::max();

// What a comparison sees of a byte.
using Fold = char (*)(char);
constexpr char as_is(char c) { return c; }

int compare(const char* a, const char* b, uint64_t limit, Fold fold) {
  for (; limit > 0; --limit, ++a, ++b) {
    const auto left = static_cast<signed char>(fold(*a));
    const auto right = static_cast<signed char>(fold(*b));
    if (left == '\0') return right == '\0' ? 0 : -1;
    if (right == '\0') return 1;
    if (left != right) return left < right ? -1 : 1;
  }
  return 0;
}

bool equal(const char* a, const char* b, uint64_t limit, Fold fold) {
  return a && b ? compare(a, b, limit, fold) == 0 : a == b;
}

bool begins_with(const char* text, const char* prefix, int32_t n, Fold fold) {
  if (!prefix) return true;
  return text && compare(text, prefix, gen_fmt_strnlen(prefix, n < 0 ? kWholeText : n), fold) == 0;
}

const char* find_last(const char* text, const char* pattern, Fold fold) {
  if (!text || !pattern) return nullptr;
  const size_t length = std::strlen(pattern);
  for (size_t end = std::strlen(text) + 1; end-- > length;)
    if (compare(text + end - length, pattern, length, fold) == 0) return text + end - length;
  return nullptr;
}

}  // namespace

bool gen_isblankstr(const char* text) { return text && std::ranges::all_of(std::string_view(text), gen_isblank); }

int gen_utf8bomlen(const char* text) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  return gen_strprefix(text, kMark.data()) ? static_cast<int>(kMark.size()) : 0;
}

int gen_strlen(const char* text) {
  const size_t length = std::strlen(text);
  if (length > std::numeric_limits<int>::max()) gen_error("result of strlen() call truncated");
  return static_cast<int>(length);
}

LetterCase gen_strcasekind(const char* text) {
  const std::string_view view = or_empty(text);
  const bool has_lower = std::ranges::any_of(view, is_ascii_lower);
  if (std::ranges::any_of(view, gen_isupper)) return has_lower ? kMixedCase : kAllUpperCase;
  return has_lower ? kAllLowerCase : kNoLetters;
}

bool gen_strequal_exact(const char* a, const char* b) { return equal(a, b, kWholeText, as_is); }

bool gen_strequal(const char* a, const char* b) { return equal(a, b, kWholeText, ascii_lower); }

bool gen_strnequal_exact(const char* a, const char* b, uint64_t n) { return equal(a, b, n, as_is); }

bool gen_strnequal(const char* a, const char* b, uint64_t n) { return equal(a, b, n, ascii_lower); }

int gen_strcmp(const char* a, const char* b) { return std::strcmp(or_empty(a), or_empty(b)); }

int gen_strcasecmp(const char* a, const char* b) { return compare(or_empty(a), or_empty(b), kWholeText, ascii_lower); }

int gen_strncmp(const char* a, const char* b, int32_t n) {
  return compare(or_empty(a), or_empty(b), std::max(n, 0), as_is);
}

int gen_strncasecmp(const char* a, const char* b, int64_t n) {
  return compare(or_empty(a), or_empty(b), std::max<int64_t>(n, 0), ascii_lower);
}

bool gen_strprefix(const char* text, const char* prefix) { return gen_strnprefix(text, prefix, -1); }

bool gen_strnprefix(const char* text, const char* prefix, int32_t n) { return begins_with(text, prefix, n, as_is); }

bool gen_strcaseprefix(const char* text, const char* prefix) { return gen_strncaseprefix(text, prefix, -1); }

bool gen_strncaseprefix(const char* text, const char* prefix, int32_t n) {
  return begins_with(text, prefix, n, ascii_lower);
}

bool gen_strsuffix(const char* text, const char* suffix) {
  return !suffix || (text && std::string_view(text).ends_with(suffix));
}

const char* gen_strstr(const char* text, const char* pattern) {
  return text && !is_null_or_empty(pattern) ? std::strstr(text, pattern) : nullptr;
}

const char* gen_strcasestr(const char* text, const char* pattern) {
  if (!text || !pattern) return nullptr;
  const size_t length = std::strlen(pattern);
  for (; *text != '\0'; ++text)
    if (compare(text, pattern, length, ascii_lower) == 0) return text;
  return nullptr;
}

const char* gen_strrstr(const char* text, const char* pattern) { return find_last(text, pattern, as_is); }

const char* gen_strrcasestr(const char* text, const char* pattern) { return find_last(text, pattern, ascii_lower); }

// On a mismatch only the latest '*' needs to take one more byte: whatever an earlier one could take, it can too.
bool gen_wildmatch(const char* pattern, const char* text, int length, bool case_sensitive) {
  const Fold fold = case_sensitive ? as_is : ascii_lower;
  const char* after_star = nullptr;
  int star_end = 0;
  for (int position = 0; position < length;) {
    if (*pattern == '*') {
      after_star = ++pattern;
      star_end = position;
    } else if (*pattern == '?' || (*pattern != '\0' && fold(*pattern) == fold(text[position]))) {
      ++pattern;
      ++position;
    } else if (after_star) {
      pattern = after_star;
      position = ++star_end;
    } else {
      return false;
    }
  }
  return pattern[std::strspn(pattern, "*")] == '\0';
}
