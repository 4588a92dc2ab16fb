#pragma once

#include <cstdint>
#include <memory>

#include "shared/libcxxutil/containers/ut_byte_buffer.h"
#include "shared/libcxxutil/ut_system/overlapped_transfer.h"
#include "shared/libcxxutil/ut_system/ut_pipe_end.h"
#include "shared/owners/gen_ptr.h"

// One output stream of a child: its pipe, the read that is under way on it, and the text so far.
class OutputCapture {
 public:
  OutputCapture() = default;
  ~OutputCapture() { cancelRead(); }

  // Switching it off drops the text.
  void setCollecting(bool collect);

  // Null unless collecting.
  UTByteBuffer* text() const { return text_.get(); }

  // Takes over the pipe of a new child, or null, and closes the last one.
  void attach(UTPipeEnd* pipe);
  UTPipeEnd* pipe() const { return pipe_.get(); }

  // True from `attach` until the stream ends or stopWatching is called.
  bool watched() const { return watched_; }
  void stopWatching() { watched_ = false; }

  // Starts a read on a watched stream that has none. True when that brought text at once. Otherwise, if the stream is
  // still watched, call finishRead when the event is signalled.
  bool startRead();
  void* event() const { return read_.event(); }
  void finishRead();

  // Ends a pending read, keeping what it has brought.
  void cancelRead();

 private:
  void keep(uint32_t count);
  void markEnded();

  std::unique_ptr<UTByteBuffer> text_;
  std::unique_ptr<UTPipeEnd> pipe_;
  GenBlock<char> chunk_;
  OverlappedTransfer read_;
  bool watched_ = false;
};
