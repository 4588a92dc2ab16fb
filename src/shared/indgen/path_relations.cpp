#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "shared/indgen/characters.h"
#include "shared/indgen/concat.h"
#include "shared/indgen/path.h"
#include "shared/indgen/strings.h"
#include "shared/owners/gen_ptr.h"

namespace {

char fold_path_byte(char c) { return c == '\\' ? '/' : ascii_lower(c); }

bool is_one_component(const char* text) { return gen_lastname(text) == text; }

struct Remainders {
  const char* from = nullptr;
  const char* to = nullptr;
};

// What is left of both paths after the directories that they share; nothing when they share none.
std::optional<Remainders> strip_common_directories(const char* from, const char* to) {
  const size_t common = common_path_length(from, to);
  const char* from_rest = from + common;
  const char* to_rest = to + common;
  if (*from_rest == '\0' && *to_rest == '\0') return Remainders{from_rest, to_rest};
  if (*from_rest == '\0' && gen_isdirsep(*to_rest)) return Remainders{from_rest, to_rest + 1};
  if (*to_rest == '\0' && gen_isdirsep(*from_rest)) return Remainders{from_rest + 1, to_rest};

  const size_t separator = std::string_view(from, common).find_last_of("/\\");
  if (separator == std::string_view::npos || separator == 0) return std::nullopt;
  return Remainders{from + separator + 1, to + separator + 1};
}

char* lexical_relative_path(const char* from, const char* to, int most_steps_up) {
  if (!gen_isabspath(from) || !gen_isabspath(to)) return nullptr;
  const std::optional<Remainders> rest = strip_common_directories(from, to);
  if (!rest) return nullptr;
  if (*rest->from == '\0') return gen_strdup(*rest->to == '\0' ? gen_dotdir() : rest->to);

  const int steps_up = gen_pathdepth(rest->from);
  if (steps_up > most_steps_up || gen_isabspath(rest->from)) return nullptr;
  GenString relative(gen_strdup(rest->to));
  for (int i = 0; i < steps_up; ++i) relative.reset(gen_pathcat("..", relative.get()));
  return relative.release();
}

// The normalised path with a separator in front, so that a match of its end starts at a component.
std::string anchored(const char* path) {
  const GenString normal(gen_strdup(path));
  gen_normpath(normal.get());
  const char separator = current_path_separator();
  return normal[0] == separator ? normal.get() : separator + std::string(normal.get());
}

// Skips the leading "\." and "\.." of an anchored path, as long as more follows.
const char* skip_dot_steps(const char* path) {
  for (;;) {
    const size_t dots = std::strspn(path + 1, ".");
    if (dots == 0 || dots > 2 || !gen_isdirsep(path[1 + dots])) return path;
    path += 1 + dots;
  }
}

}  // namespace

size_t common_path_length(const char* a, const char* b) {
  size_t length = 0;
  while (a[length] != '\0' && fold_path_byte(a[length]) == fold_path_byte(b[length])) ++length;
  return length;
}

bool gen_pathequal(const char* a, const char* b) { return gen_strequal(a, b); }

char* gen_relpath(const char* from, const char* to, bool resolve, int most_steps_up) {
  char* relative = lexical_relative_path(from, to, most_steps_up);
  if (relative || !resolve) return relative;
  return lexical_relative_path(GenString(gen_fullpath(from)).get(), GenString(gen_fullpath(to)).get(), most_steps_up);
}

bool gen_pathendswith(const char* path, const char* tail, bool exact) {
  if (!path || !tail) return false;
  const std::string whole = anchored(path);
  const std::string whole_tail = anchored(tail);
  const char* wanted = skip_dot_steps(whole_tail.c_str());
  const size_t length = std::strlen(wanted);
  if (length > whole.size()) return false;
  const char* end = whole.c_str() + whole.size() - length;
  return exact ? gen_strequal_exact(end, wanted) : gen_strequal(end, wanted);
}

bool gen_isunderpath(const char* dir, const char* path) {
  if (!dir || !path || !gen_strcaseprefix(path, dir)) return false;
  const std::string_view directory = dir;
  return gen_isdirsep(path[directory.size()]) || (!directory.empty() && gen_isdirsep(directory.back()));
}

bool gen_ischildpath(const char* dir, const char* path) {
  if (!dir || !path || (*dir != '\0' && !gen_isunderpath(dir, path))) return false;
  const char* rest = path + std::strlen(dir);
  return is_one_component(rest + std::strspn(rest, "/\\"));
}

bool gen_samedir(const char* a, const char* b) {
  if (!a || !b) return false;
  for (; *a != '\0' && ascii_lower(*a) == ascii_lower(*b); ++a) ++b;
  return is_one_component(a) && is_one_component(b);
}
