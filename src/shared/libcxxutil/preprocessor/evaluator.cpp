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

// Every parenthesis, prefix operator, choice and macro is a level of recursion on the host's stack.
constexpr int kMaxDepth = 256;

// Each report quotes the rest of the text, so a long line of nonsense would otherwise print its length squared.
constexpr int kMaxReports = 20;

// A value, or nothing after a parse error that has yet to be reported.
using Outcome = std::optional<uint64_t>;

// An expression that is being read, or the right operand of one of its operators.
struct Level {
  const char* element = nullptr;  // What a parse error quotes from: the start, or the latest operator.
  int minimum = kLowestPrecedence;
  bool quiet = false;
};

// A binary operator whose right operand is being read.
struct WaitingOperator {
  Level level;
  uint64_t left = 0;
  uint64_t (*apply)(uint64_t, uint64_t) = nullptr;
};

// Whether the right operand no longer matters.
bool decides(uint64_t left, const ut_eval_token& token) { return token.kind == (left != 0 ? kOr : kAnd); }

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
    if (depth_ == kMaxDepth) {
      reportNear(position);
      abandoned_ = true;
      return 0;
    }
    const ScopedValue deeper(depth_, depth_ + 1);

    // Grouping to the right makes each operator of a chain a level of its own. These wait here, not on the stack.
    std::vector<WaitingOperator> waiting;
    Level level{position, minimum, quiet};
    Outcome value = primary(position, quiet);
    ut_eval_token token = peek_token(position);
    while (!abandoned_) {
      if (value && token.isBinary() && token.precedence >= level.minimum) {
        level.element = position;
        next_token(position);
        if (token.kind == kQuestion) {
          value = choice(token, *value, position, level.quiet);
        } else {
          waiting.push_back({level, *value, token.apply});
          level = {position, token.precedence, level.quiet || decides(*value, token)};
          value = primary(position, level.quiet);
        }
        token = peek_token(position);
        continue;
      }

      const uint64_t result = finish(level, value, token);
      if (waiting.empty()) return result;
      level = waiting.back().level;
      value = waiting.back().apply(waiting.back().left, result);
      waiting.pop_back();
    }
    return 0;
  }

 private:
  // The value of a level that stops before `next`; 0 after reporting a parse error.
  uint64_t finish(const Level& level, Outcome value, const ut_eval_token& next) {
    if (value && (next.kind == kEnd || next.kind == kClose || next.kind == kColon || next.isBinary())) return *value;
    reportNear(level.element);
    return 0;
  }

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
