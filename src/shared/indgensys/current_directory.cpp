#include "shared/indgensys/current_directory.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "shared/genout/genout.h"
#include "shared/indgen/characters.h"
#include "shared/indgen/concat.h"
#include "shared/indgen/path.h"
#include "shared/indgen/strings.h"
#include "shared/indgen/url.h"
#include "shared/indgensys/user.h"
#include "shared/owners/gen_ptr.h"
#include "shared/win32/c_runtime.h"

namespace {

constexpr size_t kLongestDirectory = 4096;

constinit std::array<char, kLongestDirectory + 1> current_directory{};

GenString normalised(char* path) {
  gen_normpath(path);
  return GenString(path);
}

}  // namespace

const char* gen_getcwd() {
  char* cache = current_directory.data();
  if (*cache != '\0' || crt_getcwd(cache, kLongestDirectory)) return cache;
  const std::string_view fallback = or_empty(gen_getappdatadir());
  cache[fallback.copy(cache, kLongestDirectory)] = '\0';
  if (fallback.empty()) gen_fatal(1, "Could not get current working directory.");
  return cache;
}

void gen_resetcwd() { current_directory.front() = '\0'; }

char* gen_abspath(const char* path) {
  if (is_null_or_empty(path) || gen_isurl(path)) return gen_strdup(path);
  if (const char* home = starts_at_home(path) ? gen_gethome() : nullptr)
    return normalised(gen_pathcat(home, rest_of_path(path, 1))).release();
  return gen_isabspath(path) ? normalised(gen_strdup(path)).release() : gen_pathcat(gen_getcwd(), path);
}

char* gen_resolvepath(const char* base, const char* path) {
  if (!base || is_null_or_empty(path) || starts_at_home(path)) return gen_abspath(path);
  return gen_isabspath(path) ? normalised(gen_strdup(path)).release() : gen_pathcat(base, path);
}

bool gen_isroot(const char* path, int length) {
  if (!path || length < 2) return false;
  if (starts_with_drive(path)) return length <= 3;
  if (!gen_isdirsep(path[0]) || !gen_isdirsep(path[1])) return false;
  const std::string_view host_and_share(path + 2, length - 2);
  return std::ranges::count_if(host_and_share, gen_isdirsep) == (gen_isdirsep(path[length - 1]) ? 2 : 1);
}

bool gen_isbelow(const char* path, const char* dir) {
  if (gen_strequal_exact(path, dir)) return true;
  if (!path || !dir) return false;
  const GenString normal_path = normalised(gen_strdup(path));
  const GenString normal_dir = normalised(gen_strdup(dir));
  return gen_strcaseprefix(normal_path.get(), normal_dir.get()) &&
         rest_of_path(normal_path.get(), std::strlen(normal_dir.get()));
}
