#include "shared/libcxxutil/ut_system/ut_argv.h"

#include <algorithm>
#include <span>
#include <utility>

#include "shared/indgen/concat.h"
#include "shared/indgen/strings.h"
#include "shared/libcxxutil/strings/gen_asprintf.h"
#include "shared/owners/gen_ptr.h"

namespace {

void insert_copies(char*** argv, int* argc, int position, std::span<const char* const> texts) {
  if (position < 0 || position > *argc || texts.empty()) return;
  const GenBlock<char*> old(std::exchange(*argv, make_gen_block<char*>(*argc + texts.size() + 1).release()));
  char** next = std::copy_n(old.get(), position, *argv);
  next = std::transform(texts.begin(), texts.end(), next, gen_strdup);
  std::copy_n(old.get() + position, *argc - position, next);
  *argc += static_cast<int>(texts.size());
}

// The place of the text among the first `count` entries, or -1.
int find_argument(const char* const* argv, int count, const char* text) {
  if (!text) return -1;
  for (int i = 0; i < count; ++i)
    if (gen_strequal_exact(argv[i], text)) return i;
  return -1;
}

}  // namespace

char** ut_argv_dup(const char* const* argv, int argc) {
  const int count = std::max(argc, 0);
  GenBlock<char*> copy = make_gen_block<char*>(count + 1);
  std::transform(argv, argv + count, copy.get(), gen_strdup);
  return copy.release();
}

void ut_argv_free(char** argv) {
  std::for_each_n(argv, count_arguments(argv), gen_free_hook);
  gen_free_hook(argv);
}

int count_arguments(const char* const* argv) {
  int count = 0;
  while (argv && argv[count]) ++count;
  return count;
}

void ut_argv_insert(char*** argv, int* argc, int position, const char* text) {
  insert_copies(argv, argc, position, {&text, 1});
}

void ut_argv_insert_all(char*** argv, int* argc, int position, const char* const* texts) {
  insert_copies(argv, argc, position, {texts, static_cast<size_t>(count_arguments(texts))});
}

void ut_argv_remove(char*** argv, int* argc, int position) {
  if (position < 0 || position >= *argc) return;
  std::copy(*argv + position + 1, *argv + *argc + 1, *argv + position);
  --*argc;
}

bool ut_argv_remove_value(char*** argv, int* argc, const char* text) {
  const int position = find_argument(*argv, *argc, text);
  ut_argv_remove(argv, argc, position);
  return position >= 0;
}

char* ut_argv_take_option(char*** argv, int* argc, const char* name) {
  const int position = find_argument(*argv, *argc - 1, name);
  if (position < 0) return nullptr;
  char* value = gen_strdup((*argv)[position + 1]);
  ut_argv_remove(argv, argc, position + 1);
  ut_argv_remove(argv, argc, position);
  return value;
}

void ut_dash_prefix(char** text) {
  if (text && *text) gen_free_hook(std::exchange(*text, gen_asprintf("-%s", *text)));
}
