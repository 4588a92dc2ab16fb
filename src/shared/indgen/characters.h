// Classes of characters. Each takes a character code, for a char its signed value. The locale plays no part.
#pragma once

// Tab, newline, form feed, carriage return and space, but not the vertical tab.
constexpr bool gen_isspace(int c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

constexpr bool gen_isblank(int c) { return c == ' ' || c == '\t'; }
constexpr bool gen_isupper(int c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_ascii_lower(int c) { return c >= 'a' && c <= 'z'; }
constexpr bool is_ascii_letter(int c) { return gen_isupper(c) || is_ascii_lower(c); }
constexpr bool is_ascii_digit(int c) { return c >= '0' && c <= '9'; }
constexpr bool gen_isalnum(int c) { return is_ascii_letter(c) || is_ascii_digit(c); }

// The semicolon, the space and everything that is not printable ASCII.
constexpr bool gen_isdelim(int c) { return c == ';' || c <= ' ' || c > '~'; }

constexpr bool gen_isdirsep(int c) { return static_cast<char>(c) == '/' || static_cast<char>(c) == '\\'; }

// Letters, digits, '$' and every byte from 0x80 up; not the underscore.
constexpr bool gen_iswordchar(int c) {
  const auto byte = static_cast<unsigned char>(c);
  return gen_isalnum(byte) || byte == '$' || byte >= 0x80;
}

// Change the case of ASCII letters and leave every other byte alone.
constexpr char ascii_lower(char c) { return gen_isupper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char ascii_upper(char c) { return is_ascii_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// What a character means for breaking source-like text into lines.
enum BreakClass : int {
  kBreakNone = 0,
  kBreakWord = 1,
  kBreakBlank = 2,
  kBreakSemicolon = 3,
  kBreakComma = 4,
  kBreakParenthesis = 5,  // An opening bracket of each kind, or the punctuation right after it.
  kBreakBrace = 6,
  kBreakSquareBracket = 7,
  kBreakEscape = 8,
  kBreakOperator = 9,
  kBreakComment = 10,
  kBreakEmptyBrackets = 12,
  kBreakOther = 13,
};

// kBreakOperator for one of ! & * + - / : < = > |, else kBreakNone.
BreakClass gen_isopchar(int c);

// kBreakBlank for tab, newline and space, else kBreakNone.
BreakClass gen_isblankclass(int c);

// The class of `c` between its neighbours; kBreakNone for the terminator. Backslash escapes and comment marks count
// only when their flag is set.
BreakClass gen_breakclass(int previous, int c, int next, bool escapes, bool comments);

enum CharClass : int { kCharEnd = -1, kCharWord = 0, kCharBlank = 2, kCharOther = 3 };

// A coarser division, in which the underscore belongs to words.
CharClass gen_charclass(int c);
