// Linked into every fuzzer. Fuzzed input draws a message on nearly every step, which would fill the log and slow the
// run. Messages are still formatted, since the input chooses much of their text; only those that end the process are
// shown.
#include <array>
#include <cstdarg>
#include <cstdint>

#include "shared/format/format.h"
#include "shared/genout/genout.h"

namespace {

void format_and_drop(gen_message_code code, const char* format, va_list arguments) {
  const uint32_t severity = code >= kMessageWithErrno ? code - kMessageWithErrno : code;
  if (severity == kMessageDisaster || severity == kMessageFatal) return DOMESSAGE(code, format, arguments);
  std::array<char, 4096> text{};
  gen_vsnprintf(text.data(), text.size(), format, arguments);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gen_message_hook = format_and_drop;
  return 0;
}
