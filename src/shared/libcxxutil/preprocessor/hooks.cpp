#include "shared/libcxxutil/preprocessor/hooks.h"

#include "shared/indgen/memory.h"
#include "shared/viewpath/viewpath.h"

void ut_hooks_init(ut_simple_preprocessor_hooks* hooks) { *hooks = {}; }

void ut_hooks_set(ut_simple_preprocessor_hooks* hooks, void* user, decltype(hooks->release) release,
                  decltype(hooks->isDefined) is_defined, decltype(hooks->getValue) get_value,
                  decltype(hooks->runCommand) run_command, decltype(hooks->includeFilter) include_filter,
                  decltype(hooks->open) open, decltype(hooks->onWrite) on_write) {
  *hooks = {user, release, is_defined, get_value, run_command, include_filter, open, on_write};
}

void ut_hooks_release(ut_simple_preprocessor_hooks* hooks, uint32_t flags) {
  if (hooks && hooks->release) hooks->release(hooks->user, flags);
  if (flags & kHooksFreeRecord) gen_free_hook(hooks);
}

bool ut_hooks_is_defined(const ut_simple_preprocessor_hooks* hooks, const char* name) {
  return hooks && hooks->isDefined && hooks->isDefined(hooks->user, name);
}

const char* ut_hooks_get_value(const ut_simple_preprocessor_hooks* hooks, const char* name) {
  return hooks && hooks->getValue ? hooks->getValue(hooks->user, name) : nullptr;
}

char* ut_hooks_run_command(const ut_simple_preprocessor_hooks* hooks, const char* command, int count) {
  return hooks && hooks->runCommand ? hooks->runCommand(hooks->user, command, count) : nullptr;
}

bool ut_hooks_include_filter(const ut_simple_preprocessor_hooks* hooks, const char* including_file, const char* file,
                             int depth) {
  return !hooks || !hooks->includeFilter || hooks->includeFilter(hooks->user, including_file, file, depth);
}

std::FILE* ut_hooks_open(const ut_simple_preprocessor_hooks* hooks, const char* path, const char* mode) {
  return hooks && hooks->open ? hooks->open(hooks->user, path, mode) : V_fopen(path, mode);
}

void ut_hooks_on_write(const ut_simple_preprocessor_hooks* hooks, std::FILE* stream, const char* prefix, bool flat) {
  if (hooks && hooks->onWrite) hooks->onWrite(hooks->user, stream, prefix, flat);
}
