#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "shared/gen_switch/module.h"
#include "shared/genout/genout.h"

// NOLINTNEXTLINE(bugprone-reserved-identifier): the linker's name for the start of this module's image.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

constinit std::array<char, 4096> module_file_name{};

bool holds_this_code(HMODULE module) {
  MODULEINFO info{};
  if (!GetModuleInformation(GetCurrentProcess(), module, &info, sizeof(info))) return false;
  const auto here = reinterpret_cast<uintptr_t>(&holds_this_code);
  return here - reinterpret_cast<uintptr_t>(info.lpBaseOfDll) <= info.SizeOfImage;
}

}  // namespace

const char* GSwitch_ModuleFileName() {
  if (module_file_name[0] != '\0') return module_file_name.data();

  std::array<HMODULE, 512> modules{};
  DWORD bytes_needed = 0;
  if (!EnumProcessModules(GetCurrentProcess(), modules.data(), sizeof(modules), &bytes_needed)) {
    gen_error("Unable to enumerate modules.\n");
    return nullptr;
  }

  const std::span listed(modules.data(), std::min(bytes_needed / sizeof(HMODULE), modules.size()));
  const auto own = std::ranges::find_if(listed, holds_this_code);
  if (own == listed.end()) {
    if (listed.size() == modules.size()) gen_error("Number of modules larger than expected.\n");
    std::ranges::copy(kUnknownModuleFileName, module_file_name.begin());
  } else if (GetModuleFileNameA(*own, module_file_name.data(), module_file_name.size()) == 0) {
    gen_error("Unable to determine module filename.\n");
    return nullptr;
  }
  return module_file_name.data();
}

void* GSwitch_FindSection(const char* name, bool end) {
  if (!name || std::strlen(name) > IMAGE_SIZEOF_SHORT_NAME) return nullptr;

  const auto base = reinterpret_cast<uintptr_t>(&__ImageBase);
  auto* headers = reinterpret_cast<IMAGE_NT_HEADERS*>(base + __ImageBase.e_lfanew);
  for (const auto& section : std::span(IMAGE_FIRST_SECTION(headers), headers->FileHeader.NumberOfSections)) {
    if (std::strncmp(reinterpret_cast<const char*>(section.Name), name, IMAGE_SIZEOF_SHORT_NAME) != 0) continue;
    return reinterpret_cast<void*>(base + section.VirtualAddress + (end ? section.Misc.VirtualSize : 0));
  }
  return nullptr;
}
