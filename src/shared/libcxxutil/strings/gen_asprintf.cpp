#include "shared/libcxxutil/strings/gen_asprintf.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "shared/genout/genout.h"
#include "shared/owners/gen_ptr.h"
#include "shared/owners/va_list.h"

namespace {

// Most texts fit into the first part, so that the result is the only allocation.
struct Sink {
  std::array<char, 1024> start{};
  size_t start_length = 0;
  std::string rest;
};

void gen_asprintf_write(Sink& sink, std::string_view bytes) {
  const size_t taken = bytes.copy(sink.start.data() + sink.start_length, sink.start.size() - sink.start_length);
  sink.start_length += taken;
  if (taken < bytes.size()) sink.rest += bytes.substr(taken);
}

int gen_asprintf_putc(int byte, void* sink) {
  const auto character = static_cast<char>(byte);
  gen_asprintf_write(*static_cast<Sink*>(sink), {&character, 1});
  return byte;
}

}  // namespace

char* gen_asprintf(const char* format, ...) {
  VA_ARGUMENTS(arguments, format);
  return gen_vasprintf(format, arguments);
}

char* gen_vasprintf(const char* format, va_list arguments) {
  Sink sink;
  if (!gen_guarded_vformat(&sink, "gen_asprintf", gen_asprintf_putc, format, arguments)) return nullptr;

  GenString text = make_gen_block<char>(sink.start_length + sink.rest.size() + 1);
  std::ranges::copy(sink.rest, std::copy_n(sink.start.data(), sink.start_length, text.get()));
  return text.release();
}

bool gen_guarded_vformat(void* sink, const char* name, gen_fmt_putc output, const char* format, va_list arguments) {
  if (!format || !sink) {
    gen_error(format ? "[%s]: buf was NULL (illegal)." : "[%s]: Format was NULL (illegal).", name);
    return false;
  }
  gen_vformat(sink, output, format, arguments);
  return true;
}
