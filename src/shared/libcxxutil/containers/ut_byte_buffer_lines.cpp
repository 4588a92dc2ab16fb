// Lines and line ends, for the captured output of child processes.
#include "shared/indgen/concat.h"
#include "shared/libcxxutil/containers/ut_byte_buffer.h"

// Cuts lines out of the unread data and converts line ends in place. getLine consumes the
// terminator but leaves it out of the result; a CR before it stays in. cr_pending_ carries a
// trailing CR from one crlfToLf call to the next, so text can be converted piece by piece.
char* UTByteBuffer::getLine(bool accept_unterminated) {
  using namespace std::string_view_literals;
  const std::string_view rest = unread();
  const size_t terminator = rest.find_first_of("\n\0"sv);
  if (terminator == std::string_view::npos && (!accept_unterminated || rest.empty())) return nullptr;

  const std::string_view line = rest.substr(0, terminator);
  // The terminator counts as one more byte; the minimum drops it when the line is the unterminated
  // rest.
  read_ += static_cast<int32_t>(std::min(line.size() + 1, rest.size()));
  return new_library_string(line);
}

int32_t UTByteBuffer::crlfToLf(int32_t offset) {
  offset = std::clamp(offset, 0, end_);
  // At offset 0 the CR that the last call left has gone, with the rest of the data.
  bool after_cr = cr_pending_ && offset > 0;
  int32_t written = offset;
  for (int32_t i = offset; i < end_; ++i) {
    const char byte = storage_[i];
    // Steps back over the CR so that the LF replaces it, even when that CR lies just before
    // `offset`.
    if (after_cr && byte == '\n') --written;
    storage_[written++] = byte;
    after_cr = byte == '\r';
  }
  cr_pending_ = after_cr;
  return end_ = written;
}

int32_t UTByteBuffer::lfToCrlf(int32_t offset) {
  offset = std::clamp(offset, 0, end_);
  const int64_t line_feeds = std::count(data() + offset, data() + end_, '\n');
  ensureRoom(line_feeds);

  int32_t source = end_;
  end_ += static_cast<int32_t>(line_feeds);
  // Works backwards so that no byte is overwritten before it is read: "a\nb\n" grows from 4 to 6
  // bytes. Once both positions meet, no LF is left and the rest is already in place.
  for (int32_t target = end_; target > source;) {
    const char byte = storage_[--source];
    storage_[--target] = byte;
    if (byte == '\n') storage_[--target] = '\r';
  }
  return end_;
}

int32_t UTByteBuffer::appendText(const void* bytes, int32_t count) {
  const int32_t start = end_;
  putArray(bytes, count, 1);
  return crlfToLf(start);
}
