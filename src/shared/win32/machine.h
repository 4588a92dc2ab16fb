// What Windows knows about the machine, its user and its processes, behind portable declarations. A text is empty when
// the system cannot tell.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct WindowsVersion {
  uint32_t platform = 0;  // 1 for the line of Windows 95, 2 for that of NT.
  uint32_t major = 0;
  uint32_t minor = 0;
  char service_pack[128] = {};
};

std::optional<WindowsVersion> query_windows_version();

uint64_t physical_memory_size();

// Starts Windows Sockets for the length of the call.
std::string local_host_name();

// The name that `host` resolves to. Windows Sockets must have been started.
std::string official_host_name(const char* host);

std::string logon_user_name();

// The shell's application-data folder, which is created when it is missing.
std::string shell_application_data_folder();

int32_t current_process_id();

// False also for a process that may not be queried.
bool process_is_running(int32_t pid);
