#pragma once

#include <cstdint>
#include <optional>

#include "shared/libcxxutil/containers/ut_list.h"

class TimerListener;

struct TimerEntry {
  TimerListener* listener = nullptr;
  int32_t intervalMs = 0;
  int32_t deadlineTick = 0;
  uint64_t serial = 0;  // Survives re-arming, and is never given to another timer.
};

// A notifier's timers, soonest first; equal deadlines stand in the order of insertion. `nested` hides the timers that
// do not allow nesting.
class TimerQueue {
 public:
  static constexpr int32_t kNoTimer = -1;

  TimerQueue() = default;
  TimerQueue(const TimerQueue&) = delete;
  TimerQueue& operator=(const TimerQueue&) = delete;
  ~TimerQueue() { entries_.clear(); }

  // A new timer, due `ms` from now.
  void add(TimerListener* listener, int32_t ms);

  // Queues an entry for one interval after `now`.
  void insert(TimerEntry entry, int32_t now);

  // Takes out the soonest timer if it is due.
  std::optional<TimerEntry> popDue(int32_t now, bool nested);

  // Removes all timers of a listener and tells whether there were any.
  bool removeListener(const TimerListener* listener);

  bool containsEntry(const TimerEntry& entry) const;
  int32_t count() const { return entries_.count(); }

  // Both give kNoTimer when there is none. An overdue timer is 0 ms away.
  int32_t intervalOf(const TimerListener* listener) const;
  int32_t msUntilNext(bool nested) const;

 private:
  using Node = UTListNode<TimerEntry>;

  Node* soonest(bool nested) const;
  Node* firstOf(const TimerListener* listener) const;

  UTList<TimerEntry> entries_;
  uint64_t last_serial_ = 0;
};
