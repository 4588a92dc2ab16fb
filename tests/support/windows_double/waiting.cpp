// The notifier's wait step. There are no messages, handles or procedure calls, so only a socket can end a wait early.
#include "shared/libcxxutil/ut_idle/waiting.h"

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

[[noreturn]] void refuse(const char* what) {
  std::fprintf(stderr, "windows_double: %s\n", what);
  std::abort();
}

// The notifier selects its sockets anew before each wait.
std::vector<pollfd> selected;

// As with select, a socket that has failed or hung up is ready to be read and written.
PolledSockets ready_among(const PolledSockets& sockets, short event) {
  PolledSockets ready;
  for (const int32_t socket : sockets.all()) {
    pollfd entry{socket, event, 0};
    if (poll(&entry, 1, 0) > 0) ready.add(socket);
  }
  return ready;
}

}  // namespace

WindowHandle create_hidden_window() { return WindowHandle{1}; }

void destroy_hidden_window(WindowHandle /*window*/) {}

void discard_messages(WindowHandle /*window*/, uint32_t /*message*/) {}

void dispatch_messages(WindowHandle /*window*/, uint32_t /*message*/) {}

void select_socket_events(int32_t socket, WindowHandle /*window*/, uint32_t /*message*/, uint32_t events) {
  const int wanted = ((events & kSocketRead) != 0 ? POLLIN : 0) | ((events & kSocketWrite) != 0 ? POLLOUT : 0);
  if (wanted != 0) selected.push_back({socket, static_cast<short>(wanted), 0});
}

void make_socket_blocking(int32_t /*socket*/) {}

uint32_t wait_for_activity(std::span<void* const> handles, int32_t ms) {
  if (!handles.empty()) refuse("cannot wait on a handle");
  std::vector<pollfd> sockets = std::exchange(selected, {});
  if (ms < 0 && sockets.empty()) refuse("this wait would never end");
  return poll(sockets.data(), sockets.size(), ms) > 0 ? handles.size() : kWaitTimedOut;
}

void wait_for_procedure_call() { refuse("this wait would never end"); }

std::string describe_wait_error(uint32_t error) { return std::to_string(error); }

bool poll_sockets(PolledSockets& read, PolledSockets& write, PolledSockets& except) {
  const PolledSockets readable = ready_among(read, POLLIN);
  const PolledSockets writable = ready_among(write, POLLOUT);
  if (readable.all().empty() && writable.all().empty()) return false;
  read = readable;
  write = writable;
  except = {};
  return true;
}
