// The user's configuration directories. The results belong to the library and last until the directory is changed; they
// are null when there is no application-data directory.
//
// With `create` the directory is made. When that fails it is still returned, and *error_text receives a new string,
// which the caller frees; otherwise null. `error_text` may itself be null.
#pragma once

// The directory that ORX_VAL_CFG_DIR names, or else the one that was set, or else "ORX" in the application data.
const char* gen_getuserconfigdir(bool create, char** error_text);

// Its subdirectory for this major version, such as "v1".
const char* gen_getuserconfigverdir(bool create, char** error_text);

// Null or an empty text is ignored.
void gen_setuserconfigdir(const char* directory);

// The user's share of gen_resetconfigdirs.
void forget_user_config_dirs();
