// The notifier's life, its idlers and its timers.
#include "shared/libcxxutil/ut_idle/idle_notifier.h"

#include <array>
#include <span>
#include <vector>

#include "shared/genout/genout.h"
#include "shared/libcxxutil/ut_clock.h"
#include "shared/libcxxutil/ut_idle/loop_step.h"
#include "shared/libcxxutil/ut_idle/waiting.h"

namespace {

constinit IdleNotifier* globalNotifier = nullptr;
constinit bool global_notifier_destroyed = false;

constinit LoopStep idle_step("void IdleNotifier::notifyIdle(bool)", "Stats__void IdleNotifier::notifyIdle(bool)");
constinit LoopStep timer_step("void IdleNotifier::notifyTimers(bool)", "Stats__void IdleNotifier::notifyTimers(bool)");

// The idlers at the start of a pass. The usual few need no allocation.
class IdlerSnapshot {
 public:
  explicit IdlerSnapshot(const UTSplaySet<Idler*>& set) {
    const size_t len = set.count();
    if (len > few_.size()) many_.resize(len);
    idlers_ = {many_.empty() ? few_.data() : many_.data(), len};

    size_t i = 0;
    for (Idler* idler : set) {
      ASSERT(i < len, "i < len");
      idlers_[i++] = idler;
    }
  }
  IdlerSnapshot(const IdlerSnapshot&) = delete;
  IdlerSnapshot& operator=(const IdlerSnapshot&) = delete;

  auto begin() const { return idlers_.begin(); }
  auto end() const { return idlers_.end(); }

 private:
  std::array<Idler*, 16> few_{};
  std::vector<Idler*> many_;
  std::span<Idler*> idlers_;
};

}  // namespace

IdleNotifier::IdleNotifier(bool global) { ASSERT(!global || !globalNotifier, "!global || globalNotifier == 0"); }

IdleNotifier::~IdleNotifier() {
  if (this == existingGlobalNotifier()) global_notifier_destroyed = true;
  if (created_window_ != WindowHandle::kNone) destroy_hidden_window(created_window_);
}

IdleNotifier* IdleNotifier::getGlobalNotifier() {
  if (!globalNotifier) globalNotifier = new IdleNotifier(true);
  return existingGlobalNotifier();
}

IdleNotifier* IdleNotifier::existingGlobalNotifier() { return global_notifier_destroyed ? nullptr : globalNotifier; }

int32_t IdleNotifier::countListeners() const {
  return idlers_.count() + static_cast<int32_t>(sockets_.count()) + timers_.count();
}

void IdleNotifier::notifyIdle(bool nested) {
  const LogScopeGuard scope = idle_step.openScope();
  for (Idler* idler : IdlerSnapshot(idlers_)) {
    if (idlers_.contains(idler) && (!nested || idler->allowNested())) idler->onIdle(this);
  }
}

void IdleNotifier::addTimer(TimerListener* listener, int32_t ms) {
  timers_.add(listener, ms);
  listener->setNotifier(this);
}

bool IdleNotifier::resetTimer(TimerListener* listener, int32_t ms) {
  if (!removeTimer(listener)) return false;
  addTimer(listener, ms);
  return true;
}

void IdleNotifier::notifyTimers(bool nested) {
  const LogScopeGuard scope = timer_step.openScope();
  if (timers_.count() == 0) return;

  const int32_t now = ut_tick_ms();
  std::vector<TimerEntry> due;
  while (const std::optional<TimerEntry> entry = timers_.popDue(now, nested)) due.push_back(*entry);

  // All are back in the queue before the first is called, so that a callback can remove or reset any of them.
  for (const TimerEntry& entry : due) timers_.insert(entry, now);
  for (const TimerEntry& entry : due) {
    if (timers_.containsEntry(entry)) entry.listener->timerExpired(now);
  }
}
