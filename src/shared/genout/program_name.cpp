#include <cstring>
#include <utility>

#include "shared/genout/genout.h"
#include "shared/indgen/memory.h"

namespace {

constinit char* program_name = nullptr;
constinit char* program_path = nullptr;

// Copies before it releases: `text` may point into the old value.
const char* replace(char*& stored, const char* text) {
  char* copy = text ? static_cast<char*>(gen_memdup(text, std::strlen(text) + 1)) : nullptr;
  gen_free_hook(std::exchange(stored, copy));
  return copy;
}

}  // namespace

const char* gen_getprogname() { return program_name; }
const char* gen_setprogname(const char* name) { return replace(program_name, name); }

const char* gen_getprogpath() { return program_path; }
const char* gen_setprogpath(const char* path) { return replace(program_path, path); }
