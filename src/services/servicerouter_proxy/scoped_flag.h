#pragma once

#include <utility>

// Gives a flag another value until the end of the scope. A null target is ignored.
class [[nodiscard]] ScopedFlag {
 public:
  ScopedFlag(bool* target, bool newValue) : target(target), saved(target && std::exchange(*target, newValue)) {}
  ScopedFlag(const ScopedFlag&) = delete;
  ScopedFlag& operator=(const ScopedFlag&) = delete;
  ~ScopedFlag() {
    if (target) *target = saved;
  }

 private:
  bool* target = nullptr;
  bool saved = false;
};
