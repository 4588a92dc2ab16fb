// A machine without a shell or a name service.
#include "shared/win32/machine.h"

#include <unistd.h>

#include <csignal>

std::optional<WindowsVersion> query_windows_version() { return WindowsVersion{2, 10, 0}; }

std::string local_host_name() { return "localhost"; }

std::string official_host_name(const char* /*host*/) { return {}; }

std::string logon_user_name() { return "tester"; }

std::string shell_application_data_folder() { return {}; }

int32_t current_process_id() { return getpid(); }

bool process_is_running(int32_t pid) { return pid > 0 && kill(pid, 0) == 0; }
