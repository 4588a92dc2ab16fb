#include <windows.h>

#include <array>
#include <utility>

#include "shared/format/format.h"
#include "shared/gen_switch/gen_switch.h"
#include "shared/genout/genout.h"
#include "shared/indgeninit/shared_library.h"
#include "shared/orxlog/orxlog.h"
#include "shared/win32/process_setup.h"

namespace {

constinit DWORD kept_error = 0;
constinit std::array<char, 100> error_text{};

}  // namespace

void* orx_open_shared_library(const char* file) {
  StackScope scope("orx_open_shared_library: %s", file);
  HMODULE module = LoadLibraryA(file);
  kept_error = GetLastError();
  if (!module) return nullptr;

  {
    StackScope switches("orx_open_shared_library: GSwitch_RegisterSharedLibrary");
    GSwitch_RegisterSharedLibrary(file, module);
  }
  // A loaded library is not handed the host's log; the scope only marks the place.
  StackScope logging("orx_open_shared_library: ORXLog_RegisterSharedLibrary");
  return module;
}

bool orx_close_shared_library(void* module) {
  if (FreeLibrary(static_cast<HMODULE>(module))) return true;
  kept_error = GetLastError();
  return false;
}

void* orx_get_shared_library_func_ptr(void* module, const char* symbol) {
  StackScope scope("orx_get_shared_library_func_ptr: %s", symbol);
  void* address = find_exported_symbol(module, symbol);
  kept_error = GetLastError();
  return address;
}

void* orx_resolve_shared_library_func(void* module, const char* symbol) {
  void* address = orx_get_shared_library_func_ptr(module, symbol);
  if (!address) gen_error("Could not resolve \"%s\"", symbol);
  return address;
}

const char* orx_shared_library_error() {
  const DWORD error = std::exchange(kept_error, 0);
  if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, error_text.data(),
                      error_text.size(), nullptr)) {
    gen_snprintf(error_text.data(), error_text.size(), "Unknown dynamic library error: %d", error);
  }
  return error_text.data();
}
