#include "shared/indgen/string_vector.h"

#include <algorithm>

#include "shared/indgen/concat.h"
#include "shared/indgen/memory.h"
#include "shared/indgen/strings.h"
#include "shared/owners/gen_ptr.h"

namespace {

char* append_owned(char*** items, int* count, char* text) {
  *items = static_cast<char**>(gen_reallocarray(*items, static_cast<size_t>(*count) + 1, sizeof(char*)));
  (*items)[(*count)++] = text;
  return text;
}

int entries_before_null(const char* const* items) {
  int count = 0;
  while (items[count]) ++count;
  return count;
}

}  // namespace

void gen_strvec_init(char*** items, int* count) {
  *items = nullptr;
  *count = 0;
}

void gen_strvec_free(char*** items, int* count) {
  if (!*items) return;
  std::for_each_n(*items, *count, gen_free_hook);
  gen_free_hook(*items);
  gen_strvec_init(items, count);
}

char* gen_strvec_append(char*** items, int* count, const char* text) {
  return append_owned(items, count, gen_strdup(text));
}

char* gen_strvec_appendn(char*** items, int* count, const char* text, int n) {
  return append_owned(items, count, gen_strndup(text, n));
}

void gen_strvec_copy(char*** items, int* count, const char* const* source, int n, bool terminate) {
  GenBlock<char*> copy;
  int length = 0;
  if (source) {
    length = n < 0 ? entries_before_null(source) : n;
    copy = make_gen_block<char*>(static_cast<size_t>(length) + (terminate ? 1 : 0));
    std::transform(source, source + length, copy.get(), gen_strdup);
  }
  *items = copy.release();
  if (count) *count = length;
}

int gen_strvec_find(const char* const* items, int count, const char* text, bool exact) {
  if (!items || !text) return -1;
  const auto equal = exact ? gen_strequal_exact : gen_strequal;
  for (int index = 0; index < count; ++index)
    if (equal(items[index], text)) return index;
  return -1;
}
