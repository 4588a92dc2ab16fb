#include "shared/libcxxutil/ut_system/ut_child_wait.h"

#include <cstdio>

#include "shared/genout/genout.h"
#include "shared/indgen/strings.h"
#include "shared/libcxxutil/strings/gen_asprintf.h"
#include "shared/libcxxutil/ut_system/platform.h"
#include "shared/libcxxutil/ut_system/ut_process.h"
#include "shared/orxlog/orxlog.h"
#include "shared/owners/gen_ptr.h"
#include "shared/owners/handle.h"

namespace {

constexpr char kLogName[] = "ut_waitpid";

const char* shown(const char* name) { return name ? name : "(null)"; }
const char* shown(bool flag) { return flag ? "true" : "false"; }

int32_t wait_for_process(int32_t process, int32_t timeout_ms) {
  if (process == kNoHandle) return kWaitFailed;
  void* const handle = widen_handle(process);
  return wait_for_objects({&handle, 1}, false, timeout_ms);
}

void warn_of_late_child(int32_t process, const char* name, int32_t timeout_ms, bool kill) {
  const GenString warning(gen_asprintf("%s: %s (handle=%d) took more than %d msecs to shut down%s\n", ut_product_name(),
                                       shown(name), process, timeout_ms, kill ? ", terminating process" : ""));
  gen_fprintf(stderr, "%s", warning.get());
  ORXLog_Printf(kLogName, "%s", warning.get());
}

}  // namespace

bool ut_wait_for_child(int32_t process, const char* name, int32_t timeout_ms, bool warn, bool kill,
                       UTChildTimeoutCallback callback) {
  ORXLog_Printf(kLogName, "ut_wait_for_child: pid=%d,name='%s', timeout=%d, warn_if_no_exit=%s, kill_if_no_exit=%s",
                process, shown(name), timeout_ms, shown(warn), shown(kill));
  const int32_t result = wait_for_process(process, timeout_ms);
  return ut_wait_for_child_result(process, or_empty(name), result, timeout_ms, warn, kill, callback);
}

void ut_wait_for_children(int count, UTChildRecord* children, int32_t timeout_ms, bool warn, bool kill) {
  ORXLog_Printf(kLogName, "ut_wait_for_children: num_children=%d,timeout=%d,warn_if_no_exit=%s,kill_if_no_exit=%s",
                count, timeout_ms, shown(warn), shown(kill));
  for (int i = 0; i < count; ++i) {
    UTChildRecord& child = children[i];
    ORXLog_Printf(kLogName, "ut_wait_for_children: WaitForSingleObject(%d,%d)", child.handle, timeout_ms);
    const int32_t result = wait_for_process(child.handle, timeout_ms);
    ORXLog_Printf(kLogName, "ut_wait_for_children: WaitForSingleObject(%d,%d) returns %d", child.handle, timeout_ms,
                  result);
    if (ut_wait_for_child_result(child.handle, child.name, result, timeout_ms, warn, kill, nullptr)) child.done = true;
  }
}

bool ut_wait_for_child_result(int32_t process, const char* name, int32_t wait_result, int32_t timeout_ms, bool warn,
                              bool kill, UTChildTimeoutCallback callback) {
  if (wait_result == kWaitSignalled) {
    ORXLog_Printf(kLogName, "%s (handle=%d) exited", shown(name), process);
    return true;
  }
  if (wait_result != kWaitTimedOut) {
    ORXLog_Printf(kLogName, "%s (handle=%d) wait returned %d", shown(name), process, wait_result);
    return true;
  }

  if (warn) warn_of_late_child(process, name, timeout_ms, kill);
  if (!kill) return false;
  if (callback) callback(process, name);
  ORXLog_Printf(kLogName, "TerminateProcess(%d)", process);
  ut_terminate_process(process);
  return true;
}

const char* ut_product_name() { return gen_getprogname() ? gen_getprogname() : "QUIRN"; }
