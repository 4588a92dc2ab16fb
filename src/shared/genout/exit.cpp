#include <array>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "shared/format/format.h"
#include "shared/genout/genout.h"
#include "shared/indgen/memory.h"
#include "shared/owners/va_list.h"
#include "shared/win32/system.h"

constinit decltype(gen_exit_hook) gen_exit_hook = gen_exit;

namespace {

constinit bool exit_in_progress = false;

void exit_after_assertion() {
  gen_dump_stack(nullptr, "encountered an assertion failure");
  gen_exit_hook(1);
}

}  // namespace

void gen_exit(int status) {
  if (std::exchange(exit_in_progress, true)) terminate_at_once(status);
  gen_free_hook = gen_nofree;
  std::exit(status);
}

bool gen_exit_in_progress() { return exit_in_progress; }

void gen_nofree(void* /*block*/) {}

void gen_exit_success() { gen_exit_hook(0); }

void gen_assertion_failed(const char* expression, const char* file, int line, int number) {
  std::array<char, 32> number_text{};
  if (number != 0) gen_snprintf(number_text.data(), number_text.size(), "[%d] ", number);
  const char* program = gen_getprogname() ? gen_getprogname() : "";
  const char* in = *program ? " in " : "";

  gen_set_crash_context("ASSERT", 0);
  if (expression && std::string_view(expression) != "x") {
    gen_assert_message("Assertion (%s) %sfailed in '%s' on line %d%s%s", expression, number_text.data(), file, line, in,
                       program);
  } else {
    gen_assert_message("Assertion %sfailed in '%s' on line %d%s%s", number_text.data(), file, line, in, program);
  }
  exit_after_assertion();
}

void GEN_ASSERT(bool condition, const char* format, ...) {
  if (condition) return;
  VA_ARGUMENTS(arguments, format);
  gen_set_crash_context("GEN_ASSERT", 0);
  gen_message_hook(kMessagePlain, std::string("assertion: ").append(format ? format : "").c_str(), arguments);
  exit_after_assertion();
}
