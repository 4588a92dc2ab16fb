/*
 * Finds the user's name and directories on first request and keeps each in a static. A failed
 * lookup leaves the static null, so the next call tries again, whereas a later change of the
 * environment does not alter an answer already found. The name is handed out as a copy, the
 * directories as the stored text itself.
 */
#include "shared/indgensys/user.h"

#include <string>

#include "shared/indgen/concat.h"
#include "shared/indgen/path.h"
#include "shared/indgensys/environment.h"
#include "shared/indgensys/file_info.h"
#include "shared/indgensys/file_operations.h"
#include "shared/indgensys/host.h"
#include "shared/indgensys/program.h"
#include "shared/owners/gen_ptr.h"
#include "shared/win32/machine.h"

namespace {

// Copies, because the next gen_setenv may move the whole environment.
constinit char* user_name = nullptr;
constinit char* home_directory = nullptr;
constinit char* application_data = nullptr;

char* copy_unless_empty(const std::string& text) { return text.empty() ? nullptr : new_library_string(text); }

char* directory_in_variable(const char* name) {
  const char* value = gen_getenv_nonempty(name);
  // A variable that does not name an existing directory counts as unset, so the caller moves on to
  // its next source.
  return gen_isdir(value) == 1 ? gen_strdup(value) : nullptr;
}

char* create_folder_beside_program() {
  constexpr uint32_t kMode = 0755;
  const char* program_directory = gen_getprogdir();
  if (!program_directory) return nullptr;
  const GenString users(gen_pathcat(program_directory, "..\\Users"));
  const GenString name(gen_getusername());
  GenString folder(gen_pathcat(users.get(), name ? name.get() : "default"));
  // "Users" has to come first because the user's folder lies inside it. If either step fails, the
  // path is freed and the result is null.
  return gen_mkdir(users.get(), kMode) == 0 && gen_mkdir(folder.get(), kMode) == 0 ? folder.release() : nullptr;
}

}  // namespace

char* gen_getusername() {
  if (!user_name) user_name = copy_unless_empty(logon_user_name());
  return gen_strdup(user_name);
}

const char* gen_gethome() {
  if (!home_directory) home_directory = gen_strdup(gen_getenv_nonempty("HOME"));
  return home_directory;
}

const char* gen_getappdatadir() {
  // Each source is asked only while those before it gave nothing. The one that creates folders
  // stands last, so that nothing is made on disk when a directory is already known.
  if (!application_data && gen_isxporlater()) application_data = directory_in_variable("APPDATA");
  if (!application_data) application_data = copy_unless_empty(shell_application_data_folder());
  if (!application_data) application_data = directory_in_variable("USERPROFILE");
  if (!application_data) application_data = create_folder_beside_program();
  return application_data;
}
