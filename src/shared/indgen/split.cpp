#include "shared/indgen/split.h"

#include <cstring>
#include <string_view>

#include "shared/indgen/concat.h"
#include "shared/indgen/strings.h"

namespace {

// Ends the text at its first delimiter.
void cut_field(char* text, const char* delimiters, char** next) {
  char* delimiter = std::strpbrk(text, delimiters);
  if (delimiter) *delimiter = '\0';
  if (next) *next = delimiter ? delimiter + 1 : nullptr;
}

const char* end_of_word(const char* text) {
  for (bool quoted = false; *text != '\0' && (quoted || *text != ' '); ++text) {
    if (*text == '\\' && (text[1] == '"' || text[1] == '\\')) {
      ++text;
    } else if (*text == '"') {
      quoted = !quoted;
    }
  }
  return text;
}

// A lone quote counts as both ends.
std::string_view without_quotes(std::string_view word) {
  if (!word.starts_with('"') || !word.ends_with('"')) return word;
  return word.size() == 1 ? std::string_view() : word.substr(1, word.size() - 2);
}

}  // namespace

char* gen_strtok(char* text, const char* delimiters, char** next) {
  if (!text) return nullptr;
  char* token = text + std::strspn(text, or_empty(delimiters));
  cut_field(token, or_empty(delimiters), next);
  return *token == '\0' ? nullptr : token;
}

char* gen_strsep(char* text, const char* delimiters, char** next) {
  if (is_null_or_empty(text)) return nullptr;
  cut_field(text, or_empty(delimiters), next);
  return is_null_or_empty(delimiters) ? nullptr : text;
}

void gen_nextword(const char* text, char** word, const char** rest) {
  const char* end = end_of_word(text);
  // Up to two layers of quotes come off.
  *word = new_library_string(without_quotes(without_quotes({text, end})));
  *rest = *end == '\0' ? nullptr : end + 1;
}
