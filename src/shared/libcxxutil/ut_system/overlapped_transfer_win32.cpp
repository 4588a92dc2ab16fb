#include <windows.h>

#include <new>
#include <utility>

#include "shared/libcxxutil/ut_system/overlapped_transfer.h"

namespace {

OVERLAPPED* as_overlapped(std::byte* record) { return std::launder(reinterpret_cast<OVERLAPPED*>(record)); }

}  // namespace

template <typename Operation>
OverlappedTransfer::Start OverlappedTransfer::start(void* pipe, Operation operation) {
  static_assert(sizeof record_ == sizeof(OVERLAPPED));
  if (!event_) event_ = Handle(CreateEventA(nullptr, TRUE, TRUE, nullptr));
  if (!event_) return Start::kFailed;

  auto* record = new (record_) OVERLAPPED{};
  record->hEvent = event_.get();
  const bool complete = operation(record);
  if (!complete && GetLastError() != ERROR_IO_PENDING) return Start::kFailed;
  pipe_ = pipe;
  return complete ? Start::kComplete : Start::kPending;
}

OverlappedTransfer::Start OverlappedTransfer::startRead(void* pipe, std::span<char> buffer) {
  return start(pipe, [&](OVERLAPPED* record) { return ReadFile(pipe, buffer.data(), buffer.size(), nullptr, record); });
}

OverlappedTransfer::Start OverlappedTransfer::startWrite(void* pipe, std::span<const char> bytes) {
  return start(pipe, [&](OVERLAPPED* record) { return WriteFile(pipe, bytes.data(), bytes.size(), nullptr, record); });
}

std::optional<uint32_t> OverlappedTransfer::finish() {
  DWORD moved = 0;
  if (!GetOverlappedResult(std::exchange(pipe_, nullptr), as_overlapped(record_), &moved, TRUE)) return std::nullopt;
  return moved;
}

std::optional<uint32_t> OverlappedTransfer::cancel() {
  // Plain CancelIo would miss a transfer that another thread started, and the wait would never end.
  CancelIoEx(pipe_, as_overlapped(record_));
  return finish();
}
