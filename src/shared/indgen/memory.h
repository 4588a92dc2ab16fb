// The allocator hooks, through which all of the library's memory comes and goes, and the functions built on them.
//
// A request for more than 0 elements never gives null: an exhausted heap or an overflowing size is reported and ends
// the process with status 3. Prefer the owner types of shared/owners/gen_ptr.h to calling the hooks by hand.
#pragma once

#include <cstddef>
#include <cstdint>

// Returns count * size zero-filled bytes; null for a count of 0.
extern void* (*gen_calloc_hook)(size_t count, size_t size);

// Resizes a block, keeping its contents. A size of 0 or less frees it and gives null; a null block allocates.
extern void* (*gen_realloc_hook)(void* block, int64_t size);

// Releases a block. Null is ignored.
extern void (*gen_free_hook)(void* block);

// The hooks' initial values. The library never replaces them; an embedding program may.
void* gen_default_calloc(size_t count, size_t size);
void* gen_default_realloc(void* block, int64_t size);
void gen_default_free(void* block);

// Reports a failed request for `size` bytes, without allocating, and takes the exit hook with status 3.
void gen_out_of_memory(size_t size);

// gen_realloc_hook for count * size bytes. A product above 2^63 - 1 is fatal.
void* gen_reallocarray(void* block, size_t count, size_t size);

// Releases *block and sets it to null. A null address is ignored.
template <typename T>
void gen_free_and_null(T** block) {
  if (!block) return;
  gen_free_hook(*block);
  *block = nullptr;
}

// Returns a new block with a copy of `size` bytes, which the caller frees. Only a null block gives null.
void* gen_memdup(const void* block, size_t size);

// Returns the next buffer of a process-wide ring of at least `slots` buffers, grown to `size` bytes; null for size 0.
// The ring owns the buffer and hands it out again when it comes round.
void* gen_scratchbuf(int slots, size_t size);
void* gen_scratchbuf_zeroed(int slots, size_t size);

// Copies `text` into the next scratch buffer. Null gives null.
char* gen_scratchstr(int slots, const char* text);

// Extension point for a crash reporter: names the fatal path that is running. Does nothing and returns 0.
int gen_set_crash_context(const char* tag, int64_t value);
