/*
 * Carries out directive lines one at a time and keeps what they leave for the next: the stack of
 * open conditionals, the macros and the last include request. process_directive passes the line to
 * carry_out, which finds its row in the table and acts on the trimmed argument unless a false
 * branch rules it out. Conditions and `eval` go through the evaluator, for which `lookup` supplies
 * the values of names. Look-ups draw on one budget, and none succeeds once it has run out.
 */
#include "shared/libcxxutil/preprocessor/preprocessor.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "shared/genout/genout.h"
#include "shared/indgen/strings.h"
#include "shared/libcxxutil/preprocessor/scanners.h"
#include "shared/libcxxutil/strings/gen_asprintf.h"
#include "shared/owners/gen_ptr.h"

namespace {

// What a look-up costs the budget besides the lengths of its name and value.
constexpr uint64_t kLookupBytes = 8;

enum class Directive {
  kInclude,
  kIncludeMany,
  kIf,
  kIfdef,
  kElif,
  kElse,
  kEndif,
  kDefine,
  kEval,
  kUndef,
  kInfo,
  kWarning,
  kError
};

struct DirectiveRow {
  std::string_view name;
  Directive directive = Directive::kError;
  bool while_skipping = false;
};

// Rows that leave out the last field are ignored in a false branch. Conditionals must be followed
// even there, so that an `endif` closes its own `if`; includes are still parsed, and the caller
// drops them.
constexpr DirectiveRow kDirectives[] = {
    {"include", Directive::kInclude, true},
    {"include_many", Directive::kIncludeMany, true},
    {"if", Directive::kIf, true},
    {"ifdef", Directive::kIfdef, true},
    {"elif", Directive::kElif, true},
    {"elsif", Directive::kElif, true},
    {"elseif", Directive::kElif, true},
    {"else", Directive::kElse, true},
    {"endif", Directive::kEndif, true},
    {"define", Directive::kDefine},
    {"eval", Directive::kEval},
    {"undef", Directive::kUndef},
    {"info", Directive::kInfo},
    {"echo", Directive::kInfo},
    {"warning", Directive::kWarning},
    {"error", Directive::kError},
};

struct NamedText {
  std::string name;
  std::string text;
};

NamedText split_name(const char* argument) {
  const char* name = ut_skip_blanks(argument);
  const char* name_end = ut_ident_end(name);
  return {{name, name_end}, ut_skip_blanks(name_end)};
}

// The comment is cut off before the end is trimmed, since the cut bares the blanks in front of it.
// From ` A "x#y" # note` come the name `A` and the text `"x#y"`, quotes included.
NamedText split_definition(const char* argument) {
  std::string code(argument, ut_comment_start(argument));
  code.resize(ut_trim_end(code.c_str()) - code.c_str());
  return split_name(code.c_str());
}

std::string sole_name(const char* argument) {
  NamedText parts = split_name(argument);
  if (!parts.text.empty()) gen_error("Unexpected token(s): %s\n", parts.text.c_str());
  return std::move(parts.name);
}

// What stands between double quotes or, failing an opening one, between angle brackets. Empty when nothing does.
std::string_view delimited_path(std::string_view argument) {
  // A double quote anywhere wins over angle brackets, so `<a> "b"` gives `b`. When its closing
  // quote is missing, the brackets are not tried.
  const bool quoted = argument.find('"') != std::string_view::npos;
  const size_t open = argument.find(quoted ? '"' : '<');
  if (open == std::string_view::npos) return {};
  argument.remove_prefix(open + 1);
  const size_t close = argument.find(quoted ? '"' : '>');
  return close == std::string_view::npos ? std::string_view() : argument.substr(0, close);
}

}  // namespace

simple_preprocessor::simple_preprocessor(char directive_character, const ut_macro_table* outer_macros,
                                         const ut_simple_preprocessor_hooks* hooks)
    : directive_character_(directive_character), hooks_(hooks), outer_macros_(outer_macros) {}

simple_preprocessor::~simple_preprocessor() {
  if (conditionals_.empty()) return;
  gen_error("unclosed if or ifdef, opened on line:\n\t\"%s\".", conditionals_.back().opening_line.c_str());
}

// The flags are cleared first, so a request lasts only until the next directive; the path of the
// last include stays.
bool simple_preprocessor::process_directive(const char* line) {
  include_pending_ = false;
  include_many_ = false;
  if (!is_null_or_empty(line) && *line == directive_character_ && carry_out(line)) return true;
  gen_error("illegal directive: \"%s\"", or_empty(line));
  return false;
}

