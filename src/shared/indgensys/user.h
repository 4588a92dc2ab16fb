// The user's name and directories. Each is cached once it is known, and null until then.
#pragma once

// A new copy of the log-on name, which the caller frees.
char* gen_getusername();

// The value of HOME. The library owns the text.
const char* gen_gethome();

// The application-data directory: APPDATA, the shell's folder, USERPROFILE, or else a folder for this user that is
// created in "Users" beside the program directory. The library owns the text.
const char* gen_getappdatadir();
