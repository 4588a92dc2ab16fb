// The integer expressions of the directives if, elif and eval.
//
// Values are unsigned and 64 bits wide. The operators are those of C without '/', '%', '~' and assignment, but binary
// operators of one precedence group to the RIGHT: 8 - 2 - 1 is 7. Files rely on that. A number may end in K, M or G.
#pragma once

#include <cstdint>

// Gives identifiers and functions their meaning. `quiet` marks a part whose value does not matter.
class ut_simple_integer_evaluator_client_interface {
 public:
  // A number or an expression as text. Null and "" count as 0.
  virtual const char* identifier_value(const char* name, bool quiet) = 0;

  // An identifier argument arrives as its name, a string unquoted and a number in signed decimal.
  virtual uint64_t call_function(const char* name, int count, const char* const* arguments, bool quiet) = 0;

 protected:
  ~ut_simple_integer_evaluator_client_interface() = default;
};

class ut_simple_integer_evaluator {
 public:
  explicit ut_simple_integer_evaluator(ut_simple_integer_evaluator_client_interface* client) : client_(client) {}

  // Always gives a value: a faulty part is reported through gen_error and counts as 0, and so does the whole of an
  // expression that nests hundreds of levels deep. With `quiet`, identifiers are 0 without a look-up.
  uint64_t evaluate(const char* text, bool quiet) const;

 private:
  ut_simple_integer_evaluator_client_interface* client_ = nullptr;
};
