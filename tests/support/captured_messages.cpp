/*
 * Gathers messages and printed text in one string through the two output hooks. The hooks are
 * plain functions, so they find their object through current_, which is set before them and, as
 * members are destroyed in reverse, outlasts them.
 */
#include "tests/support/captured_messages.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "shared/format/format.h"

CapturedMessages::CapturedMessages()
    : as_current_(current_, this),
      message_hook_(gen_message_hook, onMessage),
      vprintf_hook_(gen_vprintf_hook, onPrint) {}

std::string CapturedMessages::take() { return std::exchange(text_, {}); }

void CapturedMessages::onMessage(gen_message_code code, const char* format, va_list arguments) {
  constexpr std::array kPrefixes = {"", "disaster: ", "fatal: ", "error: ", "warning: ", "info: ", ""};
  // errno is fetched before formatting could change it. With ENOENT, "x\n" becomes "x\n: No such
  // file or directory\n".
  const int error_number = code > kMessageWithErrno ? std::exchange(errno, 0) : 0;
  std::string& text = current_->text_;

  text += kPrefixes.at(code % kMessageWithErrno);
  onPrint(format, arguments);
  if (error_number != 0) text.append(": ").append(std::strerror(error_number));
  if (error_number != 0 || !std::string_view(format).ends_with('\n')) text += '\n';
}

int CapturedMessages::onPrint(const char* format, va_list arguments) {
  const auto append = [](int byte, void* text) {
    static_cast<std::string*>(text)->push_back(static_cast<char>(byte));
    return 0;
  };
  gen_vformat(&current_->text_, append, format, arguments);
  return 0;
}
