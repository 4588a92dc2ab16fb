// Opening files. A failure or a null argument gives -1 or null, and an interrupted call is repeated.
#pragma once

#include <cstdint>
#include <cstdio>

#include "shared/fileio/flags.h"

// Through the viewpath. A created file is empty and open for reading and writing.
int gen_creat(const char* path, uint32_t permissions);
int gen_open(const char* path, int flags, uint32_t permissions);
std::FILE* gen_fopen(const char* path, const char* mode);
std::FILE* gen_freopen(const char* path, const char* mode, std::FILE* stream);

// The same at exactly that path.
int gen_rawcreat(const char* path, uint32_t permissions);
int gen_rawopen(const char* path, int flags, uint32_t permissions);
std::FILE* gen_rawfopen(const char* path, const char* mode);
std::FILE* gen_rawfreopen(const char* path, const char* mode, std::FILE* stream);

// Decides whether child processes inherit the stream's handle. Those of the two fopen forms start out private. A null
// stream is ignored.
void gen_setinheritable(std::FILE* stream, bool inherit);
