#include <algorithm>
#include <cstring>
#include <string_view>

#include "shared/indgen/characters.h"
#include "shared/indgen/concat.h"
#include "shared/indgen/path.h"
#include "shared/indgen/strings.h"

namespace {

constexpr const char* kSeparators = "/\\";
constexpr const char* kSeparatorsAndColon = "/\\:";

const char* after_last_of(const char* path, const char* marks) {
  const size_t last = std::string_view(path).find_last_of(marks);
  return last == std::string_view::npos ? path : path + last + 1;
}

const char* skip_separators(const char* path) { return path + std::strspn(path, kSeparators); }

// Where the component at `start` ends. A drive ends after its ':'.
const char* component_end(const char* start) {
  const char* end = start + std::strcspn(start, kSeparatorsAndColon);
  return *end == ':' ? end + 1 : end;
}

}  // namespace

bool starts_at_home(const char* path) { return path && path[0] == '~' && (path[1] == '\0' || gen_isdirsep(path[1])); }

bool starts_with_drive(const char* path) { return path && is_ascii_letter(path[0]) && path[1] == ':'; }

bool gen_isabspath(const char* path) {
  return !is_null_or_empty(path) && (gen_isdirsep(path[0]) || path[1] == ':' || starts_at_home(path));
}

bool gen_isrootedpath(const char* path) { return gen_isabspath(path) || (path && path[0] == '~'); }

char* gen_dirname(const char* path) {
  const char* name = gen_lastname(path);
  if (name == path) return nullptr;
  const char* mark = name - 1;
  const bool ends_root = mark == path || mark[0] == ':' || mark[-1] == ':';
  return gen_strndup(path, (ends_root ? name : mark) - path);
}

const char* gen_basename(const char* path) {
  if (!path) return nullptr;
  return after_last_of(starts_with_drive(path) ? path + 2 : path, kSeparators);
}

const char* gen_lastname(const char* path) { return path ? after_last_of(path, kSeparatorsAndColon) : nullptr; }

bool gen_isbarename(const char* path) { return !is_null_or_empty(path) && gen_basename(path) == path; }

bool gen_isbarename2(const char* path) { return !is_null_or_empty(path) && gen_lastname(path) == path; }

bool gen_basenameis(const char* path, const char* name) {
  return !is_null_or_empty(name) && gen_strequal_exact(gen_basename(path), name);
}

char* gen_pathfirst(const char* path) {
  if (!path) return nullptr;
  const char* start = skip_separators(path);
  return gen_strndup(start, component_end(start) - start);
}

const char* gen_pathrest(const char* path) {
  if (!path) return nullptr;
  const char* start = skip_separators(path);
  if (std::strpbrk(start, kSeparatorsAndColon)) return component_end(start);
  return start == path ? nullptr : start - 1;
}

int gen_pathdepth(const char* path) {
  const std::string_view text = or_empty(path);
  if (text.empty()) return 0;
  const int depth = static_cast<int>(std::ranges::count_if(text, gen_isdirsep)) + (gen_isdirsep(text.front()) ? 0 : 1);
  return depth > 1 && gen_isdirsep(text.back()) ? depth - 1 : depth;
}

const char* rest_of_path(const char* path, size_t length) {
  const char* rest = path + length;
  const bool at_boundary = *rest == '\0' || gen_isdirsep(*rest) || (length > 0 && gen_isdirsep(rest[-1]));
  return at_boundary ? skip_separators(rest) : nullptr;
}
