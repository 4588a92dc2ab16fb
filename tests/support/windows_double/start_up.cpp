// Start-up and the switch section. No library can be loaded here.
#include "tests/support/windows_double/start_up.h"

#include <filesystem>
#include <string_view>

#include "shared/gen_switch/module.h"
#include "shared/indgeninit/indgeninit.h"
#include "shared/indgeninit/shared_library.h"
#include "shared/win32/process_setup.h"

// The linker defines these for every section that is named like an identifier.
extern "C" char __start_gswitch[], __stop_gswitch[];

void* GSwitch_FindSection(const char* name, bool end) {
  if (std::string_view(name) != "gswitch") return nullptr;
  return end ? __stop_gswitch : __start_gswitch;
}

const char* GSwitch_ModuleFileName() {
  if (pretended_module_file_name) return *pretended_module_file_name;
  static const std::string name = executable_file_name();
  return name.c_str();
}

std::string executable_file_name() { return std::filesystem::read_symlink("/proc/self/exe"); }

bool start_socket_layer() { return true; }
void end_socket_layer() {}
void make_binary_the_default_file_mode() {}
void gen_fixpriority() {}

void* find_exported_symbol(void* module, const char* /*symbol*/) { return module; }

void* orx_open_shared_library(const char* /*file*/) { return nullptr; }
bool orx_close_shared_library(void* /*module*/) { return false; }
void* orx_get_shared_library_func_ptr(void* /*module*/, const char* /*symbol*/) { return nullptr; }
const char* orx_shared_library_error() { return "no library can be loaded"; }
