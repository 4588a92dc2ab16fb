#include "shared/libcxxutil/preprocessor/evaluator.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/genout/genout.h"
#include "shared/indgen/concat.h"
#include "shared/indgen/strings.h"
#include "shared/libcxxutil/preprocessor/expression_token.h"
#include "shared/libcxxutil/preprocessor/quoting.h"
#include "shared/libcxxutil/preprocessor/scanners.h"
#include "shared/libcxxutil/strings/gen_asprintf.h"
#include "shared/libcxxutil/strings/ut_string.h"
#include "shared/owners/gen_ptr.h"
#include "shared/owners/scope_exit.h"

namespace {

using enum ut_eval_token::Kind;

constexpr size_t kMaxArguments = 12;

// Every operand, parenthesis and macro is a level of recursion on the host's stack.
constexpr int kMaxDepth = 256;

// Each report quotes the rest of the text, so a long line of nonsense would otherwise print its length squared.
constexpr int kMaxReports = 20;

// A value, or nothing after a parse error that has yet to be reported.
using Outcome = std::optional<uint64_t>;

// Null for a token that cannot be an argument.
GenString argument_text(const ut_eval_token& token) {
  switch (token.kind) {
    case kIdentifier: return GenString(new_library_string(token.text));
    case kString: return GenString(ut_unquote_dup(token.text.data(), nullptr));
    case kNumber: return GenString(gen_asprintf("%I64d", ut_parse_scaled_number(token.text.data(), nullptr)));
    default: return nullptr;
  }
}

class Evaluation {
 public:
  explicit Evaluation(ut_simple_integer_evaluator_client_interface& client) : client_(client) {}

  // The longest expression at `position` whose binary operators have at least that precedence.
  uint64_t parse(const char*& position, int minimum, bool quiet) {
    const char* element = position;
    if (depth_ == kMaxDepth) {
      reportNear(element);
      abandoned_ = true;
      return 0;
    }
    const ScopedValue deeper(depth_, depth_ + 1);

    Outcome value = primary(position, quiet);
    while (value && !abandoned_) {
      const ut_eval_token token = peek_token(position);
      if (token.kind == kEnd || token.kind == kClose || token.kind == kColon) return *value;
      if (!token.isBinary()) break;
      if (token.precedence < minimum) return *value;
      element = position;
      next_token(position);
      value = token.kind == kQuestion ? choice(token, *value, position, quiet) : binary(token, *value, position, quiet);
    }
    reportNear(element);
    return 0;
  }

 private:
  Outcome primary(const char*& position, bool quiet) {
    const ut_eval_token token = next_token(position);
    switch (token.kind) {
      case kNumber: return ut_parse_scaled_number(token.text.data(), nullptr);
      case kPlus: return parse(position, kSignPrecedence, quiet);
      case kMinus: return 0 - parse(position, kSignPrecedence, quiet);
      case kNot: return parse(position, kNotPrecedence, quiet) == 0;
      case kOpen: return parenthesised(position, quiet);
      case kIdentifier:
        if (peek_token(position).kind == kOpen) return call(token.text, position, quiet);
        return quiet ? 0 : identifier(token.text);
      default: return std::nullopt;
    }
  }

  Outcome parenthesised(const char*& position, bool quiet) {
    const uint64_t value = parse(position, kLowestPrecedence, quiet);
    if (next_token(position).kind != kClose) return std::nullopt;
    return value;
  }

  uint64_t binary(const ut_eval_token& token, uint64_t left, const char*& position, bool quiet) {
    const bool decided = (token.kind == kOr && left != 0) || (token.kind == kAnd && left == 0);
    return token.apply(left, parse(position, token.precedence, quiet || decided));
  }

  Outcome choice(const ut_eval_token& token, uint64_t condition, const char*& position, bool quiet) {
    const uint64_t if_true = parse(position, token.precedence, quiet || condition == 0);
    if (next_token(position).kind != kColon) return std::nullopt;
    const uint64_t if_false = parse(position, token.precedence, quiet || condition != 0);
    return condition != 0 ? if_true : if_false;
  }

  Outcome identifier(std::string_view name) {
    // A copy, since the client's text need not outlast its next look-up.
    const UTString text(client_.identifier_value(std::string(name).c_str(), false));
    const char* position = text.c_str();
    if (*position == '\0') return 0;

    const char* end = nullptr;
    const uint64_t number = ut_parse_scaled_number(position, &end);
    if (*end == '\0') return number;

    if (std::ranges::find(texts_in_evaluation_, std::string_view(position)) != texts_in_evaluation_.end()) {
      if (mayReport()) gen_error("parse error: infinite recursion");
      return std::nullopt;
    }
    texts_in_evaluation_.emplace_back(position);
    const ScopeExit leave([this] { texts_in_evaluation_.pop_back(); });
    return parse(position, kLowestPrecedence, false);
  }

  Outcome call(std::string_view name, const char*& position, bool quiet) {
    std::vector<GenString> texts;
    if (!readArguments(position, texts)) return std::nullopt;
    std::vector<const char*> arguments(texts.size());
    std::ranges::transform(texts, arguments.begin(), &GenString::get);
    return client_.call_function(std::string(name).c_str(), static_cast<int>(texts.size()), arguments.data(), quiet);
  }

  // Reads a parenthesised list, from its opening parenthesis on.
  bool readArguments(const char*& position, std::vector<GenString>& texts) {
    next_token(position);
    ut_eval_token token = next_token(position);
    if (token.kind == kClose) return true;
    while (GenString text = argument_text(token)) {
      if (texts.size() == kMaxArguments) {
        if (mayReport()) gen_error("parse error: too many arguments");
        return false;
      }
      texts.push_back(std::move(text));
      token = next_token(position);
      if (token.text != ",") return token.kind == kClose;
      token = next_token(position);
    }
    return false;
  }

  void reportNear(const char* rest) {
    if (mayReport()) gen_error("parse error: near: \"%s\"", rest);
  }

  bool mayReport() { return !abandoned_ && ++reports_ <= kMaxReports; }

  ut_simple_integer_evaluator_client_interface& client_;
  std::vector<std::string_view> texts_in_evaluation_;
  int depth_ = 0;
  int reports_ = 0;
  bool abandoned_ = false;
};

}  // namespace

uint64_t ut_simple_integer_evaluator::evaluate(const char* text, bool quiet) const {
  const char* position = or_empty(text);
  return Evaluation(*client_).parse(position, kLowestPrecedence, quiet);
}
