#include "shared/libcxxutil/ut_idle/alarm_handler.h"

#include "shared/genout/genout.h"
#include "shared/libcxxutil/ut_idle/idle_notifier.h"

namespace {

// Null only when the exit hook returns.
IdleNotifier* required_notifier() {
  IdleNotifier* notifier = IdleNotifier::getGlobalNotifier();
  if (!notifier) gen_fatal(1, "Unable to get IdleNotifier in AlarmHandler.\n");
  return notifier;
}

void cancel(AlarmHandler* alarm) {
  if (IdleNotifier* notifier = required_notifier()) notifier->removeTimer(alarm);
}

}  // namespace

AlarmHandler::AlarmHandler(int32_t ms) {
  if (IdleNotifier* notifier = required_notifier()) notifier->addTimer(this, ms);
}

AlarmHandler::~AlarmHandler() {
  if (!fired_) cancel(this);
}

void AlarmHandler::restart() {
  if (fired_) return;
  if (IdleNotifier* notifier = required_notifier()) notifier->resetTimer(this, notifier->getTimerInterval(this));
}

void AlarmHandler::timerExpired(int32_t /*now_tick*/) {
  fired_ = true;
  cancel(this);
  onAlarm();
  delete this;
}
