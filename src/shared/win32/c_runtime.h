// The file and environment calls of the Windows C run-time, in their 64-bit forms, behind portable declarations.
//
// Results and errno are the run-time's: 0 or a count for success, -1 or null for failure. No path may be null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct gen_statbuf;

// `flags` are those of shared/fileio/flags.h.
int crt_open(const char* path, int flags, uint32_t permissions);
int crt_close(int descriptor);
int crt_read(int descriptor, void* buffer, uint32_t count);
int crt_write(int descriptor, const void* data, uint32_t count);
int64_t crt_lseek(int descriptor, int64_t offset, int whence);
int crt_chsize(int descriptor, int64_t length);
void crt_set_binary(int descriptor);

std::FILE* crt_fopen(const char* path, const char* mode);
std::FILE* crt_freopen(const char* path, const char* mode, std::FILE* stream);
std::FILE* crt_fdopen(int descriptor, const char* mode);
int64_t crt_ftell(std::FILE* stream);
int crt_fseek(std::FILE* stream, int64_t offset, int whence);
void crt_set_inheritable(std::FILE* stream, bool inherit);

// These leave the record alone when they fail.
int crt_stat(const char* path, gen_statbuf* status);
int crt_fstat(int descriptor, gen_statbuf* status);

int crt_access(const char* path, int mode);
int crt_chmod(const char* path, uint32_t mode);
int crt_utime(const char* path, int64_t accessed, int64_t modified);
int crt_unlink(const char* path);
int crt_mkdir(const char* path);
int crt_rmdir(const char* path);
int crt_chdir(const char* path);
char* crt_getcwd(char* buffer, size_t size);
char* crt_mktemp(char* name_template);

// Never replaces `to`: that gives EEXIST.
int crt_rename(const char* from, const char* to);

// Copies both texts. An empty value removes the variable.
int crt_putenv(const char* name, const char* value);
