// The texts that the system takes to create a process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class UTStringList;

struct Invocation {
  std::optional<std::string> application;  // Without one, the line names it.
  std::string line;
  std::optional<std::string> directory;
};

// The program, with ".exe" added unless it has an extension.
std::string with_default_extension(const char* program);

// Quotes the arguments so that the child's run-time finds them again. Nothing for an empty vector, or for arguments
// that cannot safely be given to a batch file.
std::optional<Invocation> invocation_from_argv(const char* program, const char* const* argv);

// For "program arguments", whose arguments pass as they are. Nothing without a program, or when its quote stays open.
std::optional<Invocation> invocation_from_command(std::string_view command);

// For the lines of ut_spawn_command_line.
std::optional<Invocation> invocation_from_shell_line(std::string_view line);

// The additions followed by the entries of `inherited`, which may be null, with both terminators counted in the size.
std::string environment_block(const UTStringList& names, const UTStringList* values, const char* inherited);

// Creates the process, as the functions of ut_spawn.h do. Without an invocation that fails.
bool spawn_invocation(const std::optional<Invocation>& invocation, int32_t* process, int32_t in, int32_t out,
                      int32_t err, uint32_t flags, const char* environment);
