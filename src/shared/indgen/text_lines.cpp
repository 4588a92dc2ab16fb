#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "shared/indgen/characters.h"
#include "shared/indgen/concat.h"
#include "shared/indgen/path.h"
#include "shared/indgen/strings.h"
#include "shared/indgen/text_file.h"
#include "shared/owners/gen_ptr.h"
#include "shared/owners/stream.h"
#include "shared/viewpath/viewpath.h"

namespace {

constexpr int kFirstLineCapacity = 248;
constexpr int kTokenCapacityStep = 250;

int64_t next_line_capacity(int64_t capacity) { return capacity == 0 ? kFirstLineCapacity : 2 * capacity + 8; }

// False when the capacity does not fit its int.
bool resize(char** buffer, int* capacity, int64_t wanted) {
  if (wanted > std::numeric_limits<int>::max()) return false;
  *buffer = static_cast<char*>(gen_realloc_hook(*buffer, wanted));
  *capacity = static_cast<int>(wanted);
  return true;
}

bool has_room_for_byte(const char* buffer, int capacity, int length) { return buffer && length + 1 < capacity; }

char* trim(char* line) {
  while (gen_isblank(*line)) ++line;
  char* end = line + std::strlen(line);
  while (end > line && gen_isblank(end[-1])) --end;
  *end = '\0';
  return line;
}

GenString path_in(const char* dir, const char* name1, const char* name2) {
  if (name1 && name2) return GenString(gen_pathjoin_cat(dir, name1, name2));
  const char* name = name1 ? name1 : name2;
  return GenString(name ? gen_pathcat(dir, name) : gen_strdup(dir));
}

std::vector<std::string_view> words_of(std::string_view text) {
  const auto is_space = [](unsigned char c) { return std::isspace(c) != 0; };
  std::vector<std::string_view> words;
  for (auto end = text.begin();;) {
    const auto start = std::find_if_not(end, text.end(), is_space);
    if (start == text.end()) return words;
    end = std::find_if(start, text.end(), is_space);
    words.emplace_back(start, end);
  }
}

}  // namespace

LineBuffer::~LineBuffer() { gen_free_hook(text); }

char* gen_readline(std::FILE* stream, char** buffer, int* capacity) {
  int length = 0;
  int byte = std::getc(stream);
  for (; byte != EOF && byte != '\n' && byte != '\r'; byte = std::getc(stream)) {
    if (!has_room_for_byte(*buffer, *capacity, length) && !resize(buffer, capacity, next_line_capacity(*capacity)))
      return nullptr;
    (*buffer)[length++] = static_cast<char>(byte);
  }
  if (byte == '\r') {
    byte = std::getc(stream);
    if (byte != '\n' && byte != EOF && std::ungetc(byte, stream) == EOF) return nullptr;
  }

  if (length == 0 && byte == EOF) return nullptr;
  if (!*buffer && !resize(buffer, capacity, int64_t{*capacity} + kFirstLineCapacity)) return nullptr;
  (*buffer)[length] = '\0';
  return *buffer;
}

char* gen_readline_trim(std::FILE* stream, char** buffer, int* capacity, bool skip_empty, bool strip_comments) {
  while (char* line = gen_readline(stream, buffer, capacity)) {
    if (strip_comments) line[std::strcspn(line, "#")] = '\0';
    line = trim(line);
    if (*line != '\0' || !skip_empty) return line;
  }
  return nullptr;
}

char* gen_readtoken(std::FILE* stream, char** buffer, int* capacity) {
  int byte = std::getc(stream);
  while (gen_isspace(byte)) byte = std::getc(stream);
  if (byte == EOF) return nullptr;

  int length = 0;
  for (; byte != EOF && !gen_isspace(byte); byte = std::getc(stream)) {
    if (!has_room_for_byte(*buffer, *capacity, length) &&
        !resize(buffer, capacity, int64_t{*capacity} + kTokenCapacityStep))
      return nullptr;
    (*buffer)[length++] = static_cast<char>(byte);
  }
  (*buffer)[length] = '\0';
  return *buffer;
}

char* gen_fgetline(std::FILE* stream) {
  if (!stream) return nullptr;
  std::string line;
  for (int byte = 0; byte != '\n' && (byte = std::getc(stream)) != EOF;) line += static_cast<char>(byte);
  return new_library_string(line);
}

char* gen_readfirstline(const char* path) {
  const Stream stream(V_fopen(path, "rt"));
  if (!stream) return nullptr;
  LineBuffer buffer;
  return gen_strdup(gen_readline(stream.get(), &buffer.text, &buffer.capacity));
}

char* gen_readfirstline_in(const char* dir, const char* name1, const char* name2, const char* fallback) {
  char* line = gen_readfirstline(path_in(dir, name1, name2).get());
  return line ? line : gen_strdup(fallback);
}

int gen_countlines(const char* path) {
  const Stream stream(V_fopen(path, "rt"));
  if (!stream) return 0;
  int lines = 0;
  int previous = '\n';
  for (int byte = 0; (byte = std::getc(stream.get())) != EOF; previous = byte) {
    if (previous == '\n') ++lines;
  }
  return lines;
}

char** gen_splitwords(const char* text, int* count) {
  const std::vector<std::string_view> words = words_of(or_empty(text));
  if (count) *count = static_cast<int>(words.size());
  if (is_null_or_empty(text)) return nullptr;
  GenBlock<char*> vector = make_gen_block<char*>(words.size() + 2);
  std::ranges::transform(words, vector.get(), new_library_string);
  return vector.release();
}

char** gen_readwords(const char* path, int* count) {
  char* text = nullptr;
  gen_loadfile(path, &text, nullptr);
  return gen_splitwords(GenString(text).get(), count);
}

void gen_freestrvec_n(char** vector, int count) {
  if (vector) std::for_each_n(vector, std::max(count, 0), gen_free_hook);
  gen_free_hook(vector);
}
