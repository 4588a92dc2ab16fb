#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "shared/owners/handle.h"

// One read or write at a time on a pipe that allows overlapped transfers. While it is pending the system uses both this
// object and the bytes: finish or cancel it before either goes away.
class OverlappedTransfer {
 public:
  enum class Start { kComplete, kPending, kFailed };

  OverlappedTransfer() = default;
  OverlappedTransfer(const OverlappedTransfer&) = delete;
  OverlappedTransfer& operator=(const OverlappedTransfer&) = delete;

  // Unless they fail, `finish` or `cancel` must follow.
  Start startRead(void* pipe, std::span<char> buffer);
  Start startWrite(void* pipe, std::span<const char> bytes);

  bool pending() const { return pipe_ != nullptr; }

  // Signalled once `finish` would not block.
  void* event() const { return event_.get(); }

  // Waits for the end and returns the number of bytes moved, or nothing for a failure.
  std::optional<uint32_t> finish();

  // The same, but gives up a transfer that has not ended yet.
  std::optional<uint32_t> cancel();

 private:
  template <typename Operation>
  Start start(void* pipe, Operation operation);

  void* pipe_ = nullptr;
  Handle event_;
  alignas(void*) std::byte record_[32] = {};  // An OVERLAPPED.
};
