// What the notifier's wait step needs from Windows, behind portable declarations.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "shared/libcxxutil/ut_idle/window_handle.h"

// A window that only receives messages; a null handle on failure. Destroying it unregisters its class too.
WindowHandle create_hidden_window();
void destroy_hidden_window(WindowHandle window);

// Take all messages with one identifier out of a window's queue. A quit message stays where it is.
void discard_messages(WindowHandle window, uint32_t message);
void dispatch_messages(WindowHandle window, uint32_t message);

// The events of WSAAsyncSelect.
enum SocketEvent : uint32_t {
  kSocketRead = 0x01,
  kSocketWrite = 0x02,
  kSocketOutOfBand = 0x04,
  kSocketAccept = 0x08,
  kSocketClose = 0x20,
};

// Has `message` posted to the window for these events, in place of any earlier selection, and makes the socket
// non-blocking. No events cancel the selection, which must be done before the socket can block again.
void select_socket_events(int32_t socket, WindowHandle window, uint32_t message, uint32_t events);
void make_socket_blocking(int32_t socket);

// Results of wait_for_activity. Otherwise it is the index of a signalled handle, or their number for window input.
inline constexpr uint32_t kWaitRanProcedure = 0xC0;
inline constexpr uint32_t kWaitTimedOut = 258;
inline constexpr uint32_t kWaitFailed = 0xFFFFFFFF;

// Waits for a handle, window input or an asynchronous procedure call; for ever when `ms` is -1. On failure the
// last-error value says why.
uint32_t wait_for_activity(std::span<void* const> handles, int32_t ms);

// Returns once an asynchronous procedure call or a completion routine has run.
void wait_for_procedure_call();

// The system's description of an error code, an insert such as "%1" left as it stands; empty when it has none.
std::string describe_wait_error(uint32_t error);

// The sockets of one select call. Duplicates are kept; those beyond the capacity are dropped.
class PolledSockets {
 public:
  static constexpr size_t kCapacity = 64;

  void add(int32_t socket) {
    if (count_ < kCapacity) sockets_[count_++] = socket;
  }
  std::span<const int32_t> all() const { return {sockets_.data(), count_}; }
  bool contains(int32_t socket) const { return std::ranges::count(all(), socket) > 0; }

 private:
  std::array<int32_t, kCapacity> sockets_{};
  size_t count_ = 0;
};

// Without waiting, reduces each set to its ready sockets. False, with the sets as they were, when there is none.
bool poll_sockets(PolledSockets& read, PolledSockets& write, PolledSockets& except);
