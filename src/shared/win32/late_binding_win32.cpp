#include <windows.h>

#include <array>
#include <string>

#include "shared/win32/late_binding.h"

void* find_system_function(const char* library, const char* name) {
  // By its full path, so that a file of that name in the current directory cannot stand in for the system's.
  std::array<char, MAX_PATH> directory{};
  const UINT length = GetSystemDirectoryA(directory.data(), directory.size());
  if (length == 0 || length >= directory.size()) return nullptr;
  const HMODULE module = LoadLibraryA((std::string(directory.data()) + '\\' + library).c_str());
  return module ? reinterpret_cast<void*>(GetProcAddress(module, name)) : nullptr;
}
