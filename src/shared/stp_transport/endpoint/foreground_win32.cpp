#include <windows.h>

#include <utility>

#include "shared/stp_transport/endpoint/foreground.h"
#include "shared/stp_transport/stp_specclass.h"
#include "shared/win32/late_binding.h"

namespace {

using AllowFunction = decltype(AllowSetForegroundWindow);

constinit AllowFunction* allow = nullptr;
constinit bool looked_up = false;
constinit int failed_calls = 0;

}  // namespace

void request_foreground() { SetForegroundWindow(nullptr); }

void STPSpecClass::allowForegroundWindow() {
  if (!std::exchange(looked_up, true)) allow = system_function<AllowFunction>("user32.dll", "AllowSetForegroundWindow");
  if (allow && !allow(ASFW_ANY)) ++failed_calls;
}
