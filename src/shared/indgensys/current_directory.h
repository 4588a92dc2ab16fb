// The current directory, and paths made absolute with it.
#pragma once

// The current directory, cached and owned by the library: a change that does not go through V_chdir is not noticed.
// When the system cannot tell, the application-data directory stands in; without that too, the call is fatal.
const char* gen_getcwd();

// Makes the next gen_getcwd ask again.
void gen_resetcwd();

// The normalised absolute path, as a new string that the caller frees. "~" stands for HOME when that is set. Null, an
// empty text and a URL stay as they are.
char* gen_abspath(const char* path);

// The same, but a relative path starts at `base` unless that is null.
char* gen_resolvepath(const char* base, const char* path);

// True when the first `length` bytes are a drive or a share: "C:", "C:\", "\\host\share" or "\\host\share\".
bool gen_isroot(const char* path, int length);

// True when `path` is `dir` or lies under it, after normalising both and ignoring case.
bool gen_isbelow(const char* path, const char* dir);
