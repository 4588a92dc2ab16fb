#include <windows.h>
#include <io.h>

#include "shared/fileio/descriptor.h"
#include "shared/fileio/mapping.h"
#include "shared/fileio/open.h"
#include "shared/owners/gen_ptr.h"
#include "shared/owners/handle.h"

namespace {

uint32_t allocation_granularity() {
  static constinit uint32_t granularity = 0;
  if (granularity == 0) {
    SYSTEM_INFO system = {};
    GetSystemInfo(&system);
    granularity = system.dwAllocationGranularity;
  }
  return granularity;
}

DWORD high_half(uint64_t value) { return static_cast<DWORD>(value >> 32); }
DWORD low_half(uint64_t value) { return static_cast<DWORD>(value); }

DWORD view_access(bool read_only, bool copy_on_write) {
  // The system honours FILE_MAP_COPY only when it stands alone.
  if (copy_on_write) return FILE_MAP_COPY;
  return read_only ? FILE_MAP_READ : FILE_MAP_READ | FILE_MAP_WRITE;
}

}  // namespace

void* gen_mapfd(void* file, uint64_t length, uint64_t offset, bool read_only, bool copy_on_write, gen_mapview** view) {
  *view = nullptr;
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  const uint64_t end = offset + length;
  const Handle mapping(CreateFileMappingA(file, nullptr, read_only ? PAGE_READONLY : PAGE_READWRITE, high_half(end),
                                          low_half(end), nullptr));
  if (!mapping) return nullptr;

  const uint64_t lead = offset % allocation_granularity();
  const uint64_t start = offset - lead;
  void* base = MapViewOfFile(mapping.get(), view_access(read_only, copy_on_write), high_half(start), low_half(start),
                             lead + length);
  if (!base) return nullptr;
  *view = make_gen_block<gen_mapview>(1).release();
  **view = {lead + length, base};
  return static_cast<char*>(base) + lead;
}

void* gen_mapfile(const char* path, uint64_t length, uint64_t offset, bool read_only, bool copy_on_write,
                  gen_mapview** view) {
  *view = nullptr;
  // Opened for writing in text mode, a file would lose a final Ctrl-Z.
  const Descriptor file(gen_open(path, (read_only ? kOpenReadOnly : kOpenReadWrite) | kOpenBinary, 0));
  if (!file) return nullptr;
  return gen_mapfd(reinterpret_cast<HANDLE>(_get_osfhandle(file.get())), length, offset, read_only, copy_on_write,
                   view);
}

int gen_unmapfile(gen_mapview* view) {
  const GenPtr<gen_mapview> record(view);
  return record && UnmapViewOfFile(record->base) ? 0 : -1;
}
