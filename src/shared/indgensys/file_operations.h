// Creating, removing, moving and copying by name. Unless stated, the result is 0, or -1 with errno set.
#pragma once

#include <cstdint>

// The `mode` of a new directory has no effect on Windows.

// Fails when anything exists at `path`.
int gen_rawmkdir(const char* path, uint32_t mode);

// An existing directory is a success. gen_mkdirp also creates the directories that lead to it.
int gen_mkdir(const char* path, uint32_t mode);
int gen_mkdirp(const char* path, uint32_t mode);

// Like gen_mkdirp, but true for success, and for a null or empty path.
bool gen_mkdirs(const char* path, uint32_t mode);

// Removes a file, read-only or not, but no directory. A file that stays keeps its mode.
int gen_removefile(const char* path);

// Removes all that it can from `dir`. A junction or link inside is removed, not entered, and so is `dir` itself when it
// is one and `remove_dir` is set. With `remove_dir` the result is that of removing `dir` itself, else 0.
int gen_removetree(const char* dir, bool remove_dir);
int gen_rmtree(const char* dir);
int gen_cleardir(const char* dir);

// These remove what they can of the files directly in `dir`, and return 0. A file to keep is given by its exact path,
// gen_pathcat(dir, name), or null. A null extension stands for all files.
int gen_removefiles(const char* dir);
int gen_removefilesexcept(const char* dir, const char* keep1, const char* keep2, const char* keep3);
int gen_removefilesbyext(const char* dir, const char* extension);

// Moves the file `from` over `to`, which is replaced only when it is all that stands in the way. `to` survives a failed
// move.
int gen_rename(const char* from, const char* to);

// gen_rename, or else a copy. Once that is complete, a source that cannot be removed is no failure. `to` survives a
// failed move.
int gen_movefile(const char* from, const char* to);

// Moves what it can of the files with `extension`, or of all files for "*", and returns 0.
int gen_movefiles(const char* from_dir, const char* to_dir, const char* extension);

// Replaces `to` in one transaction where the system offers that, else by gen_rename.
int gen_movefile_transacted(const char* from, const char* to);

// Copies byte for byte; a file is never copied onto itself, under any name. A `to` that exists stays as it was until
// every byte has arrived in a new file beside it, which then takes its name, and survives a failed copy; a new one that
// fails half-way is removed. A `to` that another process holds open without letting it be renamed cannot step aside,
// so the copy fails and leaves it.
int gen_copyfile(const char* from, const char* to);

// These also copy the mode, and gen_copyfile_retry replaces even a `to` that cannot be overwritten, such as a read-only
// one.
int gen_copyfile_mode(const char* from, const char* to);
inline constexpr auto& gen_copyfile_keepmode = gen_copyfile_mode;
int gen_copyfile_retry(const char* from, const char* to);

// Cuts or extends a file to `length` bytes. The viewpath is not searched.
int gen_truncate(const char* path, int64_t length);
int gen_ftruncate(int descriptor, int64_t length);
