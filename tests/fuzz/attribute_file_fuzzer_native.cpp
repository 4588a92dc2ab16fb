// Attribute files as people might write them by mistake, read through the preprocessor. Every file comes from the
// input through the hooks: the first part is the file that is read, the rest what any include of it finds. No real
// file is opened, and no command runs.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "shared/libcxxutil/attributes/attribute_database.h"

namespace {

constexpr int kMaxIncludeDepth = 3;
constexpr size_t kMaxMainFile = 1 << 16;

struct Files {
  std::string main;
  std::string included;
};

std::FILE* open_from_input(void* user, const char* path, const char* mode) {
  const Files& files = *static_cast<const Files*>(user);
  if (mode[0] == 'w') return std::fopen("/dev/null", "w");
  const std::string& text = std::string(path) == "input.odb" ? files.main : files.included;
  // fmemopen refuses an empty buffer.
  return text.empty() ? std::fopen("/dev/null", "r") : fmemopen(const_cast<char*>(text.data()), text.size(), "r");
}

bool near_includes_only(void*, const char*, const char*, int depth) { return depth <= kMaxIncludeDepth; }

const char* fixed_value(void*, const char* name) { return name[0] == 'V' ? "1.0x" : nullptr; }
bool defines_v(void*, const char* name) { return name[0] == 'V'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  const uint8_t modes = data.ConsumeIntegral<uint8_t>();
  Files files;
  files.main = data.ConsumeRandomLengthString(kMaxMainFile);
  files.included = data.ConsumeRemainingBytesAsString();

  ut_simple_preprocessor_hooks hooks;
  ut_hooks_set(&hooks, &files, nullptr, defines_v, fixed_value, nullptr, near_includes_only, open_from_input, nullptr);

  AttributeDatabase database("fuzz", &hooks, false);
  database.setFlatMode(modes & 1);
  database.setSizeSuffixes(modes & 2);
  database.setIntLists(modes & 4);
  database.setImportMacros(modes & 8);
  database.keepGoing = modes & 16;
  database.read("input.odb");
  if (modes & 32) database.read("input.odb");
  database.write("output.odb");
  return 0;
}
