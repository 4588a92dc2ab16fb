#include "shared/indconfig/install_dirs.h"

#include <array>
#include <optional>
#include <utility>

#include "shared/genout/genout.h"
#include "shared/indconfig/user_dirs.h"
#include "shared/indgen/concat.h"
#include "shared/indgen/path.h"
#include "shared/indgen/text_file.h"
#include "shared/indgensys/current_directory.h"
#include "shared/indgensys/environment.h"
#include "shared/indgensys/file_identity.h"
#include "shared/indgensys/file_info.h"
#include "shared/indgensys/program.h"
#include "shared/owners/gen_ptr.h"
#include "shared/viewpath/viewpath.h"

namespace {

struct Subdirectory {
  const char* name(bool development_tree) const { return development_tree ? in_sources : installed; }

  const char* installed = nullptr;
  const char* in_sources = nullptr;
};

constexpr Subdirectory kConfig{"config", "../src/configuration/orx_internal"};
constexpr Subdirectory kDefaults{"defaults", "../src/configuration/defaults"};
constexpr Subdirectory kTarget{"target", "../src/target"};

// Each is null until it is known.
struct Installation {
  char* root = nullptr;
  char* config = nullptr;
  char* defaults = nullptr;
};

constinit std::array<Installation, kInstallIde - kInstallTools + 1> installations{};
constinit char* target_directory = nullptr;
constinit char* program_file = nullptr;
constinit std::optional<bool> is_rtos_install;
constinit std::optional<bool> is_ide_sequence;

Installation& installation(InstallType type) { return installations[type - kInstallTools]; }

bool check_supported(InstallType type, bool& warned, const char* warning) {
  if (type >= kInstallTools && type <= kInstallIde) return true;
  if (!std::exchange(warned, true)) gen_warning("%s", warning);
  return false;
}

// Joining to an unknown directory would name a file in the host's current directory.
char* path_in(const char* directory, const char* name) { return directory ? gen_pathcat(directory, name) : nullptr; }

char* locate(const Subdirectory& subdirectory, InstallType type) {
  const char* root = gen_getinstalldir(type);
  return root ? gen_pathcat(root, subdirectory.name(gen_checkdevtree(root))) : nullptr;
}

void warn_of_unknown_program_directory() {
  static constinit bool warned = false;
  if (std::exchange(warned, true)) return;
  gen_warning(
      "gen_getinstalldir(): for %s returns NULL\n\tmost likely gen_init() was not called with the correct argv[0] "
      "value",
      gen_getprogpath());
}

void forget_subdirectories(InstallType type) {
  gen_free_and_null(&installation(type).config);
  gen_free_and_null(&installation(type).defaults);
}

}  // namespace

const char* gen_getinstalldir(InstallType type) {
  static constinit bool warned = false;
  if (!check_supported(type, warned, "gen_getinstalldir(): Unsupported install type")) return nullptr;
  char*& root = installation(type).root;
  if (root) return root;

  const char* program_directory = gen_getprogdir();
  if (!program_directory) {
    warn_of_unknown_program_directory();
    return nullptr;
  }
  const bool may_be_set_later = type != kInstallIde && gen_isrtosinstall();
  root = gen_readredirect(program_directory, ".redirect_host32");
  if (!root && !may_be_set_later) root = gen_strdup(program_directory);
  return root ? root : program_directory;
}

const char* gen_getinstallconfigdir(InstallType type) {
  static constinit bool warned = false;
  if (!check_supported(type, warned, "gen_getinstallconfigdir(): Unsupported install type")) return nullptr;
  char*& config = installation(type).config;
  if (!config) config = locate(kConfig, type);
  return config;
}

const char* gen_getideconfigdir() {
  char*& config = installation(kInstallIde).config;
  if (config) return config;
  if (const char* root = gen_getinstalldir(kInstallIde)) config = gen_pathcat(root, kConfig.name(gen_isdevtree()));
  return config;
}

const char* gen_getsitedefaultconfigdir(InstallType type) {
  static constinit bool warned = false;
  if (!check_supported(type, warned, "gen_getsitedefaultconfigdir(): Unsupported install type")) return nullptr;
  char*& defaults = installation(type).defaults;
  if (!defaults) defaults = locate(kDefaults, type);
  return defaults;
}

const char* gen_getdefaultsdir(InstallType type) { return gen_getsitedefaultconfigdir(type); }

const char* gen_gettargetdir() {
  if (!target_directory) target_directory = locate(kTarget, kInstallTools);
  return target_directory;
}

bool gen_isrtosinstall() {
  if (is_rtos_install.has_value()) return *is_rtos_install;
  const char* root = gen_getinstalldir(kInstallIde);
  if (!root) return false;
  const GenString line(gen_readfirstline_in(root, ".rtos_is_quorvalin", nullptr, nullptr));
  return is_rtos_install.emplace(line != nullptr);
}

bool gen_settoolsinstalldir(const char* directory) {
  if (!gen_isrtosinstall() || !directory) return false;
  char*& root = installation(kInstallTools).root;
  if (root) return gen_samefile(root, directory);
  root = gen_strdup(directory);
  forget_subdirectories(kInstallTools);
  forget_subdirectories(kInstallSecondTools);
  return true;
}

bool gen_isidesequence() {
  if (is_ide_sequence.has_value()) return *is_ide_sequence;
  const GenString directory(gen_dirname(gen_getprogpath()));
  if (!directory) return false;
  const GenString marker(gen_pathjoin_cat(directory.get(), kDefaults.name(gen_isdevtree()), ".ide_sequence"));
  return is_ide_sequence.emplace(V_access(marker.get(), kAccessExists) == 0);
}

char* gen_readredirecttools(const char* directory, bool ignore_environment) {
  if (!directory) return nullptr;
  const GenString line(gen_readfirstline_in(directory, ".redirect_tools", nullptr, nullptr));
  if (!line) return nullptr;
  return gen_resolvepath(directory, ignore_environment ? line.get() : gen_getenv(gen_redirecttoolsenv(), line.get()));
}

const char* gen_redirecttoolsenv() { return "ORX_REDIRECT_TOOLS_PATH"; }

char* gen_gettoolpath(const char* name, const char* directory, bool host64) {
  if (!directory) directory = gen_getinstalldir(kInstallTools);
  if (directory && host64) {
    GenString tool(gen_pathjoin_cat(directory, "host64", name));
    if (gen_exeexists(tool.get()) == 1) return tool.release();
  }
  return path_in(directory, name);
}

const char* gen_getexecdir() { return gen_getprogdir(); }

char* gen_progdirfile(const char* name) { return path_in(gen_getprogdir(), name); }

const char* gen_getprogfile() {
  if (!program_file) program_file = gen_progdirfile(gen_getprogname());
  return program_file;
}

const char* gen_gethosttype() { return "win64"; }

bool gen_ishost64() { return true; }

void gen_resetconfigdirs() {
  forget_user_config_dirs();
  forget_subdirectories(kInstallIde);
  gen_free_and_null(&target_directory);
}
