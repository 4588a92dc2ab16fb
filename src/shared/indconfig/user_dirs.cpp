#include "shared/indconfig/user_dirs.h"

#include "shared/indgen/concat.h"
#include "shared/indgen/path.h"
#include "shared/indgen/strings.h"
#include "shared/indgensys/environment.h"
#include "shared/indgensys/file_operations.h"
#include "shared/indgensys/user.h"
#include "shared/owners/gen_ptr.h"
#include "shared/version/version.h"

namespace {

constexpr uint32_t kDirectoryMode = 0755;

struct UserDirectories {
  char* plain = nullptr;
  char* versioned = nullptr;
  bool created = false;
  bool taken_from_environment = false;
};

constinit UserDirectories user;

// Takes over `directory`, which may be null.
void start_over_with(char* directory) {
  gen_free_hook(user.plain);
  gen_free_hook(user.versioned);
  user = {.plain = directory};
}

void settle_directory() {
  const char* from_environment = gen_getenv_nonempty("ORX_VAL_CFG_DIR");
  if (from_environment && !user.taken_from_environment) {
    gen_setuserconfigdir(from_environment);
    user.taken_from_environment = true;
  }
  if (user.plain) return;
  if (const char* application_data = gen_getappdatadir()) user.plain = gen_pathcat(application_data, "ORX");
}

bool create_directory(const char* directory, char** error_text) {
  if (gen_mkdir(directory, kDirectoryMode) == 0) return true;
  if (error_text) {
    gen_free_hook(*error_text);
    *error_text = gen_strconcat2("Couldn't create user config directory: ", directory);
  }
  return false;
}

}  // namespace

const char* gen_getuserconfigdir(bool create, char** error_text) {
  if (error_text) *error_text = nullptr;
  settle_directory();
  if (create && user.plain && !user.created) user.created = create_directory(user.plain, error_text);
  return user.plain;
}

const char* gen_getuserconfigverdir(bool create, char** error_text) {
  const char* parent = gen_getuserconfigdir(create, error_text);
  if (!parent) return nullptr;
  if (!user.versioned) {
    const GenString name(gen_strconcat_int("v", gen_getmajorversion()));
    user.versioned = gen_pathcat(parent, name.get());
  }
  if (create) create_directory(user.versioned, error_text);
  return user.versioned;
}

void gen_setuserconfigdir(const char* directory) {
  if (!is_null_or_empty(directory)) start_over_with(gen_strdup(directory));
}

void forget_user_config_dirs() { start_over_with(nullptr); }
