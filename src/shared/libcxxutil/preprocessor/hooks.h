// The callbacks through which attribute files and their preprocessor reach the outside world.
//
// Each callback is optional and gets `user` first. Except for the two that fill a record, the functions accept a null
// record as one without callbacks.
#pragma once

#include <cstdint>
#include <cstdio>

struct ut_simple_preprocessor_hooks {
  void* user = nullptr;
  void (*release)(void* user, uint32_t flags) = nullptr;

  // Macros of the owner's, which are asked for last. The value stays the owner's.
  bool (*isDefined)(void* user, const char* name) = nullptr;
  const char* (*getValue)(void* user, const char* name) = nullptr;

  // Returns a command's output, which the caller frees, or null.
  char* (*runCommand)(void* user, const char* command, int count) = nullptr;

  // False skips a file. The file given to a read has no including file and depth 0.
  bool (*includeFilter)(void* user, const char* including_file, const char* file, int depth) = nullptr;

  // Opens every file that is read ("rt") or written ("wt"). The caller closes the stream.
  std::FILE* (*open)(void* user, const char* path, const char* mode) = nullptr;

  // Runs before each node is written. `prefix` is the indent or, in the flat form, the parent's path; null for the
  // root.
  void (*onWrite)(void* user, std::FILE* stream, const char* prefix, bool flat) = nullptr;
};

void ut_hooks_init(ut_simple_preprocessor_hooks* hooks);
void ut_hooks_set(ut_simple_preprocessor_hooks* hooks, void* user, decltype(hooks->release) release,
                  decltype(hooks->isDefined) is_defined, decltype(hooks->getValue) get_value,
                  decltype(hooks->runCommand) run_command, decltype(hooks->includeFilter) include_filter,
                  decltype(hooks->open) open, decltype(hooks->onWrite) on_write);

inline constexpr uint32_t kHooksFreeRecord = 1;  // Also free the record, through gen_free_hook.
inline constexpr uint32_t kHooksReleaseAll = 3;  // What a database that owns its hooks passes.

// Passes the flags on to the release callback.
void ut_hooks_release(ut_simple_preprocessor_hooks* hooks, uint32_t flags);

// Without their callback these give false, null, null, true and the result of V_fopen, and the last does nothing.
bool ut_hooks_is_defined(const ut_simple_preprocessor_hooks* hooks, const char* name);
const char* ut_hooks_get_value(const ut_simple_preprocessor_hooks* hooks, const char* name);
char* ut_hooks_run_command(const ut_simple_preprocessor_hooks* hooks, const char* command, int count);
bool ut_hooks_include_filter(const ut_simple_preprocessor_hooks* hooks, const char* including_file, const char* file,
                             int depth);
std::FILE* ut_hooks_open(const ut_simple_preprocessor_hooks* hooks, const char* path, const char* mode);
void ut_hooks_on_write(const ut_simple_preprocessor_hooks* hooks, std::FILE* stream, const char* prefix, bool flat);
