#include "shared/win32/system.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace {

constinit uint32_t last_error = 0;

}  // namespace

uint32_t last_system_error() { return last_error; }

void set_last_system_error(uint32_t error) { last_error = error; }

// Nothing creates a handle or a thread-local index here.
void close_system_handle(void* /*handle*/) {}

void* thread_local_value(uint32_t /*index*/) { return nullptr; }

uint64_t read_time_stamp_counter() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

int write_error_descriptor(std::string_view text) {
  return static_cast<int>(write(STDERR_FILENO, text.data(), text.size()));
}

void terminate_at_once(int status) { std::_Exit(status); }
