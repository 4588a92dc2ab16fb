#include <algorithm>
#include <cstdlib>

#include "shared/format/format.h"
#include "shared/genout/genout.h"
#include "shared/indgen/memory.h"
#include "shared/owners/va_list.h"

constinit decltype(gen_vprintf_hook) gen_vprintf_hook = gen_default_vprintf;

namespace {

struct StreamSink {
  static int put(int byte, void* self) {
    auto& sink = *static_cast<StreamSink*>(self);
    if (std::fputc(static_cast<unsigned char>(byte), sink.stream) != EOF) ++sink.accepted;
    return 0;
  }

  std::FILE* stream = nullptr;
  int accepted = 0;
};

}  // namespace

int gen_vfprintf(std::FILE* stream, const char* format, va_list arguments) {
  if (!stream || !format) return -1;
  StreamSink sink{stream};
  gen_vformat(&sink, StreamSink::put, format, arguments);
  return sink.accepted;
}

int gen_fprintf(std::FILE* stream, const char* format, ...) {
  VA_ARGUMENTS(arguments, format);
  return gen_vfprintf(stream, format, arguments);
}

int gen_default_vprintf(const char* format, va_list arguments) {
  gen_vfprintf(stderr, format, arguments);
  return std::fflush(stderr);
}

int gen_printf(const char* format, ...) {
  VA_ARGUMENTS(arguments, format);
  return gen_vprintf_hook(format, arguments);
}

char* gen_vstrprintf(const char* format, va_list arguments) {
  const size_t size = static_cast<size_t>(std::max(gen_vformat(nullptr, nullptr, format, VaCopy(arguments)), 0)) + 1;
  char* text = static_cast<char*>(std::malloc(size));
  if (!text) {
    gen_out_of_memory(size);
    return nullptr;
  }
  gen_vsnprintf(text, size, format, arguments);
  return text;
}

char* gen_strprintf(const char* format, ...) {
  VA_ARGUMENTS(arguments, format);
  return gen_vstrprintf(format, arguments);
}

char* gen_str64(char* buffer, uint64_t value, char letter) {
  constexpr size_t kLongest = sizeof("-9223372036854775808");
  if (!buffer) {
    gen_fatal(1, "gen_str64(): Buffer to fill is NULL");
  } else if (letter != 'x' && letter != 'd') {
    gen_fatal(1, "gen_str64(): Unrecognized format character");
  } else {
    gen_snprintf(buffer, kLongest, letter == 'x' ? "%llx" : "%lld", value);
  }
  return buffer;
}
