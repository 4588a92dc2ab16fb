#pragma once

#include <cstdint>

#include "shared/libcxxutil/ut_idle/listeners.h"

// A one-shot timer on the global notifier, whose absence is fatal. It is armed from construction and deletes itself
// once it has fired, so it must come from `new`. Deleting it earlier cancels it.
class AlarmHandler : public TimerListener {
 public:
  explicit AlarmHandler(int32_t ms);
  AlarmHandler(const AlarmHandler&) = delete;
  AlarmHandler& operator=(const AlarmHandler&) = delete;
  ~AlarmHandler() override;

  // Starts the interval again, unless the alarm has fired.
  void restart();

  void timerExpired(int32_t now_tick) override;
  bool allowNested() override { return false; }

  virtual void onAlarm() = 0;

 private:
  bool fired_ = false;
};
