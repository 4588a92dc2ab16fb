// Searching the install and configuration directories for a file.
//
// The result is the first usable path as a new string, which the caller frees, or null. An absolute name is tested as
// it stands. `mode` is an access mode of V_access. A list of types ends in kInstallListEnd, a list of directories in
// null; a directory that is unknown is skipped.
#pragma once

#include "shared/indconfig/install_dirs.h"

// Whether the access test passes. For mode 1 (execute), a name that lacks ".exe" will also do.
bool gen_pathusable(const char* path, int mode);

// Searches the install directory of each type.
char* gen_findininstalldirs(const InstallType* types, const char* name, int mode);

// Searches the versioned user directory, the user directory and each type's configuration directory, all of which
// `defaults_only` skips; then each type's site defaults. A null list gives null.
char* gen_findconfigfile(const InstallType* types, bool defaults_only, const char* name, int mode);

// The same with one more directory, which may be null, after the user's.
char* gen_findconfigfile_in(const InstallType* types, const char* extra_directory, bool defaults_only, const char* name,
                            int mode);

// Searches the user's directories, `before`, the IDE's configuration directory, its site defaults and `after`, and
// never finds a directory. `defaults_only` skips the first and the third. Either list may be null. *error_text, if
// given, is set to null.
char* gen_findconfigfile_list(const char* name, int mode, bool defaults_only, const char* const* before,
                              const char* const* after, char** error_text);

// The path of a settings file in `directory`, which need not exist: with `allow_override` a readable
// "override/<name>.cfg"; else "orx.cfg"; with `fallback` "<name>.cfg" when that is not readable.
char* gen_getcfgfile(const char* directory, const char* name, bool fallback, bool allow_override);
