#include "shared/indgen/memory.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "shared/genout/genout.h"
#include "shared/win32/system.h"

constinit decltype(gen_calloc_hook) gen_calloc_hook = gen_default_calloc;
constinit decltype(gen_realloc_hook) gen_realloc_hook = gen_default_realloc;
constinit decltype(gen_free_hook) gen_free_hook = gen_default_free;

namespace {

constexpr int kAllocationFailureStatus = 3;

// True when count * size is at most `limit`; anything more is fatal.
bool check_product(size_t count, size_t size, uint64_t limit) {
  if (size == 0 || count <= limit / size) return true;
  gen_fatal(kAllocationFailureStatus, "Attempt to allocate %#zx * %#zx bytes\n", count, size);
  return false;
}

void write_unbuffered(std::string_view text) {
  while (write_error_descriptor(text) < 0 && errno == EINTR) continue;
}

class ScratchRing {
 public:
  void* next(int slot_count, size_t size) {
    growTo(std::max(slot_count, 1));
    last_ = (last_ + 1) % count_;
    Slot& slot = slots_[last_];
    if (slot.capacity < size) slot = {size, gen_reallocarray(slot.block, 1, size)};
    return slot.block;
  }

 private:
  struct Slot {
    size_t capacity = 0;
    void* block = nullptr;
  };

  void growTo(int count) {
    if (count <= count_) return;
    slots_ = static_cast<Slot*>(gen_reallocarray(slots_, count, sizeof(Slot)));
    std::fill(slots_ + count_, slots_ + count, Slot{});
    count_ = count;
  }

  Slot* slots_ = nullptr;
  int count_ = 0;
  int last_ = -1;
};

constinit ScratchRing scratch_ring;

}  // namespace

void* gen_default_calloc(size_t count, size_t size) {
  if (count == 0 || !check_product(count, size, std::numeric_limits<uint64_t>::max())) return nullptr;
  void* block = std::calloc(count, size);
  if (!block) gen_out_of_memory(count * size);
  return block;
}

void* gen_default_realloc(void* block, int64_t size) {
  if (size <= 0) {
    gen_free_hook(block);
    return nullptr;
  }
  if (!block) return gen_calloc_hook(1, size);
  void* resized = std::realloc(block, size);
  if (!resized) gen_out_of_memory(size);
  return resized;
}

void gen_default_free(void* block) { std::free(block); }

void gen_out_of_memory(size_t size) {
  std::array<char, 16> digits{};
  for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit, size /= 16)
    *digit = "0123456789ABCDEF"[size % 16];

  if (const char* program = gen_getprogname()) {
    write_unbuffered(program);
    write_unbuffered(": ");
  }
  write_unbuffered("fatal: Out of memory (0x");
  write_unbuffered({digits.data(), digits.size()});
  write_unbuffered(" bytes requested)\n");
  gen_set_crash_context("OUT_OF_MEM", 0);
  gen_exit_hook(kAllocationFailureStatus);
}

void* gen_reallocarray(void* block, size_t count, size_t size) {
  if (!check_product(count, size, std::numeric_limits<int64_t>::max())) return nullptr;
  return gen_realloc_hook(block, static_cast<int64_t>(count * size));
}

void* gen_memdup(const void* block, size_t size) {
  return block ? std::memcpy(gen_calloc_hook(1, size), block, size) : nullptr;
}

void* gen_scratchbuf(int slots, size_t size) { return size == 0 ? nullptr : scratch_ring.next(slots, size); }

void* gen_scratchbuf_zeroed(int slots, size_t size) {
  void* buffer = gen_scratchbuf(slots, size);
  return buffer ? std::memset(buffer, 0, size) : nullptr;
}

char* gen_scratchstr(int slots, const char* text) {
  if (!text) return nullptr;
  const size_t size = std::strlen(text) + 1;
  // The text may be the very buffer that the ring hands out again.
  return static_cast<char*>(std::memmove(scratch_ring.next(slots, size), text, size));
}

int gen_set_crash_context(const char* /*tag*/, int64_t /*value*/) { return 0; }
