#include "shared/libcxxutil/preprocessor/expression_token.h"

#include <cstring>
#include <functional>

#include "shared/libcxxutil/preprocessor/quoting.h"
#include "shared/libcxxutil/preprocessor/scanners.h"

namespace {

using enum ut_eval_token::Kind;

constexpr uint64_t kValueBits = 64;

template <typename Operation>
uint64_t apply(uint64_t left, uint64_t right) {
  return Operation{}(left, right);
}

uint64_t shift_left(uint64_t left, uint64_t right) { return left << (right % kValueBits); }
uint64_t shift_right(uint64_t left, uint64_t right) { return left >> (right % kValueBits); }
uint64_t keep_right(uint64_t /*left*/, uint64_t right) { return right; }

// The first match wins, so the pairs come first.
constexpr ut_eval_token kPunctuation[] = {
    {kOr, "||", 3, apply<std::logical_or<>>},
    {kAnd, "&&", 4, apply<std::logical_and<>>},
    {kOtherBinary, "==", 8, apply<std::equal_to<>>},
    {kOtherBinary, "!=", 8, apply<std::not_equal_to<>>},
    {kOtherBinary, "<=", 9, apply<std::less_equal<>>},
    {kOtherBinary, ">=", 9, apply<std::greater_equal<>>},
    {kOtherBinary, "<<", 10, shift_left},
    {kOtherBinary, ">>", 10, shift_right},
    {kOtherBinary, ",", 1, keep_right},
    {kQuestion, "?", 2},
    {kOtherBinary, "|", 5, apply<std::bit_or<>>},
    {kOtherBinary, "^", 6, apply<std::bit_xor<>>},
    {kOtherBinary, "&", 7, apply<std::bit_and<>>},
    {kOtherBinary, "<", 9, apply<std::less<>>},
    {kOtherBinary, ">", 9, apply<std::greater<>>},
    {kPlus, "+", 11, apply<std::plus<>>},
    {kMinus, "-", 11, apply<std::minus<>>},
    {kOtherBinary, "*", 12, apply<std::multiplies<>>},
    {kOpen, "("},
    {kClose, ")"},
    {kColon, ":"},
    {kNot, "!"},
};

}  // namespace

ut_eval_token peek_token(const char* position) {
  const char* start = ut_skip_blanks(position);
  if (*start == '\0') return {kEnd, {start, start}};
  if (*start == '"') return {kString, {start, ut_quoted_end(start)}};
  if (ut_is_ident_start(*start)) return {kIdentifier, {start, ut_ident_end(start)}};
  if (ut_isdigit(*start)) return {kNumber, {start, ut_scaled_number_end(start)}};
  for (const ut_eval_token& token : kPunctuation) {
    const size_t length = token.text.size();
    if (std::strncmp(start, token.text.data(), length) == 0) {
      return {token.kind, {start, length}, token.precedence, token.apply};
    }
  }
  return {kError};
}

ut_eval_token next_token(const char*& position) {
  const ut_eval_token token = peek_token(position);
  if (token.kind != kError) position = token.text.data() + token.text.size();
  return token;
}
