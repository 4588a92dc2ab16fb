#include "shared/libcxxutil/ut_system/output_capture.h"

#include <optional>

namespace {

constexpr size_t kChunkSize = 8192;

}  // namespace

void OutputCapture::setCollecting(bool collect) {
  if (!collect) {
    text_.reset();
  } else if (!text_) {
    text_ = std::make_unique<UTByteBuffer>();
  }
}

void OutputCapture::attach(UTPipeEnd* pipe) {
  cancelRead();
  pipe_.reset(pipe);
  watched_ = pipe != nullptr;
}

bool OutputCapture::startRead() {
  if (!watched_ || read_.pending()) return false;
  if (!chunk_) chunk_ = make_gen_block<char>(kChunkSize);
  const OverlappedTransfer::Start start = read_.startRead(pipe_->getHandle(), {chunk_.get(), kChunkSize});
  if (start == OverlappedTransfer::Start::kFailed) markEnded();
  if (start != OverlappedTransfer::Start::kComplete) return false;
  finishRead();
  return true;
}

void OutputCapture::finishRead() {
  if (const std::optional<uint32_t> count = read_.finish()) {
    keep(*count);
  } else {
    markEnded();
  }
}

void OutputCapture::cancelRead() {
  if (!read_.pending()) return;
  if (const std::optional<uint32_t> count = read_.cancel()) keep(*count);
}

void OutputCapture::keep(uint32_t count) {
  if (text_ && count > 0) text_->appendText(chunk_.get(), static_cast<int32_t>(count));
}

void OutputCapture::markEnded() {
  watched_ = false;
  pipe_->markClosed();
}
