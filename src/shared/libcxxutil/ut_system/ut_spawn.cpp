#include "shared/libcxxutil/ut_system/ut_spawn.h"

#include <array>
#include <utility>

#include "shared/indgen/strings.h"
#include "shared/libcxxutil/ut_system/invocation.h"

constinit int ut_quote_ampersand = 1;
constinit int ut_hide_console = 0;

namespace {

const char* text_or_null(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

}  // namespace

int ut_set_hide_console(int value) { return std::exchange(ut_hide_console, value); }

int ut_get_hide_console() { return ut_hide_console; }

bool spawn_invocation(const std::optional<Invocation>& invocation, int32_t* process, int32_t in, int32_t out,
                      int32_t err, uint32_t flags, const char* environment) {
  *process = 0;
  return invocation &&
         ut_create_process(text_or_null(invocation->application), invocation->line.c_str(),
                           text_or_null(invocation->directory), process, in, out, err, flags, environment);
}

bool ut_spawn_argv_env(const char* program, const char* const* argv, const char* directory, int32_t* process,
                       int32_t in, int32_t out, int32_t err, uint32_t flags, const char* environment) {
  std::optional<Invocation> invocation = invocation_from_argv(program, argv);
  if (invocation && directory) invocation->directory = directory;
  return spawn_invocation(invocation, process, in, out, err, flags, environment);
}

bool ut_spawn_argv_in_dir(const char* program, const char* const* argv, const char* directory, int32_t* process,
                          int32_t in, int32_t out, int32_t err, uint32_t flags) {
  return ut_spawn_argv_env(program, argv, directory, process, in, out, err, flags, nullptr);
}

bool ut_spawn_argv(const char* program, const char* const* argv, int32_t* process, int32_t in, int32_t out, int32_t err,
                   uint32_t flags) {
  return ut_spawn_argv_in_dir(program, argv, nullptr, process, in, out, err, flags);
}

bool ut_spawn_program(const char* program, int32_t* process, int32_t in, int32_t out, int32_t err, uint32_t flags) {
  const std::array<const char*, 2> argv = {program, nullptr};
  return ut_spawn_argv(program, argv.data(), process, in, out, err, flags);
}

bool ut_spawn_command_line(const char* line, int32_t* process, int32_t in, int32_t out, int32_t err, uint32_t flags) {
  return spawn_invocation(invocation_from_shell_line(or_empty(line)), process, in, out, err, flags, nullptr);
}