bool simple_preprocessor::carry_out(const char* line) {
  const char* name = ut_skip_blanks(line + 1);
  const char* name_end = ut_ident_end(name);
  const DirectiveRow* row = std::ranges::find(kDirectives, std::string_view(name, name_end), &DirectiveRow::name);
  if (row == std::end(kDirectives)) return false;
  // An unknown name has failed by now, even in a false branch. A known one that is ignored there
  // counts as legal.
  if (is_skipping() && !row->while_skipping) return true;

  const std::string trimmed(name_end, ut_trim_end(name_end));
  const char* argument = trimmed.c_str();
  switch (row->directive) {
    case Directive::kInclude: return request_include(argument, false);
    case Directive::kIncludeMany: return request_include(argument, true);
    case Directive::kIf: open_conditional(line, evaluator_.evaluate(argument, is_skipping()) != 0); break;
    case Directive::kIfdef: open_conditional(line, lookup(sole_name(argument).c_str(), false) != nullptr); break;
    case Directive::kElif: enter_elif(argument); break;
    case Directive::kElse: enter_else(); break;
    case Directive::kEndif: close_conditional(); break;
    case Directive::kDefine: define_literal(argument); break;
    case Directive::kEval: define_evaluated(argument); break;
    // Only a macro defined here goes; one of the same name in the outer table or the hooks shows
    // again.
    case Directive::kUndef: macros_.undefine(sole_name(argument).c_str()); break;
    case Directive::kInfo: gen_info("%s", argument); break;
    case Directive::kWarning: gen_warning("%s", argument); break;
    case Directive::kError: gen_error("%s", argument); break;
  }
  return true;
}

// An empty path is refused before any state changes. Macros are expanded at once, so later
// definitions do not alter the request.
bool simple_preprocessor::request_include(std::string_view argument, bool many) {
  const std::string path(delimited_path(argument));
  if (path.empty()) return false;
  include_path_ = substitute_dirs(path);
  include_pending_ = true;
  include_many_ = many;
  return true;
}

// The new entry is built before it is pushed, so is_skipping still tells of the enclosing branch.
void simple_preprocessor::open_conditional(const char* line, bool condition) {
  conditionals_.push_back({.opening_line = UTString(line), .enclosing_effective = !is_skipping()});
  conditionals_.back().enterBranch(condition);
}

// The expression is evaluated even when the branch cannot count, but then quietly. After `if 0`,
// `elif 1` and `else`, only the second branch counts: it sets `taken`, which shuts out the third.
void simple_preprocessor::enter_elif(const char* expression) {
  if (conditionals_.empty()) return gen_error("unexpected directive: elif");
  ut_conditional& conditional = conditionals_.back();
  const bool quiet = !conditional.enclosing_effective || conditional.taken;
  conditional.enterBranch(evaluator_.evaluate(expression, quiet) != 0);
}

void simple_preprocessor::enter_else() {
  if (conditionals_.empty() || conditionals_.back().else_seen) return gen_error("unexpected directive: else");
  conditionals_.back().enterBranch(true);
  conditionals_.back().else_seen = true;
}

void simple_preprocessor::close_conditional() {
  if (conditionals_.empty()) return gen_error("unexpected directive: endif");
  conditionals_.pop_back();
}

void simple_preprocessor::define_literal(const char* argument) {
  const NamedText definition = split_definition(argument);
  define(definition.name.c_str(), definition.text.c_str());
}

// The value is worked out before the macro is replaced, and stored as hexadecimal text: 10 becomes
// `0xa`.
void simple_preprocessor::define_evaluated(const char* argument) {
  const NamedText definition = split_definition(argument);
  const GenString value(gen_asprintf("0x%I64x", evaluator_.evaluate(definition.text.c_str(), false)));
  define(definition.name.c_str(), value.get());
}

// The first value that is not null wins, so a macro defined here as empty still hides an outer
// one. A name that the hooks define without a value gives null but no message.
const char* simple_preprocessor::lookup(const char* name, bool report) {
  if (runaway_macro_) return nullptr;
  name = or_empty(name);

  const char* value = macros_.lookup(name);
  if (!value && outer_macros_) value = outer_macros_->lookup(name);
  const bool from_hooks = !value && ut_hooks_is_defined(hooks_, name);
  if (from_hooks) value = ut_hooks_get_value(hooks_, name);

  // Misses are paid for too. A name of 3 bytes with a value of 5 costs 8 + 3 + 5 = 16.
  budget_.spend(kLookupBytes + std::strlen(name) + std::strlen(or_empty(value)));
  if (budget_.overdrawn()) {
    runaway_macro_ = name;
    return nullptr;
  }
  if (!value && !from_hooks && report) gen_error("macro not defined(%s) ...", name);
  return value;
}
