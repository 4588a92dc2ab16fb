// Testing, comparing and searching texts. Every function but gen_strlen accepts null, and none allocates. Ignoring case
// means folding ASCII letters only. For new strings, see concat.h.
#pragma once

#include <cstdint>
#include <string_view>

// Null as the empty text.
constexpr const char* or_empty(const char* text) { return text ? text : ""; }
constexpr bool is_null_or_empty(const char* text) { return !text || *text == '\0'; }

// Whether the text holds nothing but spaces and tabs. False for null.
bool gen_isblankstr(const char* text);

// 3 when the text begins with the UTF-8 byte-order mark, else 0.
int gen_utf8bomlen(const char* text);

// A length that does not fit is reported as an error and returned cut.
int gen_strlen(const char* text);

enum LetterCase : int { kAllUpperCase = 0, kAllLowerCase = 1, kMixedCase = 2, kNoLetters = 3 };
LetterCase gen_strcasekind(const char* text);

// Equality, of the whole texts or of at most `n` bytes. The forms without _exact IGNORE CASE. Null equals only null.
bool gen_strequal_exact(const char* a, const char* b);
bool gen_strequal(const char* a, const char* b);
bool gen_strnequal_exact(const char* a, const char* b, uint64_t n);
bool gen_strnequal(const char* a, const char* b, uint64_t n);

// Three-way comparisons, in which null counts as "". gen_strcmp orders bytes as unsigned; the others order them as
// signed, give -1, 0 or 1, and give 0 for an `n` below 1.
int gen_strcmp(const char* a, const char* b);
int gen_strcasecmp(const char* a, const char* b);
int gen_strncmp(const char* a, const char* b, int32_t n);
int gen_strncasecmp(const char* a, const char* b, int64_t n);

// A null prefix or suffix always matches; a null text matches nothing else. `n` limits the prefix, unless negative.
bool gen_strprefix(const char* text, const char* prefix);
bool gen_strnprefix(const char* text, const char* prefix, int32_t n);
bool gen_strcaseprefix(const char* text, const char* prefix);
bool gen_strncaseprefix(const char* text, const char* prefix, int32_t n);
bool gen_strsuffix(const char* text, const char* suffix);

// The first occurrence of `pattern` within `text`, or null, also when either is null. An empty pattern is never found
// by gen_strstr; gen_strcasestr finds it at the start of a text that is not empty.
const char* gen_strstr(const char* text, const char* pattern);
const char* gen_strcasestr(const char* text, const char* pattern);

// The last occurrence. An empty pattern is found at the terminator.
const char* gen_strrstr(const char* text, const char* pattern);
const char* gen_strrcasestr(const char* text, const char* pattern);

// Whether `length` bytes of text match a pattern in which '?' stands for any byte and '*' for any run of bytes. Neither
// may be null.
bool gen_wildmatch(const char* pattern, const char* text, int length, bool case_sensitive);
