// Things to undo on every way out of a scope.
#pragma once

#include <type_traits>
#include <utility>

// Runs an action at the end of the scope.
//
//   ScopeExit pop([] { popConversation(); });
template <typename Action>
class [[nodiscard]] ScopeExit {
 public:
  explicit ScopeExit(Action action) : action_(std::move(action)) {}
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;
  ~ScopeExit() { action_(); }

 private:
  Action action_;
};

// Gives a variable its present value back at the end of the scope, optionally setting another until then.
//
//   ScopedValue keep_errno(errno);
//   ScopedValue current(currentFlashDriverServer, this);
template <typename T>
class [[nodiscard]] ScopedValue {
 public:
  explicit ScopedValue(T& variable) : variable_(variable), saved_(variable) {}
  ScopedValue(T& variable, std::type_identity_t<T> value)
      : variable_(variable), saved_(std::exchange(variable, std::move(value))) {}
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;
  ~ScopedValue() { variable_ = std::move(saved_); }

 private:
  T& variable_;
  T saved_;
};
