#include "shared/indgensys/run_program.h"

#include <string>
#include <string_view>

#include "shared/indgen/concat.h"
#include "shared/indgen/strings.h"

int gen_system_simple(const char* command_line) { return gen_system(command_line, ""); }

// Backslashes are special only in front of a double quote, the closing one included. There each must be doubled.
char* gen_quotearg(const char* argument) {
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (const char c : std::string_view(or_empty(argument))) {
    if (c == '"') quoted.append(backslashes + 1, '\\');
    backslashes = c == '\\' ? backslashes + 1 : 0;
    quoted += c;
  }
  quoted.append(backslashes, '\\');
  quoted += '"';
  return new_library_string(quoted);
}
