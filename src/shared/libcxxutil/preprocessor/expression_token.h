// The tokens and operators of the preprocessor's integer expressions.
#pragma once

#include <cstdint>
#include <string_view>

struct ut_eval_token {
  enum Kind : uint8_t {
    kEnd,
    kError,
    kIdentifier,
    kString,
    kNumber,
    kOpen,
    kClose,
    kColon,
    kNot,
    // The binary operators.
    kQuestion,
    kOr,
    kAnd,
    kPlus,
    kMinus,
    kOtherBinary,
  };

  bool isBinary() const { return kind >= kQuestion; }

  Kind kind = kError;
  std::string_view text;                            // As written; a string has its quotes.
  int precedence = 0;                               // Of a binary operator. The higher binds more tightly.
  uint64_t (*apply)(uint64_t, uint64_t) = nullptr;  // Of a binary operator other than '?'.
};

// The precedences at which a whole expression and the operands of the prefix operators are read.
inline constexpr int kLowestPrecedence = 0;
inline constexpr int kSignPrecedence = 13;
inline constexpr int kNotPrecedence = 14;

// The token after any blanks at `position`.
ut_eval_token peek_token(const char* position);

// Also moves past the token, unless that is an error.
ut_eval_token next_token(const char*& position);
