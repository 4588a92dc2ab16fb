#include "shared/libcxxutil/ut_system/ut_command_line.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shared/indgen/characters.h"
#include "shared/indgen/concat.h"
#include "shared/indgen/escape.h"
#include "shared/indgen/strings.h"
#include "shared/indgen/text_file.h"
#include "shared/indgensys/environment.h"
#include "shared/indgensys/file_info.h"
#include "shared/indgensys/temp_names.h"
#include "shared/libcxxutil/strings/ut_string_list.h"
#include "shared/owners/gen_ptr.h"
#include "shared/owners/scope_exit.h"

namespace {

constexpr size_t kLongestCommandLine = 31999;

bool starts_escape(const char* text) { return text[0] == '\\' && text[1] != '\0'; }

// Moves a backslash and the character after it, undecoded, from the cursor to `out`.
void copy_escape(const char*& cursor, std::string& out) {
  out.append(cursor, 2);
  cursor += 2;
}

std::string read_word(const char*& cursor, bool decode_escapes) {
  std::string word;
  char open_quote = '\0';
  while (*cursor != '\0' && (open_quote != '\0' || !gen_isblank(*cursor))) {
    if (!starts_escape(cursor)) {
      const char c = *cursor++;
      if (c == open_quote) {
        open_quote = '\0';
      } else if (open_quote == '\0' && (c == '"' || c == '\'')) {
        open_quote = c;
      } else {
        word += c;
      }
    } else if (decode_escapes) {
      word += gen_unescapechar(cursor);
    } else {
      copy_escape(cursor, word);
    }
  }
  return word;
}

std::vector<std::string> split_words(const char* line, bool dash_first, bool decode_escapes) {
  std::vector<std::string> words;
  for (const char* cursor = or_empty(line); *cursor != '\0';) {
    words.push_back(read_word(cursor, decode_escapes));
    while (gen_isblank(*cursor)) ++cursor;
  }
  if (dash_first && !words.empty()) words.front().insert(0, 1, '-');
  return words;
}

std::string command_interpreter() {
  if (const char* interpreter = gen_getenv_nonempty("COMSPEC")) return interpreter;
  const std::string windows = gen_getenv("SYSTEMROOT", gen_getenv("WINDIR", "C:\\windows"));
  return windows + "\\system32\\cmd.exe";
}

}  // namespace

char** ut_split_command_line(const char* line, int* argc, bool dash_first, bool decode_escapes) {
  const std::vector<std::string> words = split_words(line, dash_first, decode_escapes);
  GenBlock<char*> argv = make_gen_block<char*>(words.size() + 1);
  std::ranges::transform(words, argv.get(), new_library_string);
  if (argc) *argc = static_cast<int>(words.size());
  return argv.release();
}

UTStringList* ut_split_command_line_to_list(const char* line, bool dash_first) {
  auto list = std::make_unique<UTStringList>();
  for (const std::string& word : split_words(line, dash_first, true)) list->pushBack(word.c_str());
  return list->empty() ? nullptr : list.release();
}

char* ut_single_to_double_quotes(const char* line) {
  std::string converted;
  bool in_double = false;
  bool in_single = false;
  for (const char* cursor = or_empty(line); *cursor != '\0';) {
    if (starts_escape(cursor)) {
      copy_escape(cursor, converted);
      continue;
    }
    const char c = *cursor++;
    if (c == '"' && in_single) {
      converted += "\\\"";
    } else if (c == '\'' && !in_double) {
      in_single = !in_single;
      converted += '"';
    } else {
      if (c == '"') in_double = !in_double;
      converted += c;
    }
  }
  return new_library_string(converted);
}

int ut_count_double_quotes(const char* text) {
  return static_cast<int>(std::ranges::count(std::string_view(or_empty(text)), '"'));
}

bool ut_command_line_too_long(const char* text) { return text && std::strlen(text) > kLongestCommandLine; }

char* ut_cmd_exe_line(const char* command) {
  std::string copy = command;
  // The interpreter would take a '/' in the program's path for the start of an option.
  std::replace(copy.begin(), std::ranges::find_if(copy, gen_isspace), '/', '\\');
  if (ut_count_double_quotes(command) == 0) copy = GenString(gen_squote(copy.c_str())).get();
  return new_library_string(command_interpreter() + " /c " + copy);
}

char* ut_write_command_file(const char* text, char** line) {
  *line = nullptr;
  char* name = gen_tmpname_near(nullptr, "cmd");
  const ScopeExit release_name([name] { std::free(name); });
  if (!name || gen_fappendf(name, "%s", or_empty(text)) != 0) return nullptr;
  gen_makeexecutable(name);
  *line = ut_cmd_exe_line(name);
  return gen_strdup(name);
}
