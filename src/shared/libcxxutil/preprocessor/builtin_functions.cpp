// The functions that directives can call in their expressions.

#include <algorithm>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "shared/fileio/flags.h"
#include "shared/genout/genout.h"
#include "shared/indgen/strings.h"
#include "shared/libcxxutil/preprocessor/preprocessor.h"
#include "shared/libcxxutil/preprocessor/scanners.h"
#include "shared/owners/gen_ptr.h"
#include "shared/viewpath/viewpath.h"

namespace {

struct Call {
  // Null when the argument names no macro.
  const char* macro(size_t index) const { return preprocessor.lookup(arguments[index], false); }

  simple_preprocessor& preprocessor;
  std::span<const char* const> arguments;
  bool quiet = false;
};

uint64_t as_number(const char* text) { return ut_parse_number(or_empty(text), nullptr); }

uint64_t is_defined(const Call& call) { return call.macro(0) != nullptr; }
uint64_t is_true(const Call& call) { return as_number(call.macro(0)) != 0; }
uint64_t is_not_empty(const Call& call) { return !is_null_or_empty(call.macro(0)); }

uint64_t is_defined_to_value(const Call& call) {
  const char* value = call.macro(0);
  return value && as_number(value) == as_number(call.arguments[1]);
}

uint64_t file_exists(const Call& call) {
  call.preprocessor.budget().spend(ReadBudget::kFileAccessBytes);
  return V_access(call.preprocessor.substitute_dirs(call.arguments[0]).c_str(), kAccessRead) == 0;
}

// These two go through the hooks alone: a file must reach neither the environment nor a shell unless the owner says so.
uint64_t owner_value(const Call& call) {
  return as_number(ut_hooks_get_value(call.preprocessor.hooks(), call.arguments[0]));
}

uint64_t command_output(const Call& call) {
  return as_number(GenString(ut_hooks_run_command(call.preprocessor.hooks(), call.arguments[0], 1)).get());
}

// Whether the macro named first matches any later argument, or the value of the macro that such an argument names.
template <bool (*matches)(const char* value, const char* candidate)>
uint64_t matches_any(const Call& call) {
  // A copy, since a value from the hooks need not outlast their next call.
  const UTString value(call.preprocessor.lookup(call.arguments[0], !call.quiet));
  if (value.isNull()) return 0;
  for (size_t index = 1; index < call.arguments.size(); ++index) {
    const char* candidate = call.macro(index);
    if (matches(value.c_str(), candidate ? candidate : call.arguments[index])) return 1;
  }
  return 0;
}

struct Builtin {
  std::string_view name;
  uint64_t (*run)(const Call&) = nullptr;
  int arguments = 1;
  bool or_more = false;
};

constexpr Builtin kBuiltins[] = {
    {"defined", is_defined},
    {"definedtoval", is_defined_to_value, 2},
    {"defined_to_val", is_defined_to_value, 2},
    {"env", owner_value},
    {"eval_cmd", command_output},
    {"fileexists", file_exists},
    {"file_exists", file_exists},
    {"istrue", is_true},
    {"is_true", is_true},
    {"notempty", is_not_empty},
    {"streq", matches_any<gen_strequal_exact>, 2, true},
    {"strpref", matches_any<gen_strprefix>, 2, true},
    {"strprefix", matches_any<gen_strprefix>, 2, true},
};

}  // namespace

uint64_t simple_preprocessor::call_function(const char* name, int count, const char* const* arguments, bool quiet) {
  const Builtin* builtin = std::ranges::find(kBuiltins, std::string_view(name), &Builtin::name);
  if (builtin == std::end(kBuiltins)) {
    gen_error("unknown function: %s", name);
    return 0;
  }
  if (builtin->or_more ? count < builtin->arguments : count != builtin->arguments) {
    gen_error(builtin->or_more ? "too few arguments %s" : "too many arguments %s", name);
    return 0;
  }
  return builtin->run({*this, {arguments, static_cast<size_t>(count)}, quiet});
}
