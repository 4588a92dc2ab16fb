// A wait step for listeners without sockets: there are no messages, handles or procedure calls, so a wait only sleeps.
#include "shared/libcxxutil/ut_idle/waiting.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

[[noreturn]] void refuse(const char* what) {
  std::fprintf(stderr, "windows_double: %s\n", what);
  std::abort();
}

}  // namespace

WindowHandle create_hidden_window() { return WindowHandle{1}; }

void destroy_hidden_window(WindowHandle /*window*/) {}

void discard_messages(WindowHandle /*window*/, uint32_t /*message*/) {}

void dispatch_messages(WindowHandle /*window*/, uint32_t /*message*/) {}

void select_socket_events(int32_t /*socket*/, WindowHandle /*window*/, uint32_t /*message*/, uint32_t /*events*/) {
  refuse("cannot wait on a socket");
}

void make_socket_blocking(int32_t /*socket*/) {}

uint32_t wait_for_activity(std::span<void* const> handles, int32_t ms) {
  if (!handles.empty()) refuse("cannot wait on a handle");
  if (ms < 0) refuse("this wait would never end");
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  return kWaitTimedOut;
}

void wait_for_procedure_call() { refuse("this wait would never end"); }

std::string describe_wait_error(uint32_t error) { return std::to_string(error); }

bool poll_sockets(PolledSockets& /*read*/, PolledSockets& /*write*/, PolledSockets& /*except*/) { return false; }
