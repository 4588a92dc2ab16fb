#include "shared/libcxxutil/ut_system/invocation.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "shared/genout/genout.h"
#include "shared/indgen/escape.h"
#include "shared/indgen/path.h"
#include "shared/indgensys/environment.h"
#include "shared/libcxxutil/strings/ut_string_list.h"
#include "shared/libcxxutil/ut_system/ut_argv.h"
#include "shared/libcxxutil/ut_system/ut_command_line.h"
#include "shared/libcxxutil/ut_system/ut_spawn.h"
#include "shared/owners/gen_ptr.h"

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kChangeDirectory = "cd ";

// Outside quotes the command interpreter acts on its operators and parts a batch file's arguments at its separators.
constexpr std::string_view kSpecialToInterpreter = "|<>^(),;=";

// The command interpreter acts on the first outside quotes only. No quoting protects the second.
constexpr std::string_view kUnquotableForInterpreter = "\"%\r\n";

bool holds_any(std::string_view text, std::string_view characters) {
  return text.find_first_of(characters) != std::string_view::npos;
}

// What is left from a position that a search returned.
std::string_view rest_from(std::string_view text, size_t position) {
  return text.substr(std::min(position, text.size()));
}

std::string_view skip_blanks(std::string_view text) { return rest_from(text, text.find_first_not_of(kBlanks)); }

std::string_view trim_blanks(std::string_view text) {
  return skip_blanks(text.substr(0, text.find_last_not_of(kBlanks) + 1));
}

std::string in_quotes(const std::string& text) { return '"' + text + '"'; }

bool is_batch_file(const std::string& program) { return gen_hasext(program.c_str(), "bat"); }

// The system itself hands a ".cmd" file to the interpreter.
bool is_interpreted(const std::string& program) { return is_batch_file(program) || gen_hasext(program.c_str(), "cmd"); }

// The interpreter strips the first and the last quote of a command that begins with one, so it gets a pair to strip.
std::string interpreter_line(const std::string& interpreter, const std::string& command) {
  return interpreter + " /c " + (command.starts_with('"') ? in_quotes(command) : command);
}

bool needs_quotes(std::string_view argument, bool interpreted) {
  return argument.empty() || holds_any(argument, " \t\"") || (ut_quote_ampersand != 0 && holds_any(argument, "&")) ||
         (interpreted && holds_any(argument, kSpecialToInterpreter));
}

// To the child's run-time, backslashes are escapes only in a run that ends at a quote, the closing one included.
std::string quoted_argument(std::string_view argument) {
  std::string escaped;
  size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '"') escaped.append(backslashes + 1, '\\');
    backslashes = c == '\\' ? backslashes + 1 : 0;
    escaped += c;
  }
  return in_quotes(escaped.append(backslashes, '\\'));
}

// The length of a block's entries with their terminators.
size_t entries_length(const char* block) {
  size_t length = 0;
  while (block && block[length] != '\0') length += std::strlen(block + length) + 1;
  return length;
}

}  // namespace

std::string with_default_extension(const char* program) {
  return std::string(program) + (gen_fileext(program) ? "" : ".exe");
}

std::optional<Invocation> invocation_from_argv(const char* program, const char* const* argv) {
  const std::span arguments(argv, count_arguments(argv));
  if (!program || arguments.empty()) return std::nullopt;
  const std::string application = with_default_extension(program);
  const std::string name = with_default_extension(arguments.front());

  const bool interpreted = is_interpreted(application);
  const auto unquotable = [](const char* argument) { return holds_any(argument, kUnquotableForInterpreter); };
  if (interpreted && std::ranges::any_of(arguments, unquotable)) return std::nullopt;

  std::string line = in_quotes(name);
  for (const char* argument : arguments.subspan(1)) {
    line += ' ';
    line += needs_quotes(argument, interpreted) ? quoted_argument(argument) : argument;
  }

  const char* interpreter = gen_getenv_nonempty("COMSPEC");
  if (interpreter && is_batch_file(application) && is_batch_file(name))
    return Invocation{interpreter, interpreter_line(interpreter, line), std::nullopt};
  return Invocation{application, line, std::nullopt};
}

std::optional<Invocation> invocation_from_command(std::string_view command) {
  command = skip_blanks(command);
  if (command.empty()) return std::nullopt;
  const bool quoted = command.starts_with('"');
  if (quoted) command.remove_prefix(1);
  const size_t end = command.find_first_of(quoted ? "\"" : kBlanks);
  if (quoted && end == std::string_view::npos) return std::nullopt;

  const std::string program = with_default_extension(std::string(command.substr(0, end)).c_str());
  std::string line = quoted ? in_quotes(program) : program;
  line += rest_from(command, command.find_first_of(kBlanks, end));

  const char* interpreter = gen_getenv_nonempty("COMSPEC");
  if (interpreter && is_batch_file(program)) line = interpreter_line(interpreter, line);
  return Invocation{std::nullopt, line, std::nullopt};
}

std::optional<Invocation> invocation_from_shell_line(std::string_view line) {
  line = skip_blanks(line);
  if (!line.starts_with(kChangeDirectory))
    return invocation_from_command(GenString(ut_single_to_double_quotes(std::string(line).c_str())).get());

  line.remove_prefix(kChangeDirectory.size());
  const size_t semicolon = line.find(';');
  if (semicolon == std::string_view::npos) return std::nullopt;
  const std::string directory(trim_blanks(line.substr(0, semicolon)));
  std::optional<Invocation> invocation = invocation_from_command(line.substr(semicolon + 1));
  if (invocation) invocation->directory = GenString(gen_unquote(directory.c_str())).get();
  return invocation;
}

std::string environment_block(const UTStringList& names, const UTStringList* values, const char* inherited) {
  const UTStringList no_values;
  const UTStringList& value_list = values ? *values : no_values;
  const size_t inherited_length = entries_length(inherited);

  std::string block;
  size_t expected_size = inherited_length + 1;
  auto next_value = value_list.begin();
  for (const UTString& name : names) {
    UTString value;
    if (next_value != value_list.end()) {
      value = *next_value;
      ++next_value;
    }
    block.append(name.c_str()).append("=").append(value.c_str()).push_back('\0');
    expected_size += name.length() + value.length() + 2;
  }
  block.append(std::string_view(inherited, inherited_length)).push_back('\0');
  ASSERT(block.size() == expected_size, "((envc + oldlen) - envp + 1) == count");
  return block;
}
