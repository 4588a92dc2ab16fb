// Where the product is installed.
//
// Everything derives from the program directory and from marker files, and is null while that directory is unknown. A
// `const char*` is cached here and belongs to the library; a `char*` is a new string, which the caller frees.
#pragma once

#include <cstdint>

// Any other value is unsupported: it gives null, with a warning from each function the first time.
enum InstallType : uint32_t {
  kInstallListEnd = 0,  // Ends a list of types.
  kInstallTools = 2,
  kInstallSecondTools = 3,
  kInstallIde = 4,
};

// The directory that ".redirect_host32" in the program directory names, or else the program directory.
const char* gen_getinstalldir(InstallType type);

// "config", "defaults" and "target" of an installation, or their places in the sources of a development tree.
const char* gen_getinstallconfigdir(InstallType type);
const char* gen_getideconfigdir();
const char* gen_getsitedefaultconfigdir(InstallType type);
const char* gen_getdefaultsdir(InstallType type);  // The same as the site defaults.
const char* gen_gettargetdir();

// Whether the IDE's installation holds a ".rtos_is_quorvalin" that is not empty.
bool gen_isrtosinstall();

// Chooses the tools directory, which only such an installation allows, and only once. True when `directory` is now it.
bool gen_settoolsinstalldir(const char* directory);

// Whether the defaults next to the program hold ".ide_sequence".
bool gen_isidesequence();

// The directory that ".redirect_tools" in `directory` names; null without that file or for a null `directory`. Unless
// told to ignore it, the environment variable that gen_redirecttoolsenv names overrides what the file says.
char* gen_readredirecttools(const char* directory, bool ignore_environment);
const char* gen_redirecttoolsenv();

// The path of a tool in `directory`, or in the tools directory for null. With `host64`, one in "host64" is preferred.
char* gen_gettoolpath(const char* name, const char* directory, bool host64);

// The program directory, a file in it, and the program itself.
const char* gen_getexecdir();
char* gen_progdirfile(const char* name);
const char* gen_getprogfile();

const char* gen_gethosttype();
bool gen_ishost64();

// Drops the user directories, the IDE's configuration and defaults directories and the target directory from the
// caches. Earlier results of those become invalid.
void gen_resetconfigdirs();

inline void gen_confignoop() {}
