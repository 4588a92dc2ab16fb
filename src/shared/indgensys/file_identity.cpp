#include "shared/indgensys/file_identity.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "shared/fileio/descriptor.h"
#include "shared/fileio/file64.h"
#include "shared/fileio/open.h"
#include "shared/genout/genout.h"
#include "shared/indgen/characters.h"
#include "shared/indgen/path.h"
#include "shared/indgen/strings.h"
#include "shared/owners/gen_ptr.h"
#include "shared/win32/file_system.h"

namespace {

constinit PathKey last_key;

Descriptor open_for_comparison(const char* path, gen_statbuf* status) {
  Descriptor file(gen_stat(path, status) == 0 ? gen_open(path, kOpenReadOnly | kOpenBinary, 0) : -1);
  if (!file) gen_error("Could not open file: %s", path);
  return file;
}

int compare_contents(int a, int b) {
  std::array<char, kFileBlockSize> block_a{};
  std::array<char, kFileBlockSize> block_b{};
  for (;;) {
    const int count = gen_read(a, block_a.data(), block_a.size());
    if (count == 0) return 0;
    if (count < 0 || gen_read(b, block_b.data(), count) != count) return -1;
    if (std::memcmp(block_a.data(), block_b.data(), count) != 0) return 1;
  }
}

std::optional<std::string> comparable_path(const char* path) {
  std::optional<std::string> full = full_path_name(path, 5 * std::strlen(path) + 1024);
  if (full && gen_isdirsep(full->back())) full->pop_back();
  return full;
}

uint32_t hash(std::string_view text, uint32_t multiplier) {
  uint32_t value = 0;
  for (const unsigned char byte : text) value = value * multiplier + byte;
  return value;
}

}  // namespace

int gen_comparefiles(const char* a, const char* b) {
  gen_statbuf status_a;
  gen_statbuf status_b;
  const Descriptor file_a = open_for_comparison(a, &status_a);
  if (!file_a) return -1;
  const Descriptor file_b = open_for_comparison(b, &status_b);
  if (!file_b) return -1;
  return status_a.size64 == status_b.size64 ? compare_contents(file_a.get(), file_b.get()) : 1;
}

bool gen_samefile(const char* a, const char* b) {
  if (gen_strequal(a, b)) return true;
  if (!a || !b) return false;
  const std::optional<std::string> full_a = comparable_path(a);
  const std::optional<std::string> full_b = comparable_path(b);
  return full_a && full_b && gen_strequal(full_a->c_str(), full_b->c_str());
}

bool gen_samefile_quick(const char* a, const char* b) {
  const char* name_a = gen_basename(a);
  const char* name_b = gen_basename(b);
  if (!is_null_or_empty(name_a) && !is_null_or_empty(name_b) && !gen_strequal(name_a, name_b)) return false;
  return gen_samefile(a, b);
}

const PathKey* gen_pathkey(const char* path) {
  const GenString full(gen_fullpath(path));
  if (!full) return nullptr;
  const std::string_view text = full.get();
  last_key = {hash(text.substr(0, 15), 47), hash(text, 53), hash(text, 97)};
  return &last_key;
}

PathKey* gen_pathkey_dup(const PathKey* key) { return static_cast<PathKey*>(gen_memdup(key, sizeof(PathKey))); }

bool gen_pathkey_equal(const PathKey* a, const PathKey* b) { return a && b && *a == *b; }
