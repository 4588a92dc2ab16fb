#include <windows.h>

#include "shared/lockfile/platform.h"

ExclusiveFile create_exclusive_file(const char* path) {
  HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file != INVALID_HANDLE_VALUE) return {.handle = file};
  const DWORD error = GetLastError();
  return {.hopeless = error == ERROR_PATH_NOT_FOUND || error == ERROR_DISK_FULL};
}

bool write_exclusive_file(void* handle, std::span<const std::byte> bytes) {
  DWORD written = 0;
  return WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

bool close_exclusive_file(void* handle) { return CloseHandle(handle) != 0; }

std::optional<uint32_t> volume_serial_number(const char* root) {
  DWORD serial = 0;
  if (!GetVolumeInformationA(root, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) return std::nullopt;
  return serial;
}
