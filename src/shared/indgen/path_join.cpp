#include <string>

#include "shared/indgen/characters.h"
#include "shared/indgen/concat.h"
#include "shared/indgen/path.h"
#include "shared/indgen/strings.h"
#include "shared/owners/gen_ptr.h"
#include "shared/win32/file_system.h"

namespace {

constexpr size_t kFullPathCapacity = 1024;

constinit char path_separator = '\\';

}  // namespace

char gen_setpathsep(char separator) {
  if (gen_isdirsep(separator)) path_separator = separator;
  return separator;
}

char current_path_separator() { return path_separator; }

const char* gen_dotdir() { return "."; }

char* gen_pathcat(const char* dir, const char* name) {
  if (is_null_or_empty(dir) || (gen_isabspath(name) && name[0] != '~')) return gen_strdup(name);

  std::string path = dir;
  if (!is_null_or_empty(name) && !gen_isdirsep(path.back())) path += path_separator;
  path += or_empty(name);
  gen_normpath(path.data());
  return gen_strdup(path[0] == '\0' ? gen_dotdir() : path.c_str());
}

char* gen_pathcatx(const char* dir, const char* name, bool /*ignored*/) { return gen_pathcat(dir, name); }

char* gen_pathcat_free(char* dir, const char* name) { return gen_pathcat(GenString(dir).get(), name); }

char* gen_pathjoin(const char* dir, const char* name) {
  if (is_null_or_empty(name)) return gen_strdup(dir);
  return gen_isabspath(name) ? gen_strdup(name) : gen_pathcat(dir, name);
}

char* gen_pathjoin_free(char* dir, const char* name) { return gen_pathjoin(GenString(dir).get(), name); }

char* gen_pathjoin3(const char* a, const char* b, const char* c) { return gen_pathjoin_free(gen_pathjoin(a, b), c); }

char* gen_pathjoin_cat(const char* a, const char* b, const char* c) { return gen_pathcat_free(gen_pathjoin(a, b), c); }

char* gen_pathjoin4(const char* a, const char* b, const char* c, const char* d) {
  return gen_pathcat_free(gen_pathjoin3(a, b, c), d);
}

char* gen_fullpath(const char* path) {
  if (!path) return nullptr;
  std::optional<std::string> full = full_path_name(path, kFullPathCapacity);
  if (!full) return gen_strdup(path);
  if (full->size() > 2 && (*full)[1] == ':') full->front() = ascii_upper(full->front());
  return new_library_string(*full);
}
