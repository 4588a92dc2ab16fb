// Stream functions that report their own failures. `name`, for the message, and `description` may be null.
#pragma once

#include <cstdint>
#include <cstdio>

// gen_fopen, positioned at the end for appending. A failure, or a directory, is fatal with status 1.
std::FILE* gen_safe_fopen(const char* path, const char* description, const char* mode);

// Return the number of items read. Reading none, even at the end of the file, is reported; so is a null buffer, which
// gives -1.
int32_t gen_safe_fread(const char* name, void* buffer, uint32_t size, uint32_t count, std::FILE* stream);
int64_t gen_safe_fread64(const char* name, void* buffer, uint64_t size, uint64_t count, std::FILE* stream);

// Reads `size` bytes into `buffer`, or when that is null into a new block that the caller frees. Returns the buffer,
// also after reporting a short read.
void* gen_safe_freadblock(const char* name, std::FILE* stream, void* buffer, uint64_t size);

// Return the number of items written. Fewer than `count` is reported.
int32_t gen_safe_fwrite(const char* name, const void* data, uint32_t size, uint32_t count, std::FILE* stream);
int64_t gen_safe_fwrite64(const char* name, const void* data, uint64_t size, uint64_t count, std::FILE* stream);

// Returns 0, or -1 after reporting a null stream or a failed close.
int gen_safe_fclose(const char* name, const char* description, std::FILE* stream);

// A failure is fatal with status 1.
void gen_safe_fseek(const char* name, std::FILE* stream, int32_t offset, int whence);
void gen_safe_fseek64(const char* name, std::FILE* stream, int64_t offset, int whence);
