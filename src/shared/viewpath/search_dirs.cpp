/*
 * Parses directory lists and finds the directory that holds a path. Texts are split into items,
 * and each is stored in two parallel arrays, as the directory and, where needed, its other
 * absolute spelling. Look-ups walk the arrays in order and strip the first directory that fits.
 * The process-wide list uses the same parser and search as callers' own lists, and its
 * `any_unresolved` flag decides for all of them whether a relative path is made absolute.
 */
#include "shared/viewpath/search_dirs.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "shared/indgen/characters.h"
#include "shared/indgen/concat.h"
#include "shared/indgen/path.h"
#include "shared/indgen/string_vector.h"
#include "shared/indgen/strings.h"
#include "shared/indgen/text_file.h"
#include "shared/indgensys/current_directory.h"
#include "shared/owners/gen_ptr.h"
#include "shared/owners/scope_exit.h"
#include "shared/viewpath/lookup.h"
#include "shared/viewpath/viewpath.h"

namespace {

constexpr int kMostItems = 128;
// An empty list gets 129 + 9 = 138 slots, so texts can be added until it holds more than 9
// directories before the arrays must grow again.
constexpr int kSpareSlots = 9;

struct SearchDirs {
  char** directories = nullptr;
  char** alternates = nullptr;
  int count = 0;
  int capacity = 0;
};

constinit SearchDirs search_dirs;
// Clearing the list does not reset this.
constinit bool any_unresolved = false;
// Callers hold its address through gen_searchdirs_viewpath, so it can change from outside.
constinit int32_t use_viewpath = 0;

// A root keeps its separator: "C:" alone would be that drive's current directory.
std::string_view without_trailing_separators(std::string_view item) {
  // "C:\" keeps 3 characters and "/" keeps 1, while "C:\a\" becomes "C:\a".
  const size_t root = item.size() > 2 && item[1] == ':' ? 3 : 1;
  while (item.size() > root && gen_isdirsep(item.back())) item.remove_suffix(1);
  return item;
}

// Empty items are kept, so that positions match an index map: "a;,b" gives "a", "" and "b".
std::vector<std::string> items_of(std::string_view text) {
  std::vector<std::string> items;
  for (;;) {
    const size_t end = text.find_first_of(";,");
    items.emplace_back(without_trailing_separators(text.substr(0, end)));
    if (end == std::string_view::npos) return items;
    text.remove_prefix(end + 1);
  }
}

// Room for the most directories that one text can add after `start`, and for the terminators.
void make_room(char**& directories, char**& alternates, int start, int* capacity) {
  const int needed = start + kMostItems + 1;
  // Without a capacity the old pointers are ignored and overwritten.
  if (!capacity) {
    directories = make_gen_block<char*>(needed).release();
    alternates = make_gen_block<char*>(needed).release();
  } else if (*capacity < needed) {
    *capacity = needed + kSpareSlots;
    directories = static_cast<char**>(gen_reallocarray(directories, *capacity, sizeof(char*)));
    alternates = static_cast<char**>(gen_reallocarray(alternates, *capacity, sizeof(char*)));
  }
}

void store(const char* item, bool resolve, bool normalise, char*& directory, char*& alternate) {
  std::array<char, kViewpathBufferSize> full_path{};
  gen_strassign(directory, resolve && V_fullname(item, full_path.data()) ? full_path.data() : item);
  if (normalise) gen_normpath(directory);
  // Only an absolute item whose stored form differs gets an alternate, so a path in the written
  // spelling can still match.
  gen_strassign(alternate, gen_isabspath(item) && !gen_strequal_exact(item, directory) ? item : nullptr);
}

// type_identity_t keeps the value out of deduction, so that nullptr converts to the type that
// `out` points to.
template <typename T>
void set_if_asked(T* out, std::type_identity_t<T> value) {
  if (out) *out = value;
}

int append_search_dirs(const char* text, bool normalise, bool resolve, int32_t** index_map, int* index_count) {
  set_if_asked(index_map, nullptr);
  set_if_asked(index_count, 0);
  // The parser would answer an empty text with an empty list.
  if (is_null_or_empty(text)) return 0;

  const int start = search_dirs.count;
  bool unresolved = false;
  search_dirs.count = gen_dirlist_parse(text, normalise, &search_dirs.directories, &search_dirs.alternates, &unresolved,
                                        resolve, start, &search_dirs.capacity, index_map, index_count);
  // Accumulated, because directories from earlier texts may still be in the list.
  any_unresolved |= unresolved;
  // The parser returns the whole list's count, including what was there before.
  return search_dirs.count - start;
}

}  // namespace

int gen_searchdirs_set(const char* text, bool normalise) {
  gen_searchdirs_clear();
  return append_search_dirs(text, normalise, true, nullptr, nullptr);
}

int gen_searchdirs_add(const char* text, bool normalise, bool keep, int32_t** index_map, int* index_count) {
  if (!keep) gen_searchdirs_clear();
  return append_search_dirs(text, normalise, false, index_map, index_count);
}

char* gen_searchdirs_lookup(const char* path, int* index) {
  return gen_dirlist_lookup(path, index, search_dirs.directories, search_dirs.alternates, search_dirs.count, -1);
}

// The arrays still belong to the list: a later add may move them, and a clear ends their use.
int gen_searchdirs_get(char*** directories, char*** alternates) {
  set_if_asked(directories, search_dirs.directories);
  set_if_asked(alternates, search_dirs.alternates);
  return search_dirs.count;
}

