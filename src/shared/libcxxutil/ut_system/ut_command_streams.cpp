// Writing to a command and reading what it wrote.
#include <cstring>

#include "shared/genout/genout.h"
#include "shared/indgen/concat.h"
#include "shared/libcxxutil/ut_clock.h"
#include "shared/libcxxutil/ut_system/ut_command.h"

namespace {

const char* whole_text(const UTByteBuffer& text, int* length) {
  if (length) *length = text.length();
  return text.data();
}

char* copy_whole_text(const UTByteBuffer& text, int* length) {
  const char* bytes = whole_text(text, length);
  return bytes ? new_library_string({bytes, static_cast<size_t>(text.length())}) : nullptr;
}

}  // namespace

bool UTCommand::writeStdin(const char* text) { return writeStdin(text, static_cast<int>(std::strlen(text))); }

bool UTCommand::writeStdin(const char* bytes, int count) {
  if (!stdin_pipe_ || count < 0) return false;
  UTByteBuffer text(bytes, count);
  text.lfToCrlf(0);

  std::span<const char> rest = text.unread();
  while (!rest.empty() && stdin_pipe_->isOpen()) {
    if (const std::optional<uint32_t> written = writeServicing(rest)) {
      rest = rest.subspan(*written);
    } else {
      stdin_pipe_->markClosed();
    }
  }
  return rest.empty();
}

// A plain write would deadlock with a child that reads no more until its output has been taken.
std::optional<uint32_t> UTCommand::writeServicing(std::span<const char> bytes) {
  const OverlappedTransfer::Start start = stdin_write_.startWrite(stdin_pipe_->getHandle(), bytes);
  if (start == OverlappedTransfer::Start::kFailed) return std::nullopt;
  stdin_watched_ = start == OverlappedTransfer::Start::kPending && _is_executing;
  while (stdin_watched_) servicePass(kLongestPassMs);
  // This merely fetches the result, unless the command ended first.
  return stdin_write_.cancel();
}

UTByteBuffer& UTCommand::captured(bool from_stdout) const {
  UTByteBuffer* text = (from_stdout ? stdout_ : stderr_).text();
  ASSERT(text != nullptr, from_stdout ? "_collect_stdout" : "_collect_stderr");
  return *text;
}

char* UTCommand::readLine(int32_t timeout_ms, bool from_stdout) {
  UTByteBuffer& text = captured(from_stdout);
  const int32_t start = ut_tick_ms();
  int32_t left = timeout_ms;
  char* line = text.getLine(false);
  while (!line && service(left)) {
    if (timeout_ms >= 0) {
      left = timeout_ms - ut_ms_since(start);
      if (left <= 0) break;
    }
    line = text.getLine(false);
  }
  return line ? line : text.getLine(false);
}

char* UTCommand::readRest(int32_t timeout_ms, bool from_stdout) {
  UTByteBuffer& text = captured(from_stdout);
  if (char* line = text.getLine(false)) return line;
  service(timeout_ms);
  service(0);
  return text.getLine(true);
}

const char* UTCommand::getStdout(int* length) const { return whole_text(captured(true), length); }

const char* UTCommand::getStderr(int* length) const { return whole_text(captured(false), length); }

char* UTCommand::copyStdout(int* length) const { return copy_whole_text(captured(true), length); }

char* UTCommand::copyStderr(int* length) const { return copy_whole_text(captured(false), length); }

void UTCommand::clearOutput() {
  for (UTByteBuffer* text : {stdout_.text(), stderr_.text()})
    if (text) text->clear();
}
