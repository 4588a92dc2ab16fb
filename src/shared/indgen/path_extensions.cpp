#include <cstring>
#include <string>
#include <string_view>

#include "shared/indgen/characters.h"
#include "shared/indgen/concat.h"
#include "shared/indgen/path.h"
#include "shared/indgen/strings.h"
#include "shared/indgensys/environment.h"

namespace {

// Removes a final ".<digits>"; false when the name has none.
bool remove_version_number(std::string_view& name) {
  const size_t mark = name.find_last_not_of("0123456789");
  if (mark == std::string_view::npos || name[mark] != '.' || mark + 1 == name.size()) return false;
  name = name.substr(0, mark);
  return true;
}

// "so" or "sa" when one or two version numbers follow that extension, else null.
const char* shared_object_extension(std::string_view name) {
  constexpr size_t kShortestVersionedStem = std::string_view("x.so").size();
  if (gen_stemlen(name.data()) < kShortestVersionedStem || !remove_version_number(name)) return nullptr;
  remove_version_number(name);
  if (name.ends_with(".so")) return "so";
  return name.ends_with(".sa") ? "sa" : nullptr;
}

std::string_view stem_of(const char* path) {
  const char* name = gen_basename(path);
  return {name, gen_stemlen(name)};
}

std::string dotted(const char* ext) { return ext ? std::string(".") + without_leading_dot(ext) : std::string(); }

}  // namespace

const char* without_leading_dot(const char* ext) { return ext && *ext == '.' ? ext + 1 : ext; }

const char* gen_fileext(const char* path) {
  const char* dot = path ? std::strrchr(gen_basename(path), '.') : nullptr;
  if (!dot) return nullptr;
  const char* shared_object = shared_object_extension(path);
  return shared_object ? shared_object : dot + 1;
}

bool gen_hasext(const char* path, const char* ext) {
  const char* actual = gen_fileext(path);
  return actual && (!ext || gen_strequal(actual, without_leading_dot(ext)));
}

char* gen_replaceext(const char* path, const char* ext) {
  if (!path) return gen_strdup(without_leading_dot(ext));
  const std::string_view stem = stem_of(path);
  return new_library_string(std::string(path, stem.data() + stem.size()) + dotted(ext));
}

char* gen_replacebaseext(const char* path, const char* ext) { return gen_replaceext(gen_basename(path), ext); }

char* gen_addext(const char* path, const char* ext) {
  return path ? new_library_string(path + dotted(ext)) : gen_strdup(ext);
}

size_t gen_stemlen(const char* name) {
  if (!name) return 0;
  const char* dot = std::strrchr(name, '.');
  return dot ? dot - name : std::strlen(name);
}

bool gen_samestem(const char* a, const char* b) { return a && b && stem_of(a) == stem_of(b); }

char* gen_makepath(const char* dir, const char* path, const char* suffix, const char* ext) {
  if (!path) return gen_pathcat(dir, ext);
  std::string made = or_empty(dir);
  // After a root such as "\" a second separator would make the name a network host.
  if (!made.empty() && !gen_isdirsep(made.back())) made += current_path_separator();
  made.append(stem_of(path)).append(or_empty(suffix)).append(dotted(ext));
  if (dir) gen_normpath(made.data());
  return gen_strdup(made.c_str());
}

char* gen_symfilename(const char* path) { return gen_replaceext(path, gen_getenv("QUIRNSYM", ".sym")); }
