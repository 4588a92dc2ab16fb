// Regions of files mapped into memory.
#pragma once

#include <cstdint>

// A view starts at a multiple of the system's allocation granularity, at or before the offset that was asked for.
struct gen_mapview {
  uint64_t length = 0;
  void* base = nullptr;
};

// Map `length` bytes from `offset` and return the address of the first, or null. *view receives the record for
// gen_unmapfile, or null. A file that is too short is extended, or with `read_only` refused. With `copy_on_write` the
// view can always be written to, and what is written never reaches the file. gen_mapfd takes a Win32 file handle;
// gen_mapfile opens the path through the viewpath.
void* gen_mapfd(void* file, uint64_t length, uint64_t offset, bool read_only, bool copy_on_write, gen_mapview** view);
void* gen_mapfile(const char* path, uint64_t length, uint64_t offset, bool read_only, bool copy_on_write,
                  gen_mapview** view);

// Unmaps the view and frees its record. Returns 0, or -1 for null or when the system refuses.
int gen_unmapfile(gen_mapview* view);
