#include "shared/indgensys/environment.h"

#include <cstdlib>
#include <ctime>

#include "shared/indgen/strings.h"
#include "shared/orxlog/orxlog.h"
#include "shared/win32/c_runtime.h"
#include "shared/win32/machine.h"

static_assert(sizeof(std::time_t) == sizeof(int64_t));

constinit decltype(gen_time_hook) gen_time_hook = gen_default_time;

const char* gen_getenv(const char* name, const char* fallback) {
  const char* value = is_null_or_empty(name) ? nullptr : std::getenv(name);
  return is_null_or_empty(value) ? fallback : value;
}

const char* gen_getenv_nonempty(const char* name) { return gen_getenv(name, nullptr); }

bool gen_setenv(const char* name, const char* value) {
  return !is_null_or_empty(name) && crt_putenv(name, or_empty(value)) == 0;
}

int32_t gen_getpid() { return current_process_id(); }

bool gen_pidalive(int32_t pid) { return process_is_running(pid); }

int64_t gen_time(int64_t* out) {
  const int64_t now = std::time(nullptr);
  if (out) *out = now;
  return now;
}

int64_t gen_default_time(int64_t* out) { return gen_time(out); }

ORXLogThreadBuffer* gen_getlogbuffer() { return ORXLog_GetThreadBuffer(); }
