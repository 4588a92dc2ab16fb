// The few Windows services that the lowest units need, behind portable declarations.
#pragma once

#include <cstdint>
#include <string_view>

// The calling thread's last-error value.
uint32_t last_system_error();
void set_last_system_error(uint32_t error);

// Closes a handle and leaves the last-error value as it was.
void close_system_handle(void* handle);

// The calling thread's value at a thread-local-storage index.
void* thread_local_value(uint32_t index);

// The processor's time-stamp counter.
uint64_t read_time_stamp_counter();

// One write to descriptor 2, without buffering or allocation. Returns the bytes written, or -1 with errno set.
int write_error_descriptor(std::string_view text);

// Whether this process is attached to a console.
bool has_console();

// Ends the process without running exit handlers or detaching libraries.
void terminate_at_once(int status);
