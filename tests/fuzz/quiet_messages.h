// Fuzzed input draws a message on nearly every step, which would fill the log and slow the run. Messages are still
// formatted, since the input chooses much of their text; only those that end the process are shown.
#pragma once

#include <array>
#include <cstdarg>
#include <cstdint>

#include "shared/format/format.h"
#include "shared/genout/genout.h"

inline void format_and_drop(gen_message_code code, const char* format, va_list arguments) {
  const uint32_t severity = code >= kMessageWithErrno ? code - kMessageWithErrno : code;
  if (severity == kMessageDisaster || severity == kMessageFatal) return DOMESSAGE(code, format, arguments);
  std::array<char, 4096> text{};
  gen_vsnprintf(text.data(), text.size(), format, arguments);
}

inline void quiet_messages() { gen_message_hook = format_and_drop; }
