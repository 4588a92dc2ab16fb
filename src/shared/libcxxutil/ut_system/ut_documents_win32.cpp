// The registry's, COM's and the shell's libraries are bound late, so that loading this one does not bring them in.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "shared/indgen/concat.h"
#include "shared/libcxxutil/ut_system/ut_documents.h"
#include "shared/win32/late_binding.h"

namespace {

constexpr size_t kLongestValue = 4096;

// ShellExecuteA gives error codes up to here.
constexpr intptr_t kLastShellError = 32;

constinit bool com_initialised = false;

// The default value of a key under HKEY_CLASSES_ROOT, if it has one of the `types`. Variables are not expanded.
std::optional<std::string> read_class_value(const std::string& key, DWORD types) {
  auto* const get_value = system_function<decltype(RegGetValueA)>("advapi32.dll", "RegGetValueA");
  std::array<char, kLongestValue + 1> value{};
  DWORD size = value.size();
  if (!get_value ||
      get_value(HKEY_CLASSES_ROOT, key.c_str(), nullptr, types, nullptr, value.data(), &size) != ERROR_SUCCESS)
    return std::nullopt;
  value.back() = '\0';
  return value.data();
}

std::optional<std::string> read_browser_command() {
  const std::optional<std::string> document_class = read_class_value(".html", RRF_RT_REG_SZ | RRF_NOEXPAND);
  if (!document_class) return std::nullopt;
  return read_class_value(*document_class + R"(\shell\open\command)",
                          RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND);
}

void initialise_com_once() {
  if (std::exchange(com_initialised, true)) return;
  if (auto* const initialise = system_function<decltype(CoInitializeEx)>("ole32.dll", "CoInitializeEx"))
    initialise(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
}

}  // namespace

char* ut_default_browser_command(int /*ignored*/, const char** error) {
  if (const std::optional<std::string> command = read_browser_command()) return new_library_string(*command);
  if (error) *error = "Error: Could not read Windows registry to find the default HTML browser.";
  return nullptr;
}

bool ut_open_document(const char* document) {
  initialise_com_once();
  auto* const execute = system_function<decltype(ShellExecuteA)>("shell32.dll", "ShellExecuteA");
  return execute && reinterpret_cast<intptr_t>(execute(nullptr, "open", document, nullptr, nullptr, SW_SHOWNORMAL)) >
                        kLastShellError;
}
