#include "shared/indgensys/argument_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "shared/fileio/open.h"
#include "shared/genout/genout.h"
#include "shared/indgen/concat.h"
#include "shared/indgen/strings.h"
#include "shared/indgen/text_file.h"
#include "shared/indgensys/temp_names.h"
#include "shared/owners/gen_ptr.h"
#include "shared/owners/scope_exit.h"
#include "shared/owners/stream.h"
#include "shared/viewpath/viewpath.h"

namespace {

constexpr const char* kFilePrefix = "@@";
constexpr const char* kRemoveMarker = "-remove_atatfile";

// Terminates the lines in place and returns those that hold more than white space. A terminator must follow the text.
std::vector<char*> split_lines(std::span<char> text) {
  std::ranges::replace(text, '\r', '\0');
  std::ranges::replace(text, '\n', '\0');
  std::vector<char*> lines;
  for (size_t position = 0; position < text.size(); ++position) {
    if (text[position] == '\0' || std::isspace(static_cast<unsigned char>(text[position])) != 0) continue;
    lines.push_back(&text[position]);
    position += std::strlen(lines.back());
  }
  return lines;
}

// Collects arguments, less the removal marker.
struct ArgumentList {
  void append(std::span<char* const> more) {
    for (char* argument : more) {
      if (gen_strequal_exact(argument, kRemoveMarker)) {
        marker_seen = true;
      } else {
        arguments.push_back(argument);
      }
    }
  }

  int count() const { return static_cast<int>(arguments.size()); }

  char** newVector() const {
    GenBlock<char*> vector = make_gen_block<char*>(arguments.size() + 1);
    std::ranges::copy(arguments, vector.get());
    return vector.release();
  }

  std::vector<char*> arguments;
  bool marker_seen = false;
};

// Leaves no cut file behind.
bool write_argument_file(const char* path, char* const* argv) {
  Stream file(gen_rawfopen(path, "wt"));
  if (!file) return false;
  gen_fprintf(file.get(), "%s\n", kRemoveMarker);
  for (; *argv; ++argv) gen_fprintf(file.get(), "%s\n", *argv);
  if (finish_writing(std::move(file))) return true;
  V_rawunlink(path);
  return false;
}

}  // namespace

char** gen_expandatfiles(char** argv, int count, int* new_count) {
  GenBlock<char*> expanded;
  for (int index = 1; index < count; ++index) {
    if (!gen_strprefix(argv[index], kFilePrefix)) continue;
    char** replacement = gen_expandatfile(argv[index] + std::strlen(kFilePrefix), argv, &index, &count);
    if (!replacement) continue;
    expanded.reset(replacement);
    argv = replacement;
  }
  *new_count = count;
  return expanded ? expanded.release() : argv;
}

char** gen_expandatfile(const char* file, char** argv, int* index, int* count) {
  char* text = nullptr;
  int size = 0;
  if (gen_loadfile(file, &text, &size) != 0) return nullptr;

  const std::span<char*> old(argv, *count);
  const std::span<char*> after = old.subspan(*index + 1);
  ArgumentList list;
  list.append(old.first(*index));
  const int before = list.count();
  list.append(split_lines({text, static_cast<size_t>(size)}));
  // Otherwise the text stays for good, since the inserted arguments point into it.
  if (list.count() == before) gen_free_hook(text);
  *index = list.count() - 1;
  list.append(after);
  *count = list.count();

  if (list.marker_seen) V_unlink(file);
  return list.newVector();
}

char* gen_writeatfile(char** argv, size_t limit) {
  size_t total = 0;
  for (char** argument = argv; *argument; ++argument) total += std::strlen(*argument) + 1;
  // An empty vector has no room for the replacement.
  if (total < limit || !argv[0]) return nullptr;

  char* path = gen_tmpname_simple(nullptr, nullptr, "tmp");
  const ScopeExit free_path([path] { std::free(path); });
  if (!path) {
    gen_fatal(1, "Can't even make a name for @@file\n");
    return nullptr;
  }
  if (!write_argument_file(path, argv)) {
    gen_fatal(1, "Can't open %s for writing\n", path);
    return nullptr;
  }
  argv[0] = gen_strconcat2(kFilePrefix, path);
  argv[1] = nullptr;
  return argv[0];
}
