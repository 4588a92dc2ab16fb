// File status and positions, with 64-bit sizes and times. The viewpath is not searched unless stated.
#pragma once

#include <cstdint>
#include <cstdio>

#include "shared/fileio/flags.h"

struct gen_statbuf {
  uint64_t device = 0;
  uint32_t mode = 0;  // The type and permission bits.
  int32_t links = 0;
  int32_t user = 0;
  int32_t group = 0;
  uint64_t special_device = 0;
  int32_t size = 0;  // The low half of size64.
  int32_t reserved[2] = {};
  int64_t access_time = 0;  // Seconds since 1970, like the next two.
  int64_t modification_time = 0;
  int64_t change_time = 0;
  uint64_t inode = 0;
  int64_t size64 = 0;
  uint64_t reserved64 = 0;

  bool isDirectory() const { return (mode & kModeTypeMask) == kModeDirectory; }

  void setSize(int64_t bytes) {
    size = static_cast<int32_t>(bytes);
    size64 = bytes;
  }
};

// Return 0, or -1 with a zeroed record. gen_stat gives the present end of a file that is still being written.
int gen_stat(const char* path, gen_statbuf* status);
int gen_fstat(int descriptor, gen_statbuf* status);

// The size, or -1.
int64_t gen_filesize64(const char* path);

// The same through the viewpath. A file of 2 GiB or more gives -1 with ERANGE.
int32_t gen_filesize(const char* path);

// The position, or -1.
int64_t gen_ftell64(std::FILE* stream);

// Returns 0 or -1.
int gen_fseek64(std::FILE* stream, int64_t offset, int whence);

// Returns the new position, or -1.
int64_t gen_lseek64(int descriptor, int64_t offset, int whence);
