// Where this program and other executables are. A `char*` result is a new string, which the caller frees.
#pragma once

#include <cstddef>

// The directory of gen_getprogpath(), cached and owned by the library. Null when that path names no executable; the
// first such call warns.
const char* gen_getprogdir();

// Replaces the program directory by the full path of `dir`.
void gen_setprogdir(const char* dir);

// Finds an executable; null when there is none. A name with a directory is only made absolute. A bare name is sought
// in the program directory, if asked, and then along PATH, where an empty element is the current directory.
// `canonical` asks for the full path. ".exe" is assumed where there is no extension, but not added to the result.
char* gen_which(const char* name, bool try_program_dir, bool canonical);

// The directory part of gen_which.
char* gen_whichdir(const char* name, bool try_program_dir, bool canonical);

// Puts the program directory, when it is known, in front of PATH.
void gen_addprogdirtopath();

// Copies the next non-empty element of a ';' list, cut to `max` characters, into a buffer of max + 1 bytes. Returns the
// position after that element, or null when nothing was copied.
const char* gen_nextpathelem(const char* list, char* buffer, size_t max);

// The path in the first line of the file dir\marker, resolved against `dir`; null when there is no such line.
char* gen_readredirect(const char* dir, const char* marker);

// True when `dir`, or the directory that its ".redirect_host32" names, belongs to a development tree: it has neither
// "target" nor "defaults" in it, and both "src/target" and "src/configuration" beside it.
bool gen_checkdevtree(const char* dir);
inline constexpr auto& gen_isdevdir = gen_checkdevtree;

// gen_checkdevtree of the program directory. Each of the two asks once per process.
bool gen_isdevtree();
bool gen_isdevtree_alt();
