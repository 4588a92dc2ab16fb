// The notifier's tables of socket, object and signal listeners.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "shared/libcxxutil/ut_idle/listeners.h"
#include "shared/owners/scope_exit.h"

// A table that its listeners may change while it is being walked. Removal leaves a hole, and holes are filled only when
// the outermost iteration ends, so an index is good for as long as an iteration lasts. A reference to a slot is not:
// any call to a listener may move the table.
template <typename Slot>
class ListenerRegistry {
 public:
  using Listener = decltype(Slot::listener);

  ListenerRegistry() { slots_.reserve(kInitialCapacity); }

  // Holes included.
  size_t count() const { return slots_.size(); }
  Slot& operator[](size_t index) { return slots_[index]; }

  // Holds the slots in place until the result goes out of scope.
  [[nodiscard]] auto beginIteration() {
    ++depth_;
    return ScopeExit([this] { endIteration(); });
  }

  void append(Listener listener) { slots_.push_back({.listener = listener}); }

  // Whether it was registered.
  bool remove(const void* listener) {
    bool found = false;
    for (Slot& slot : slots_) {
      if (slot.listener != listener) continue;
      slot = {};
      found = true;
    }
    return found;
  }

  // The first slot that is not a hole and matches.
  template <typename Predicate>
  std::optional<size_t> findIf(Predicate matches) const {
    for (size_t index = 0; index < count(); ++index) {
      if (slots_[index].listener && matches(slots_[index])) return index;
    }
    return std::nullopt;
  }
  std::optional<size_t> indexOf(Listener listener) const {
    return findIf([&](const Slot& slot) { return slot.listener == listener; });
  }

  // Calls visit(index, listener) for each listener: not for those removed on the way, but for those appended.
  template <typename Visit>
  void forEach(Visit visit) {
    for (size_t index = 0; index < count(); ++index) {
      if (Listener listener = slots_[index].listener) visit(index, *listener);
    }
  }

 private:
  static constexpr size_t kInitialCapacity = 16;

  void endIteration() {
    if (--depth_ > 0) return;
    for (size_t index = 0; index < count(); ++index) {
      while (index < count() && !slots_[index].listener) {
        slots_[index] = slots_.back();
        slots_.pop_back();
      }
    }
  }

  std::vector<Slot> slots_;
  int32_t depth_ = 0;
};

struct SocketSlot {
  SocketListener* listener = nullptr;
  bool readReady = false;
  bool writeReady = false;
  bool exceptReady = false;
  bool windowSelected = false;
};

template <typename Listener>
struct SignalledSlot {
  Listener* listener = nullptr;
  bool signalled = false;
};

using SocketRegistry = ListenerRegistry<SocketSlot>;
using ObjectRegistry = ListenerRegistry<SignalledSlot<ObjectListener>>;
using SignalRegistry = ListenerRegistry<SignalledSlot<SignalListener>>;
