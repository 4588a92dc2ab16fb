#pragma once

#include <cstdint>

// An HWND. None is 32 one bits, which is neither null nor INVALID_HANDLE_VALUE.
enum class WindowHandle : uintptr_t { kNone = 0xFFFFFFFF };
