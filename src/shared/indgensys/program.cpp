#include "shared/indgensys/program.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "shared/genout/genout.h"
#include "shared/indgen/concat.h"
#include "shared/indgen/path.h"
#include "shared/indgen/text_file.h"
#include "shared/indgensys/current_directory.h"
#include "shared/indgensys/environment.h"
#include "shared/indgensys/file_info.h"
#include "shared/owners/gen_ptr.h"

namespace {

constinit char* program_directory = nullptr;
constinit bool warned_of_program_directory = false;

// Takes over `candidate`, and gives null unless it is an executable.
GenString if_executable(char* candidate) {
  GenString path(candidate);
  return gen_exeexists(path.get()) == 1 ? std::move(path) : nullptr;
}

GenString search_path(const char* name) {
  std::string_view list = gen_getenv("PATH", "");
  for (;;) {
    const size_t end = list.find(';');
    GenString found = if_executable(gen_pathcat(std::string(list.substr(0, end)).c_str(), name));
    if (found || end == std::string_view::npos) return found;
    list.remove_prefix(end + 1);
  }
}

char* canonical_path(const char* path) {
  const GenString directory(gen_dirname(path));
  return gen_pathcat_free(gen_fullpath(directory ? directory.get() : gen_dotdir()), gen_basename(path));
}

bool program_in_development_tree(std::optional<bool>& cache) {
  if (!cache) cache = gen_checkdevtree(gen_getprogdir());
  return *cache;
}

}  // namespace

const char* gen_getprogdir() {
  if (program_directory) return program_directory;
  const char* program = gen_getprogpath();
  program_directory = gen_whichdir(program, false, true);
  if (!program_directory && !std::exchange(warned_of_program_directory, true)) {
    gen_warning(
        "gen_getprogdir(): for %s returns NULL\n"
        "\tmost likely gen_init() was not called with the correct argv[0] value",
        program ? program : "(null)");
  }
  return program_directory;
}

void gen_setprogdir(const char* dir) { gen_free_hook(std::exchange(program_directory, gen_fullpath(dir))); }

char* gen_which(const char* name, bool try_program_dir, bool canonical) {
  const bool bare = gen_isbarename(name);
  if (const char* directory = bare && try_program_dir ? gen_getprogdir() : nullptr) {
    if (GenString beside_program = if_executable(gen_pathcat(directory, name))) return beside_program.release();
  }
  GenString found = bare ? search_path(name) : if_executable(gen_abspath(name));
  return found && canonical ? canonical_path(found.get()) : found.release();
}

char* gen_whichdir(const char* name, bool try_program_dir, bool canonical) {
  return gen_dirname(GenString(gen_which(name, try_program_dir, canonical)).get());
}

void gen_addprogdirtopath() {
  const char* directory = gen_getprogdir();
  if (directory) gen_setenv("PATH", GenString(gen_strjoin(directory, ';', gen_getenv_nonempty("PATH"))).get());
}

const char* gen_nextpathelem(const char* list, char* buffer, size_t max) {
  if (!list) return nullptr;
  list += std::strspn(list, ";");
  const std::string_view element(list, std::strcspn(list, ";"));
  const size_t copied = element.copy(buffer, max);
  buffer[copied] = '\0';
  return copied > 0 ? list + element.size() : nullptr;
}

char* gen_readredirect(const char* dir, const char* marker) {
  const GenString line(gen_readfirstline_in(dir, marker, nullptr, nullptr));
  return gen_resolvepath(dir, line.get());
}

bool gen_checkdevtree(const char* dir) {
  // Joined to no directory, the names below would be sought in the current one.
  if (!dir) return false;
  const GenString redirected(gen_readredirect(dir, ".redirect_host32"));
  const auto has = [&](const char* name) { return gen_isdirin(redirected ? redirected.get() : dir, name) == 1; };
  return !has("target") && !has("defaults") && has("../src/target") && has("../src/configuration");
}

bool gen_isdevtree() {
  static constinit std::optional<bool> cache;
  return program_in_development_tree(cache);
}

bool gen_isdevtree_alt() {
  static constinit std::optional<bool> cache;
  return program_in_development_tree(cache);
}
