#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "shared/format/format.h"
#include "shared/genout/genout.h"
#include "shared/indgen/memory.h"
#include "shared/orxlog/orxlog.h"
#include "shared/owners/va_list.h"

constinit decltype(gen_message_hook) gen_message_hook = DOMESSAGE;
constinit decltype(gen_assert_message_hook) gen_assert_message_hook = DOMESSAGE;

namespace {

constexpr std::array<const char*, 7> prefixes = {nullptr, "disaster", "fatal", "error", "warning", "info", nullptr};
constexpr auto kFatalWithErrno = static_cast<gen_message_code>(kMessageFatal + kMessageWithErrno);

// The copy of a message that goes to the host's log. What does not fit is dropped.
class LogText {
 public:
  void append(std::string_view piece) {
    length_ += piece.copy(text_.data() + length_, room());
    text_[length_] = '\0';
  }

  void appendFormatted(const char* format, va_list arguments) {
    char* rest = text_.data() + length_;
    const int length = gen_vsnprintf(rest, room() + 1, format, arguments);
    length_ += length < 0 ? std::strlen(rest) : std::min<size_t>(length, room());
  }

  const char* c_str() const { return text_.data(); }

 private:
  size_t room() const { return text_.size() - 1 - length_; }

  std::array<char, 4096> text_{};
  size_t length_ = 0;
};

void write_prefix(const char* prefix, LogText& log) {
  gen_fprintf(stderr, "%s: ", prefix);
  log.append(prefix);
  log.append(": ");
}

}  // namespace

void DOMESSAGE(gen_message_code code, const char* format, va_list arguments) {
  const int error_number = errno;
  const bool with_errno = code > kMessageWithErrno;
  const uint32_t severity = with_errno ? code - kMessageWithErrno : code;
  const char* prefix = severity < prefixes.size() ? prefixes[severity] : nullptr;
  const char* program = gen_getprogname();
  LogText log;

  std::fflush(stdout);
  if (program && *program && severity != kMessageRaw) write_prefix(program, log);
  if (prefix) write_prefix(prefix, log);
  if (format) {
    gen_vfprintf(stderr, format, VaCopy(arguments));
    log.appendFormatted(format, arguments);
  }
  if (with_errno && error_number != 0) {
    const char* reason = std::strerror(error_number);
    gen_fprintf(stderr, ": %s\n", reason);
    log.append(": ");
    log.append(reason);
    errno = 0;
  } else if (format && !std::string_view(format).ends_with('\n')) {
    std::fputc('\n', stderr);
  }
  std::fflush(stderr);
  ORXLog_String(prefix ? prefix : "DOMESSAGE Unknown Code", log.c_str());
}

void gen_report(gen_message_code code, const char* format, ...) {
  VA_ARGUMENTS(arguments, format);
  gen_message_hook(code, format, arguments);
}

void gen_error(const char* format, ...) {
  VA_ARGUMENTS(arguments, format);
  gen_message_hook(kMessageError, format, arguments);
}

void gen_warning(const char* format, ...) {
  VA_ARGUMENTS(arguments, format);
  gen_message_hook(kMessageWarning, format, arguments);
}

void gen_info(const char* format, ...) {
  VA_ARGUMENTS(arguments, format);
  gen_message_hook(kMessageInfo, format, arguments);
}

void gen_message(const char* format, ...) {
  VA_ARGUMENTS(arguments, format);
  gen_message_hook(kMessageRaw, format, arguments);
}

void gen_assert_message(const char* format, ...) {
  VA_ARGUMENTS(arguments, format);
  gen_assert_message_hook(kMessageRaw, format, arguments);
}

void gen_perror(const char* format, ...) {
  VA_ARGUMENTS(arguments, format);
  gen_message_hook(kFatalWithErrno, format, arguments);
}

void gen_fatal(int status, const char* format, ...) {
  VA_ARGUMENTS(arguments, format);
  gen_message_hook(status != 0 ? kMessageFatal : kMessagePlain, format, arguments);
  gen_exit_hook(status);
}

void PERROR_EXIT(int status, const char* format, ...) {
  VA_ARGUMENTS(arguments, format);
  gen_set_crash_context("PERROR_EXIT", 0);
  gen_message_hook(kFatalWithErrno, format, arguments);
  gen_exit_hook(status);
}
