#include "shared/viewpath/compath.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "shared/genout/genout.h"
#include "shared/owners/va_list.h"

namespace {

constexpr size_t kMostComponents = 128;

enum class Folding { kThroughout, kFirstRunOnly };

using Components = std::vector<std::string_view>;

// Applies a "." or ".." to the components before it. False when `component` has to be kept instead.
bool fold(std::string_view component, Components& kept) {
  if (component != "..") return component == ".";
  if (kept.empty() || kept.back() == "..") return false;
  kept.pop_back();
  return true;
}

std::string join(bool absolute, const Components& components) {
  std::string path;
  for (const std::string_view component : components)
    path.append(absolute || !path.empty() ? "/" : "").append(component);
  if (path.empty()) return absolute ? "/" : ".";
  return path;
}

char* canonicalise(char* path, Folding folding, const char* too_many_format) {
  Components kept;
  bool has_folded = false;
  bool may_fold = true;
  for (const char* rest = path; *(rest += std::strspn(rest, "/")) != '\0';) {
    const std::string_view component(rest, std::strcspn(rest, "/"));
    if (may_fold && fold(component, kept)) {
      has_folded = true;
    } else if (kept.size() < kMostComponents) {
      kept.push_back(component);
      if (has_folded && folding == Folding::kFirstRunOnly) may_fold = false;
    } else {
      gen_error(too_many_format, path);
      kept.emplace_back(rest);
      break;
    }
    rest += component.size();
  }
  const std::string result = join(path[0] == '/', kept);
  std::memcpy(path, result.c_str(), result.size() + 1);
  return path;
}

}  // namespace

char* V_compath(char* path) {
  return canonicalise(path, Folding::kThroughout, "[V_compath]: too many directory components for \"%s\"");
}

char* V2_compath(char* path) {
  if (path[0] != '/') return path;
  return canonicalise(path, Folding::kFirstRunOnly, "[V2_compath]: too many directory components for \"%s\"");
}

char* V_strcat(char* destination, const char* text, ...) {
  VA_ARGUMENTS(arguments, text);
  char* end = destination;
  for (; text; text = va_arg(arguments.list, const char*)) end = std::copy_n(text, std::strlen(text), end);
  *end = '\0';
  return destination;
}
