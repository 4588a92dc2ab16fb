#include "shared/indgen/characters.h"

#include <array>
#include <string_view>

namespace {

struct BracketPair {
  char open = '\0';
  char close = '\0';
  BreakClass break_class = kBreakNone;
};

constexpr std::array<BracketPair, 3> kBrackets{{
    {'(', ')', kBreakParenthesis},
    {'{', '}', kBreakBrace},
    {'[', ']', kBreakSquareBracket},
}};

BreakClass bracket_class(char previous, char c, char next) {
  for (const BracketPair& pair : kBrackets) {
    if (c == pair.open) return next == pair.close ? kBreakEmptyBrackets : pair.break_class;
    if (previous == pair.open) return c == pair.close ? kBreakEmptyBrackets : pair.break_class;
  }
  return kBreakOther;
}

BreakClass break_class(char previous, char c, char next, bool escapes, bool comments) {
  const auto beside = [=](char other) { return previous == other || next == other; };
  if (c == '\0') return kBreakNone;
  if (escapes && (c == '\\' || previous == '\\')) return kBreakEscape;
  if (gen_charclass(c) == kCharWord) return kBreakWord;
  if (gen_isblankclass(c) == kBreakBlank) return kBreakBlank;
  switch (c) {
    case '-': return kBreakOperator;
    case '/': return comments && (beside('*') || beside('/')) ? kBreakComment : kBreakOther;
    case '*': return comments && beside('/') ? kBreakComment : kBreakOther;
    case '\'': return gen_iswordchar(previous) && gen_iswordchar(next) ? kBreakWord : kBreakOther;
    case ';': return kBreakSemicolon;
    case ',': return kBreakComma;
    default: return bracket_class(previous, c, next);
  }
}

bool is_one_of(int c, std::string_view set) { return set.find(static_cast<char>(c)) != std::string_view::npos; }

}  // namespace

BreakClass gen_isopchar(int c) { return is_one_of(c, "!&*+-/:<=>|") ? kBreakOperator : kBreakNone; }

BreakClass gen_isblankclass(int c) { return is_one_of(c, "\t\n ") ? kBreakBlank : kBreakNone; }

BreakClass gen_breakclass(int previous, int c, int next, bool escapes, bool comments) {
  return break_class(static_cast<char>(previous), static_cast<char>(c), static_cast<char>(next), escapes, comments);
}

CharClass gen_charclass(int c) {
  const auto byte = static_cast<char>(c);
  if (byte == '\0') return kCharEnd;
  if (gen_iswordchar(byte) || byte == '_') return kCharWord;
  return gen_isblankclass(byte) == kBreakBlank ? kCharBlank : kCharOther;
}
