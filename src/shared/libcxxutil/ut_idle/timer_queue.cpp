#include "shared/libcxxutil/ut_idle/timer_queue.h"

#include <algorithm>

#include "shared/libcxxutil/ut_clock.h"
#include "shared/libcxxutil/ut_idle/listeners.h"

void TimerQueue::add(TimerListener* listener, int32_t ms) {
  insert({.listener = listener, .intervalMs = ms, .serial = ++last_serial_}, ut_tick_ms());
}

void TimerQueue::insert(TimerEntry entry, int32_t now) {
  entry.deadlineTick = ut_tick_after(now, entry.intervalMs);
  Node* later = entries_.first();
  while (later && ut_tick_difference(later->value.deadlineTick, now) <= entry.intervalMs) later = later->next;
  entries_.insertBefore(later, entry);
}

std::optional<TimerEntry> TimerQueue::popDue(int32_t now, bool nested) {
  Node* node = soonest(nested);
  if (!node || ut_tick_difference(now, node->value.deadlineTick) < 0) return std::nullopt;
  const TimerEntry entry = node->value;
  entries_.erase(node);
  return entry;
}

bool TimerQueue::removeListener(const TimerListener* listener) {
  const int32_t count_before = count();
  while (Node* node = firstOf(listener)) entries_.erase(node);
  return count() != count_before;
}

bool TimerQueue::containsEntry(const TimerEntry& entry) const {
  return entries_.findIf(entry.serial, [](const Node* node, uint64_t serial) { return node->value.serial == serial; });
}

int32_t TimerQueue::intervalOf(const TimerListener* listener) const {
  const Node* node = firstOf(listener);
  return node ? node->value.intervalMs : kNoTimer;
}

int32_t TimerQueue::msUntilNext(bool nested) const {
  const Node* node = soonest(nested);
  return node ? std::max(ut_tick_difference(node->value.deadlineTick, ut_tick_ms()), 0) : kNoTimer;
}

TimerQueue::Node* TimerQueue::soonest(bool nested) const {
  Node* node = entries_.first();
  while (node && nested && !node->value.listener->allowNested()) node = node->next;
  return node;
}

TimerQueue::Node* TimerQueue::firstOf(const TimerListener* listener) const {
  Node* node = entries_.first();
  while (node && node->value.listener != listener) node = node->next;
  return node;
}
