#pragma once

#include <cstdint>
#include <utility>

#include "shared/win32/system.h"

// Owns a Win32 handle. Both null and INVALID_HANDLE_VALUE mean none, so the result of any creating call can be stored
// unchecked. Closing keeps the thread's last error.
class Handle {
 public:
  constexpr Handle() = default;
  explicit Handle(void* handle) : handle_(reinterpret_cast<intptr_t>(handle) == -1 ? nullptr : handle) {}
  Handle(Handle&& other) noexcept : handle_(other.release()) {}
  ~Handle() { reset(); }

  Handle& operator=(Handle&& other) noexcept {
    Handle taken(std::move(other));
    std::swap(handle_, taken.handle_);
    return *this;
  }

  void reset() {
    if (void* handle = release()) close_system_handle(handle);
  }

  [[nodiscard]] void* release() { return std::exchange(handle_, nullptr); }

  // Null when there is none.
  void* get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;
};

// Public interfaces carry handles as 32-bit integers. Widening keeps the sign, so -1 is INVALID_HANDLE_VALUE.
inline void* widen_handle(int32_t handle) { return reinterpret_cast<void*>(intptr_t{handle}); }
inline int32_t narrow_handle(void* handle) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(handle)); }
