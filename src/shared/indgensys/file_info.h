// Questions about files by name, and their permission bits and times. Failures leave errno as the system set it.
#pragma once

#include <cstdint>
#include <string>

// A directory's path as the system's calls want it: a drive or share root ends in a separator, and no other path does.
std::string system_directory_name(const char* path);

// 1 for a directory, 0 for anything else or nothing, -1 for a null or empty path: compare the result with 1.
int gen_isdir(const char* path);
int gen_isdirin(const char* dir, const char* name);
inline constexpr auto& gen_testdir = gen_isdir;

// 1 for a file, 0 for a directory, -1 for nothing. ".exe" is assumed where there is no extension.
int gen_exeexists(const char* path);

// Looks through the viewpath. Keeps errno.
bool gen_exists(const char* path);

// No path counts as a link on this platform, so these give false and -1.
bool gen_islink(const char* path);
int gen_readlink(const char* path, char* buffer, int size);

// 1 when `path` was modified after `other` (or that is missing) or after `time`, else 0; -1 when it is missing itself.
int gen_isnewer(const char* path, const char* other);
int gen_isnewerthan(const char* path, int64_t time);

// The file's mode, 0 when it is missing. A *mode of 0 receives it too, or 0664 for a missing file. `mode` may be null.
uint32_t gen_getfilemode(const char* path, uint32_t* mode);

// These give the file `mode`, or for 0 its own mode, with one change, and return its previous mode, 0 when it is
// missing. Only the owner's write bit has an effect on Windows.
uint32_t gen_makeunreadable(const char* path, uint32_t mode);
uint32_t gen_makereadonly(const char* path, uint32_t mode);
uint32_t gen_makereadable(const char* path, uint32_t mode);
uint32_t gen_makewritable(const char* path, uint32_t mode);
uint32_t gen_makegroupwritable(const char* path, uint32_t mode);
uint32_t gen_makeownerwritable(const char* path, uint32_t mode);
uint32_t gen_makeexecutable(const char* path);

// Undoes one of those, given its result. Keeps errno.
void restore_file_mode(const char* path, uint32_t previous);

// Gives `to` the mode of `from` and returns it; 0, and no change, when `from` is missing.
uint32_t gen_copyfilemode(const char* to, const char* from);

// Sets both times, or with `now` the present. Returns 0 or -1.
int gen_setfiletimes(const char* path, int64_t accessed, int64_t modified, bool now);

// Gives `to` the times of `from`. Returns 0 or -1, and keeps errno.
int gen_copyfiletimes(const char* from, const char* to);

// Creates an empty file, or sets the times of an existing one, read-only or not, to the present. Returns 0 or -1.
int gen_touch(const char* path);
