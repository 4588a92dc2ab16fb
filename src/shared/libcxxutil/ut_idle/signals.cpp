// The listeners for waitable handles and for posted signals.
#include <utility>

#include "shared/libcxxutil/ut_idle/idle_notifier.h"
#include "shared/libcxxutil/ut_idle/waiting.h"

bool IdleNotifier::dispatchObjectSignals() {
  bool handled = false;
  const auto dispatch = [&](auto& registry, auto is_ready) {
    const auto iteration = registry.beginIteration();
    registry.forEach([&](size_t index, auto& listener) {
      if (!registry[index].signalled || !is_ready(listener)) return;
      registry[index].signalled = false;
      listener.onSignalled();
      handled = true;
    });
  };
  dispatch(objects_, [](ObjectListener&) { return true; });
  dispatch(signals_, [](SignalListener& listener) { return listener.isReady(); });
  return handled;
}

void IdleNotifier::postSignal(uint64_t key, uint64_t argument) {
  const auto iteration = signals_.beginIteration();
  signals_.forEach([&](size_t index, SignalListener& listener) {
    if (listener.getSignalKey() != key) return;
    signals_[index].signalled = true;
    listener.setSignalArgument(argument);
  });
}

uint64_t IdleNotifier::findSignalKey(uint64_t owner_key) {
  if (owner_key == 0) return 0;
  const auto iteration = signals_.beginIteration();
  const std::optional<size_t> index =
      signals_.findIf([&](auto slot) { return slot.listener->getOwnerKey() == owner_key; });
  return index ? signals_[*index].listener->getSignalKey() : 0;
}

void IdleNotifier::waitForSignal(SignalListener* listener) {
  const auto iteration = signals_.beginIteration();
  const std::optional<size_t> index = signals_.indexOf(listener);
  if (!index) return;
  while (isAwaitingSignal(*index)) {
    wait_for_procedure_call();
    dispatchSignalsBefore(*index);
  }
  signals_[*index].signalled = false;
}

void IdleNotifier::waitAndDispatchSignal(SignalListener* listener) {
  const auto iteration = signals_.beginIteration();
  const std::optional<size_t> index = signals_.indexOf(listener);
  if (!index) return;
  while (isAwaitingSignal(*index)) wait_for_procedure_call();
  if (std::exchange(signals_[*index].signalled, false)) listener->onSignalled();
}

// Nothing could mark a listener that was removed during the wait.
bool IdleNotifier::isAwaitingSignal(size_t index) { return signals_[index].listener && !signals_[index].signalled; }

// Calls the marked listeners, ready or not, and stops short at the awaited one if that is marked.
void IdleNotifier::dispatchSignalsBefore(size_t awaited) {
  for (size_t index = 0; index < signals_.count(); ++index) {
    if (!signals_[index].signalled) continue;
    if (index == awaited) return;
    signals_[index].signalled = false;
    signals_[index].listener->onSignalled();
  }
}
