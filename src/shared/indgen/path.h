// Path names as text. Both '/' and '\' separate on input; joined and normalised results use the current separator.
//
// A `char*` result is a new library string, which the caller frees. A `const char*` result points into the argument.
// The tests are false for a null argument. Only gen_fullpath and gen_relpath ask the system anything.
#pragma once

#include <cstddef>

// Makes '/' or '\' (the initial value) the current separator; any other character changes nothing. Returns `separator`.
char gen_setpathsep(char separator);
char current_path_separator();

// The constant ".", which is not to be freed.
const char* gen_dotdir();

// Joining. The _free forms also release `dir`.

// The normalised dir\name, "." when nothing is left of it. An absolute name, or any name without a directory, is copied
// as it is. A name that begins with '~' counts as relative.
char* gen_pathcat(const char* dir, const char* name);
char* gen_pathcatx(const char* dir, const char* name, bool ignored);
char* gen_pathcat_free(char* dir, const char* name);

// Like gen_pathcat, but "~" and "~/x" are absolute, and without a name `dir` is copied as it is.
char* gen_pathjoin(const char* dir, const char* name);
char* gen_pathjoin_free(char* dir, const char* name);
char* gen_pathjoin3(const char* a, const char* b, const char* c);

// These add their last part with gen_pathcat and the others with gen_pathjoin.
char* gen_pathjoin_cat(const char* a, const char* b, const char* c);
char* gen_pathjoin4(const char* a, const char* b, const char* c, const char* d);

// Normalising, in place. Null is ignored.

// Folds doubled separators, "." and "..". A leading "./" and a trailing separator stay, and "x/.." becomes empty. With
// `native`, drives and network hosts are roots and the current separator is written; without, only '/' is special.
void gen_normpath_ex(char* path, bool native);
void gen_normpath(char* path);
void gen_normpath_raw(char* path);
inline constexpr auto& gen_normpath_sys = gen_normpath;

// The system's full form of `path`, with an upper-case drive letter. A plain copy when there is none or it has more
// than 1023 characters.
char* gen_fullpath(const char* path);

// Absolute paths.

// True for "\x", "C:x", "~" and "~/x".
bool gen_isabspath(const char* path);
inline constexpr auto& gen_isabspath2 = gen_isabspath;
inline constexpr auto& gen_isabspath3 = gen_isabspath;

// Also true for "~user".
bool gen_isrootedpath(const char* path);

// True for "~" alone or before a separator.
bool starts_at_home(const char* path);

// True for an ASCII letter and ':'.
bool starts_with_drive(const char* path);

// Parts of a path. Null gives null.

// The path up to its last separator or ':', null without one. A root keeps its end: "/", "C:/", "C:".
char* gen_dirname(const char* path);
inline constexpr auto& gen_dirname2 = gen_dirname;

// What follows the last separator, or else the drive.
const char* gen_basename(const char* path);

// What follows the last separator or ':'.
const char* gen_lastname(const char* path);
inline constexpr auto& gen_lastname2 = gen_lastname;

// True for a non-empty path that is its own gen_basename; for the numbered forms, its own gen_lastname.
bool gen_isbarename(const char* path);
bool gen_isbarename2(const char* path);
inline constexpr auto& gen_isbarename3 = gen_isbarename2;

// True when the base name is not empty and is exactly `name`.
bool gen_basenameis(const char* path, const char* name);

// The first component after any leading separators; a drive keeps its ':'.
char* gen_pathfirst(const char* path);

// What follows gen_pathfirst. When the path has only that component: its last leading separator, or null.
const char* gen_pathrest(const char* path);

// The number of components; 0 for null.
int gen_pathdepth(const char* path);

// Extensions. An `ext` argument may begin with '.'.

const char* without_leading_dot(const char* ext);

// What follows the last '.' of the base name, null without one. "libc.so.6" and "libx.so.1.2" give the constant "so",
// and likewise "sa".
const char* gen_fileext(const char* path);

// Compares the extension, ignoring case. A null `ext` stands for any extension.
bool gen_hasext(const char* path, const char* ext);
inline constexpr auto& gen_hasext2 = gen_hasext;

// The path, or just its base name, with `ext` in place of its extension. A null `ext` only removes; a null path gives
// `ext` without its '.'.
char* gen_replaceext(const char* path, const char* ext);
char* gen_replacebaseext(const char* path, const char* ext);

// path.ext; a copy of the one when the other is null.
char* gen_addext(const char* path, const char* ext);

// The length up to the last '.' anywhere in `name`, or all of it.
size_t gen_stemlen(const char* name);

// True when the base names are exactly equal apart from their extensions.
bool gen_samestem(const char* a, const char* b);

// dir\<stem of path><suffix>.ext, without the parts that are null, and normalised unless `dir` is null. A null path
// gives gen_pathcat(dir, ext).
char* gen_makepath(const char* dir, const char* path, const char* suffix, const char* ext);

// The path with the extension in the environment variable QUIRNSYM, by default ".sym".
char* gen_symfilename(const char* path);

// How two paths relate. Case is ignored unless stated.

bool gen_pathequal(const char* a, const char* b);

// The path that leads from the directory `from` to `to`. Null unless both are absolute, share a directory and need at
// most `most_steps_up` times "..". With `resolve`, their full paths are tried before giving up.
char* gen_relpath(const char* from, const char* to, bool resolve, int most_steps_up);

// True when the last whole components of `path` are `tail`, less its leading "./" and "../". `exact` respects case.
bool gen_pathendswith(const char* path, const char* tail, bool exact);

// True when `path` lies anywhere under `dir`, or for gen_ischildpath directly in it. Neither is normalised.
bool gen_isunderpath(const char* dir, const char* path);
bool gen_ischildpath(const char* dir, const char* path);

// True when the paths differ at most in their last components.
bool gen_samedir(const char* a, const char* b);

// The length of the start that two paths share, with '/' equal to '\'.
size_t common_path_length(const char* a, const char* b);

// Given that the first `length` bytes of `path` name a directory, the rest without its leading separators. Null when
// they end in the middle of a component.
const char* rest_of_path(const char* path, size_t length);
