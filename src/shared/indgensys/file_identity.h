// Whether two paths name the same file, or files with the same contents.
#pragma once

#include <cstdint>

// 0 for equal contents, 1 for different ones, -1 on an error. A file that cannot be opened is reported.
int gen_comparefiles(const char* a, const char* b);

// True when the full paths are equal, ignoring case and a trailing separator, or when both are null. Links and
// short names are not seen through.
bool gen_samefile(const char* a, const char* b);
inline constexpr auto& gen_issamefile = gen_samefile;

// The same, but paths whose base names differ are not expanded.
bool gen_samefile_quick(const char* a, const char* b);

// Three hashes of a full path.
struct PathKey {
  uint32_t h1 = 0;
  uint32_t h2 = 0;
  uint32_t h3 = 0;

  bool operator==(const PathKey&) const = default;
};

// The key of a path, in one record that the next call overwrites. Null gives null.
const PathKey* gen_pathkey(const char* path);
inline constexpr auto& gen_getpathkey = gen_pathkey;

// A copy that the caller frees. Null gives null.
PathKey* gen_pathkey_dup(const PathKey* key);

// False when either is null.
bool gen_pathkey_equal(const PathKey* a, const PathKey* b);
