#include "shared/fileio/descriptor.h"

#include <array>
#include <cerrno>
#include <limits>

#include "shared/genout/genout.h"
#include "shared/owners/scope_exit.h"
#include "shared/win32/c_runtime.h"

namespace {

uint32_t narrow_count(uint64_t count, const char* complaint) {
  if (count > std::numeric_limits<uint32_t>::max()) gen_error(complaint);
  return static_cast<uint32_t>(count);
}

}  // namespace

Descriptor::~Descriptor() {
  ScopedValue keep_errno(errno);
  if (*this) crt_close(descriptor_);
}

bool Descriptor::finishWriting() { return *this && crt_close(release()) == 0; }

int gen_read(int descriptor, void* buffer, uint64_t count) {
  return crt_read(descriptor, buffer, narrow_count(count, "gen_read(): count exceeds unsigned 32-bit range"));
}

int gen_write(int descriptor, const void* data, uint64_t count) {
  return crt_write(descriptor, data, narrow_count(count, "gen_write(): count exceeds unsigned 32-bit range"));
}

bool copy_to_end(Descriptor source, Descriptor target) {
  std::array<char, kFileBlockSize> block{};
  for (;;) {
    const int count = gen_read(source.get(), block.data(), block.size());
    if (count <= 0) return count == 0 && target.finishWriting();
    const int written = gen_write(target.get(), block.data(), count);
    if (written == count) continue;
    // A write that is cut short is no error to the run-time, so errno would be stale.
    if (written >= 0) errno = ENOSPC;
    return false;
  }
}
