#include <windows.h>

#include "shared/indgeninit/indgeninit.h"
#include "shared/win32/process_setup.h"

namespace {

constexpr ULONG kNormalMemoryPriority = 5;

// The two ways to set it, the newer first. Both functions take the same arguments.
constexpr struct {
  const char* module;
  const char* function;
  int information_class;
} kSetters[] = {
    {"KERNEL32", "SetProcessInformation", 0},  // ProcessMemoryPriority
    {"NTDLL", "NtSetInformationProcess", 39},  // ProcessPagePriority
};

using SetInformation = LONG(WINAPI*)(HANDLE process, int information_class, void* value, ULONG size);

}  // namespace

void gen_fixpriority() {
  if (GetPriorityClass(GetCurrentProcess()) != NORMAL_PRIORITY_CLASS) return;
  for (const auto& setter : kSetters) {
    void* function = find_exported_symbol(GetModuleHandleA(setter.module), setter.function);
    if (!function) continue;
    ULONG priority = kNormalMemoryPriority;
    reinterpret_cast<SetInformation>(function)(GetCurrentProcess(), setter.information_class, &priority,
                                               sizeof(priority));
    return;
  }
}