void gen_searchdirs_clear() {
  gen_freestrvec_n(search_dirs.directories, search_dirs.count);
  gen_freestrvec_n(search_dirs.alternates, search_dirs.count);
  // Resetting the capacity together with the pointers makes the next parse allocate anew.
  search_dirs = {};
}

int32_t* gen_searchdirs_viewpath() {
  use_viewpath = 1;
  return &use_viewpath;
}

int gen_dirlist_parse(const char* text, bool normalise, char*** directories, char*** alternates, bool* unresolved,
                      bool resolve, int start, int* capacity, int32_t** index_map, int* index_count) {
  // Set before the early returns, so that callers find defined values on every path.
  set_if_asked(unresolved, false);
  set_if_asked(index_map, nullptr);
  set_if_asked(index_count, 0);
  if (!directories || !alternates) return 0;
  if (is_null_or_empty(text)) {
    *directories = *alternates = nullptr;
    set_if_asked(capacity, 0);
    return 0;
  }

  make_room(*directories, *alternates, start, capacity);
  // The slot after the last directory is nulled before it is used, so store() is given a null or
  // an earlier string, not an uninitialised pointer.
  const auto terminate_at = [&](int slot) { (*directories)[slot] = (*alternates)[slot] = nullptr; };
  int count = start;
  terminate_at(count);

  const std::vector<std::string> items = items_of(text);
  std::vector<int32_t> fates(items.size(), kSearchDirNew);
  // The limit counts newly stored directories; empty and repeated items do not use it up.
  for (size_t i = 0; i < items.size() && count - start < kMostItems; ++i) {
    if (items[i].empty()) {
      fates[i] = kSearchDirEmpty;
      continue;
    }
    // Repeats are sought in the whole list, also before `start`. With an index map, "a;b;a" read
    // into an empty list stores two directories and yields the map -1, -1, 0.
    const int repeated = !resolve && index_map ? gen_strvec_find(*directories, count, items[i].c_str(), false) : -1;
    const int slot = repeated >= 0 ? repeated : count++;
    if (repeated >= 0) fates[i] = repeated;
    store(items[i].c_str(), resolve, normalise, (*directories)[slot], (*alternates)[slot]);
    terminate_at(count);
    set_if_asked(unresolved, !resolve);
  }

  if (index_map) {
    // The map covers at most 128 items, even when the text has more.
    fates.resize(std::min<size_t>(fates.size(), kMostItems));
    *index_map = static_cast<int32_t*>(gen_memdup(fates.data(), fates.size() * sizeof(int32_t)));
    set_if_asked(index_count, static_cast<int>(fates.size()));
  }
  return count;
}

char* gen_dirlist_find(char* const* directories, char* const* alternates, int count, const char* path, int* index) {
  set_if_asked(index, -1);
  if (!path) return nullptr;
  const GenString sought(any_unresolved || gen_isabspath(path) ? gen_strdup(path) : gen_pathcat(gen_getcwd(), path));
  // The first match wins, not the longest: with "/a" before "/a/b", the path "/a/b/c" is found at
  // index 0.
  for (int i = 0; i < count; ++i) {
    char* relative = gen_dirstrip(directories[i], sought.get());
    if (!relative && alternates) relative = gen_dirstrip(alternates[i], sought.get());
    if (!relative) continue;
    set_if_asked(index, i);
    return relative;
  }
  return nullptr;
}

char* gen_dirlist_lookup(const char* path, int* index, char* const* directories, char* const* alternates, int count,
                         int unresolved) {
  if (path && use_viewpath && V_active()) {
    set_if_asked(index, 0);
    return V_relpath(path);
  }
  // The search reads the process-wide flag, so it is replaced for this one call and restored on
  // return. Values other than 0 and 1 keep it.
  ScopedValue overridden(any_unresolved, unresolved == 0 || unresolved == 1 ? unresolved == 1 : any_unresolved);
  return gen_dirlist_find(directories, alternates, count, path, index);
}

char* gen_dirstrip(const char* directory, const char* path) {
  if (!directory || !path) return nullptr;
  const bool ignore_case = gen_isdrivepath(directory);
  const auto same = [&](char a, char b) { return ignore_case ? ascii_lower(a) == ascii_lower(b) : a == b; };
  // The directory's characters must match one by one, and '/' does not match '\'. The end of the
  // path also stops the scan.
  size_t matched = 0;
  while (directory[matched] != '\0' && same(directory[matched], path[matched])) ++matched;

  const char* unmatched = directory + matched;
  // Separators left over at the directory's end do not matter, so "C:\a\" still holds "C:\a".
  if (unmatched[std::strspn(unmatched, "/\\")] != '\0') return nullptr;
  const char* rest = rest_of_path(path, matched);
  return gen_strdup(rest && *rest == '\0' ? gen_dotdir() : rest);
}

bool gen_isdrivepath(const char* text) {
  if (!text || !is_ascii_letter(text[0])) return false;
  const char* backslash = std::strchr(text, '\\');
  // The text starts with a letter, so a backslash has a character before it. "C:\x" and "C:" are
  // true; "C:/x" has no backslash and is false.
  return backslash ? backslash[-1] == ':' : gen_strequal_exact(text + 1, ":");
}
