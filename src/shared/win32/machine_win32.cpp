#include <winsock2.h>
#include <windows.h>
#include <lmcons.h>
#include <shlobj.h>

#include <algorithm>
#include <array>

#include "shared/owners/handle.h"
#include "shared/win32/late_binding.h"
#include "shared/win32/machine.h"

namespace {

constexpr const char* kShell = "shell32.dll";

using ShellPath = std::array<char, MAX_PATH>;

bool application_data_by_path(ShellPath& path) {
  auto* get_path = system_function<decltype(SHGetSpecialFolderPathA)>(kShell, "SHGetSpecialFolderPathA");
  return get_path && get_path(nullptr, path.data(), CSIDL_APPDATA, TRUE);
}

bool application_data_by_item_list(ShellPath& path) {
  auto* get_location = system_function<decltype(SHGetSpecialFolderLocation)>(kShell, "SHGetSpecialFolderLocation");
  auto* get_path = system_function<decltype(SHGetPathFromIDListA)>(kShell, "SHGetPathFromIDListA");
  auto* get_allocator = system_function<decltype(SHGetMalloc)>(kShell, "SHGetMalloc");
  LPITEMIDLIST items = nullptr;
  if (!get_location || !get_path || !get_allocator || FAILED(get_location(nullptr, CSIDL_APPDATA, &items)))
    return false;

  const bool found = get_path(items, path.data());
  if (IMalloc* allocator = nullptr; SUCCEEDED(get_allocator(&allocator))) {
    allocator->Free(items);
    allocator->Release();
  }
  return found;
}

}  // namespace

std::optional<WindowsVersion> query_windows_version() {
  OSVERSIONINFOA info = {.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA)};
  if (!GetVersionExA(&info)) return std::nullopt;
  WindowsVersion version = {info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion};
  static_assert(sizeof version.service_pack == sizeof info.szCSDVersion);
  std::ranges::copy(info.szCSDVersion, version.service_pack);
  return version;
}

uint64_t physical_memory_size() {
  MEMORYSTATUS status = {};
  GlobalMemoryStatus(&status);
  return status.dwTotalPhys;
}

std::string local_host_name() {
  WSADATA sockets = {};
  // A clean-up without a successful start would end the sockets of the host program.
  if (WSAStartup(MAKEWORD(1, 1), &sockets) != 0) return {};
  std::array<char, 256> name{};
  const bool known = gethostname(name.data(), name.size()) == 0;
  WSACleanup();
  return known ? name.data() : "";
}

std::string official_host_name(const char* host) {
  const hostent* entry = gethostbyname(host);
  return entry && entry->h_name ? entry->h_name : "";
}

std::string logon_user_name() {
  std::array<char, UNLEN + 1> name{};
  DWORD size = name.size();
  return GetUserNameA(name.data(), &size) ? name.data() : "";
}

std::string shell_application_data_folder() {
  ShellPath path{};
  return application_data_by_path(path) || application_data_by_item_list(path) ? path.data() : "";
}

int32_t current_process_id() { return static_cast<int32_t>(GetCurrentProcessId()); }

bool process_is_running(int32_t pid) {
  const Handle process(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, static_cast<DWORD>(pid)));
  DWORD exit_code = 0;
  return process && GetExitCodeProcess(process.get(), &exit_code) && exit_code == STILL_ACTIVE;
}
