#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "shared/indgen/characters.h"
#include "shared/indgen/path.h"

namespace {

// The length of a leading "//host" or "C:".
size_t root_length(const char* path) {
  if (path[0] == '/' && path[1] == '/') return 2 + std::strcspn(path + 2, "/");
  return starts_with_drive(path) ? 2 : 0;
}

// There is something to fold only where two bytes out of '/' and '.' meet. A leading "./" is meant to stay.
bool may_need_folding(std::string_view relative) {
  if (relative.starts_with("./")) relative.remove_prefix(1);
  const auto special = [](char c) { return c == '/' || c == '.'; };
  return std::ranges::adjacent_find(relative, [&](char a, char b) { return special(a) && special(b); }) !=
         relative.end();
}

std::string_view component_at(std::string_view relative, size_t position) {
  return relative.substr(position, relative.find('/', position) - position);
}

// Makes the leftmost simplification; false when none is left.
bool fold_once(std::string& relative) {
  for (size_t position = 0; position < relative.size();) {
    const std::string_view current = component_at(relative, position);
    const size_t separator = position + current.size();
    if (separator == relative.size()) return false;
    const std::string_view next = component_at(relative, separator + 1);

    if (current.empty()) {
      relative.erase(position, 1);
    } else if (next == ".") {
      relative.erase(separator, std::strlen("/."));
    } else if (next == ".." && current != "..") {
      relative.erase(position, current == "." ? std::strlen("./") : current.size() + std::strlen("/.."));
    } else {
      position = separator + 1;
      continue;
    }
    return true;
  }
  return false;
}

bool has_trailing_separator(std::string_view relative) { return relative.size() > 1 && relative.back() == '/'; }

// Folds the part of a path that follows its root. The text can only shrink.
void fold(char* text, bool absolute) {
  std::string relative = text;
  const bool keep_trailing_separator = has_trailing_separator(relative);
  while (fold_once(relative)) continue;
  while (absolute && component_at(relative, 0) == "..") relative.erase(0, std::strlen("../"));
  if (!keep_trailing_separator && has_trailing_separator(relative)) relative.pop_back();
  std::memcpy(text, relative.c_str(), relative.size() + 1);
}

void replace_all(char* text, char from, char to) { std::replace(text, text + std::strlen(text), from, to); }

}  // namespace

void gen_normpath_ex(char* path, bool native) {
  if (!path) return;
  char* relative = path;
  if (native) {
    replace_all(path, '\\', '/');
    if (starts_with_drive(path)) path[0] = ascii_upper(path[0]);
    relative += root_length(path);
  }
  const bool absolute = *relative == '/';
  if (absolute) ++relative;

  if (may_need_folding(relative)) fold(relative, absolute);
  if (native) replace_all(path, '/', current_path_separator());
}

void gen_normpath(char* path) { gen_normpath_ex(path, true); }

void gen_normpath_raw(char* path) { gen_normpath_ex(path, false); }
