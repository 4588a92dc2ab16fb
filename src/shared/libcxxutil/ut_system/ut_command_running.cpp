// Serving a running command until it ends.
#include <algorithm>
#include <array>
#include <utility>

#include "shared/genout/genout.h"
#include "shared/libcxxutil/ut_clock.h"
#include "shared/libcxxutil/ut_system/platform.h"
#include "shared/libcxxutil/ut_system/ut_command.h"
#include "shared/owners/handle.h"

int32_t UTCommand::getPid(bool real_pid) const {
  return real_pid && _child_pid != 0 && _child_pid != kNoHandle ? ut_get_process_id(_child_pid) : _child_pid;
}

bool UTCommand::kill() {
  if (!_is_executing) return false;
  ut_terminate_process(_child_pid);
  return true;
}

int32_t UTCommand::getExitStatus() const {
  ASSERT(!_is_executing, "!_is_executing");
  ASSERT(_child_pid == kNoHandle, "_child_pid == -1");
  if (!exit_status_) gen_warning("Unable to get exit status of program");
  return exit_status_.value_or(0);
}

bool UTCommand::wait(int32_t timeout_ms) {
  if (!_is_executing) return false;
  if (timeout_ms < 0) {
    while (service(kLongestPassMs)) {
    }
    return true;
  }

  const int32_t start = ut_tick_ms();
  int32_t left = timeout_ms;
  while (service(std::min(left, kLongestPassMs))) {
    left = timeout_ms - ut_ms_since(start);
    if (left <= 0) break;
  }
  service(0);
  if (_is_executing) return false;
  finishReads();
  return true;
}

bool UTCommand::service(int32_t timeout_ms) {
  if (!_is_executing) {
    finishReads();
    return false;
  }
  servicePass(timeout_ms);
  return true;
}

void UTCommand::stopReading() {
  stdin_watched_ = false;
  stdout_.stopWatching();
  stderr_.stopWatching();
}

bool UTCommand::watchesAnything() const {
  return process_watched_ || stdin_watched_ || stdout_.watched() || stderr_.watched();
}

void UTCommand::servicePass(int32_t timeout_ms) {
  ++passes_;
  if (stdout_.startRead() || stderr_.startRead()) return;
  if (watchesAnything()) awaitActivity(timeout_ms);
  if (watchesAnything()) return;
  close_system_handle(widen_handle(std::exchange(_child_pid, kNoHandle)));
  _is_executing = false;
}

void UTCommand::awaitActivity(int32_t timeout_ms) {
  std::array<void*, 4> objects{};
  size_t count = 0;
  if (stdout_.watched()) objects[count++] = stdout_.event();
  if (stderr_.watched()) objects[count++] = stderr_.event();
  // The system reports the first signalled object, so the two streams take turns in front.
  if (count == 2 && passes_ % 2 != 0) std::swap(objects[0], objects[1]);
  if (process_watched_) objects[count++] = widen_handle(_child_pid);
  if (stdin_watched_) objects[count++] = stdin_write_.event();

  const int32_t result = wait_for_objects({objects.data(), count}, false, timeout_ms);
  if (result == kWaitTimedOut) return;
  if (!is_signalled(result, count)) {
    stopReading();
    process_watched_ = false;
  } else if (objects[result] == stdout_.event()) {
    stdout_.finishRead();
  } else if (objects[result] == stderr_.event()) {
    stderr_.finishRead();
  } else if (objects[result] == stdin_write_.event()) {
    stdin_watched_ = false;
  } else {
    exit_status_ = process_exit_code(_child_pid);
    process_watched_ = false;
  }
}

void UTCommand::finishReads() {
  stdout_.cancelRead();
  stderr_.cancelRead();
}
